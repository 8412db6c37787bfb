// Whole conversions whose output fills the output buffer (64 KiB) many
// times, against the reference: each fill lands somewhere in a word, a line
// or a chunk of a row's characters, and the room asked for before each of
// them must be all that is then stored. In the test programs the buffer is
// followed by an unreadable page, so an overrun faults at once.
#include "conversion_cases.h"
#include "convert_in_process.h"
#include "reference.h"
#include "run/streams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace {

void expect_reference_output(const test_image &image, const std::string &what) {
  program_run c = convert_in_process(raw_pbm(image), {});
  ASSERT_EQ(c.status, 0) << what;
  const std::string expected = reference_stream(image, {});
  auto differ =
      std::mismatch(c.out.begin(), c.out.end(), expected.begin(), expected.end());
  ASSERT_TRUE(c.out == expected)
      << what << ": " << c.out.size() << " bytes of " << expected.size()
      << ", first difference at byte " << differ.first - c.out.begin();
}

// The run's ends in this process, through the program's own failure path:
// a refusal inside the graphics string closes it before the message, also
// when the buffer is full at that moment; a refusal before the header
// closes nothing, even after a run that registered the closing bytes.
TEST(OutputBuffer, RunsEndAsTheProgramEnds) {
  using namespace std::string_literals;
  std::mt19937 random(19);
  std::string wide_rows = "P4 4000 200\n";
  for (int i = 0; i < 500 * 150; ++i)
    wide_rows += static_cast<char>(random());
  const struct {
    const char *name;
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string out; // the start of it, and its end when the status is 1
    std::string err;
  } cases[] = {
      {"cut short in a row",
       {},
       "P4 16 3\n\xFF\xFF"s,
       1,
       "\33P:3;16;3s\n!\33\\\n",
       "pbm2bitgraph: row 2 of 3: input ended early\n"},
      {"another format, after a refusal inside the string",
       {},
       "P2 1 1 1 0",
       1,
       "",
       "pbm2bitgraph: not a PBM image but a PGM image: img2bitgraph converts it in one "
       "step (or turn it into PBM first: see \"From a photo to the screen\" in "
       "pbm2bitgraph(1))\n"},
      {"cut short in the header, after the lead-in",
       {"1", "2"},
       "P4 5",
       1,
       "\33:1;2m",
       "pbm2bitgraph: header: bad height: expected decimal digits, found the end of the "
       "input\n"},
      {"cut short after the buffer filled",
       {},
       wide_rows,
       1,
       "\33P:3;4000;200s\n",
       "pbm2bitgraph: row 151 of 200: input ended early\n"},
      {"help", {"1", "--help"}, "", 0, "Usage: pbm2bitgraph ", ""},
  };
  const std::string terminator = "\33\\\n";
  for (const auto &c : cases) {
    program_run run = convert_in_process(c.input, c.args);
    EXPECT_EQ(run.status, c.status) << c.name;
    EXPECT_EQ(run.err, c.err) << c.name;
    EXPECT_EQ(run.out.substr(0, c.out.size()), c.out) << c.name;
    if (c.status == 1) {
      bool in_string = run.out.find("\33P") != std::string::npos;
      EXPECT_EQ(run.out.size() >= 3 && run.out.substr(run.out.size() - 3) == terminator,
                in_string)
          << c.name;
    }
  }
  EXPECT_GT(convert_in_process(wide_rows).out.size(), out_capacity);
}

#if !defined(_WIN32)
// A write that fails on the failure path (a reader gone, a disk full) ends
// the output: the closing bytes that fail() adds next are not written after
// the lost bytes, even where the descriptor would take them.
TEST(OutputBuffer, NothingIsWrittenAfterAFailedQuietDrain) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]); // writes now fail with EPIPE
  void (*before)(int) = std::signal(SIGPIPE, SIG_IGN);
  out_redirect(ends[1]);
  out_write("lost bytes", 10);
  out_drain_quietly();
  // The same descriptor now leads to a file that takes every write.
  std::FILE *file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(dup2(fileno(file), ends[1]), ends[1]);
  out_write("\33\\\n", 3);
  out_drain_quietly();
  EXPECT_EQ(std::ftell(file), 0);
  EXPECT_EQ(lseek(fileno(file), 0, SEEK_END), 0) << "bytes written after the failure";
  out_redirect(1);
  std::signal(SIGPIPE, before);
  close(ends[1]);
  std::fclose(file);
}
#endif

// The large outputs of conversion_cases.h (the built program gets the
// same, test_program_output.cc).
TEST(OutputBuffer, LargeOutputsMatchTheReference) {
  std::mt19937 random(31);
  for (const large_output &size : large_outputs) {
    test_image image = random_image(random, size.cols, size.rows, size.black_percent);
    const std::string what =
        std::to_string(size.cols) + " x " + std::to_string(size.rows);
    expect_reference_output(image, what);
    EXPECT_GT(reference_stream(image, {}).size(), 2 * out_capacity) << what;
  }
}

// Random noise of random sizes (a fixed seed), each image's output a few
// buffers long: the fills land at random places in words, lines and
// chunks. Among them two sizes whose output loses its end when the room
// reserved for a chunk covers its characters alone, without their line
// feeds and the line copy.
TEST(OutputBuffer, RandomSizesMatchTheReference) {
  std::mt19937 random(32);
  std::vector<std::pair<int, int>> sizes = {{4957, 242}, {384, 3125}};
  while (sizes.size() < 24) {
    int cols = 1 + static_cast<int>(random() % (random() % 2 == 0 ? 200 : 20000));
    int rows =
        1 + static_cast<int>((300000 + random() % 500000) / static_cast<unsigned>(cols));
    sizes.push_back({cols, rows});
  }
  for (auto [cols, rows] : sizes) {
    test_image image = random_image(random, cols, rows);
    expect_reference_output(image, std::to_string(cols) + " x " + std::to_string(rows));
  }
}

// Sets the first words of an image (in row order) to 0x0100, which takes
// two characters, and the next ones up to count to 0x5500, which takes
// three, so that each one moved over moves everything after it a byte
// closer to the start.
void set_first_words(test_image &image, int shorter, int count) {
  const int per_row = (image.cols + 15) / 16;
  for (int j = 0; j < count; ++j) {
    const unsigned word = j < shorter ? 0x0100 : 0x5500;
    const int row = j / per_row;
    const int first = j % per_row * 16;
    for (int i = 0; i < 16 && first + i < image.cols; ++i)
      image.pixels[static_cast<std::size_t>(row) * image.cols + first + i] =
          (word >> (15 - i)) & 1;
  }
}

// One image per width, its output just over a buffer long, taken again and
// again with everything after its first words shifted by one more byte:
// the first fill lands at each offset of a word (width 8) and of a line and
// of a row's chunk of characters (width 384, rows of about 70 characters).
// Longer chunks are left to the random sizes above, as an offset each
// costs a whole image.
TEST(OutputBuffer, FillsAtEveryOffset) {
  std::mt19937 random(33);
  for (int cols : {8, 384}) {
    const int words_per_row = (cols + 15) / 16;
    const int rows = 1 + 70000 / (3 * words_per_row);
    const test_image noise = random_image(random, cols, rows);
    const int shift_words = 80;
    for (int shorter = 0; shorter <= shift_words; ++shorter) {
      test_image image = noise;
      set_first_words(image, shorter, shift_words);
      expect_reference_output(image, std::to_string(cols) + " x " + std::to_string(rows) +
                                         " shifted by " + std::to_string(shorter));
    }
  }
}

// What makes the tests above catch an overrun: the test programs' main has
// put the buffer right before an unreadable page, so a store past the slack
// ends the process.
TEST(OutputBuffer, AStorePastTheSlackFaults) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  unsigned char *volatile past = out_limit + out_slack;
  EXPECT_DEATH(*past = 1, "");
}

} // namespace
