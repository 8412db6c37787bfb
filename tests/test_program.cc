// End-to-end runs of the built pbm2bitgraph.
#include "byte_streams.h"
#include "conversion_cases.h"
#include "convert_in_process.h"
#include "reference.h"
#include "run_program.h"
#include "signatures.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <random>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UNDER_ADDRESS_SANITIZER
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define UNDER_ADDRESS_SANITIZER
#endif

namespace {

using namespace std::string_literals;

const std::string program = PBM2BITGRAPH_PATH;
const std::string fixtures = FIXTURE_DIR;

program_run convert(const std::string &input, const std::vector<std::string> &args = {}) {
  return run_program(program, args, input);
}

// The exact bytes of whole runs.
TEST(Program, EdgeImages) {
  const struct {
    const char *name;
    std::vector<std::string> args;
    std::string input;
    std::string out;
  } cases[] = {
      {"height 0", {}, "P4 5 0\n", "\33P:3;5;0s\n\33\\\n"},
      {"width 0", {}, "P4 0 3\n", "\33P:3;0;3s\n\33\\\n"},
      {"width 0 plain", {}, "P1 0 3\n", "\33P:3;0;3s\n\33\\\n"},
      {"width 0, most rows", {}, "P4 0 2147483647\n", "\33P:3;0;2147483647s\n\33\\\n"},
      {"width 0, most rows, plain",
       {},
       "P1 0 2147483647",
       "\33P:3;0;2147483647s\n\33\\\n"},
      {"width 16 white", {}, "P4 16 1\n\0\0"s, "\33P:3;16;1s\n0\33\\\n"},
      {"width 17 black", {}, "P1 17 1 11111111111111111", "\33P:3;17;1s\n!`@ \33\\\n"},
      {"width 1 two rows", {}, "P1 1 2\n1\n0\n", "\33P:3;1;2s\n`@ 0\33\\\n"},
      {"lead-in before header", {"1", "2"}, "P4 5 0\n", "\33:1;2m\33P:3;5;0s\n\33\\\n"},
      {"overview example",
       {"7", "-2", "5"},
       "P1 17 2\n10101010101010101\n01010101010101010\n",
       "\33:-2;5m\33P:7;17;2s\nUU&`@ UU50\33\\\n"},
      {"77 white words",
       {},
       "P4 16 77\n"s + std::string(154, '\0'),
       "\33P:3;16;77s\n"s + std::string(76, '0') + "\n0\33\\\n"},
  };
  for (const auto &c : cases) {
    program_run run = convert(c.input, c.args);
    EXPECT_EQ(run.status, 0) << c.name;
    EXPECT_EQ(run.out, c.out) << c.name;
    EXPECT_EQ(run.err, "") << c.name;
    EXPECT_EQ(convert_in_process(c.input, c.args).out, c.out) << c.name;
  }
}

TEST(Program, FortyByThirtyBlackWrapsOnceBetweenRows19And20) {
  std::string input = "P4 40 30\n" + std::string(30 * 5, '\xFF');
  std::string data;
  for (int row = 0; row < 30; ++row) {
    if (row == 19)
      data += '\n';
    data += "!!P ";
  }
  program_run run = convert(input);
  EXPECT_EQ(run.out, "\33P:3;40;30s\n" + data + "\33\\\n");
}

// --help and --version of both programs, also after another argument: the
// text on standard output, nothing on standard error, status 0.
TEST(Program, HelpAndVersion) {
  const std::string decoder = BITGRAPH2PBM_PATH;
  const struct {
    const std::string &program;
    std::vector<std::string> args;
    std::string input;
    std::string out;
    bool whole; // the whole output, not only its start
  } cases[] = {
      {program, {"--help"}, "", "Usage: pbm2bitgraph", false},
      {program, {"1", "--version"}, "", "pbm2bitgraph " PROJECT_VERSION "\n", true},
      // Not the whole argument: a number like any other (leading number 0).
      {program, {"--helpme"}, "P1 1 1 0", "\33P:0;1;1s\n0\33\\\n", true},
      {decoder, {"--help"}, "", "Usage: bitgraph2pbm", false},
      {decoder, {"--version"}, "", "bitgraph2pbm " PROJECT_VERSION "\n", true},
      {decoder, {"--plain", "--help"}, "", "Usage: bitgraph2pbm", false},
  };
  for (const auto &c : cases) {
    program_run run = run_program(c.program, c.args, c.input);
    EXPECT_EQ(run.status, 0) << c.program << " " << c.args[0];
    EXPECT_EQ(c.whole ? run.out : run.out.substr(0, c.out.size()), c.out)
        << c.program << " " << c.args[0];
    EXPECT_EQ(run.err, "") << c.program << " " << c.args[0];
  }
}

// The random conversions of conversion_cases.h, which the conversion in
// process gets too (test_fast_paths.cc).
TEST(Program, RandomImagesEveryFormAndArguments) {
  for (const conversion_case &c : random_conversions()) {
    const std::string expected = reference_stream(c.image, c.args);
    for (const auto &input : c.inputs) {
      program_run run = convert(input, c.args);
      ASSERT_EQ(run.status, 0) << run.err;
      ASSERT_EQ(run.out, expected) << "cols " << c.image.cols << " rows " << c.image.rows;
    }
  }
}

// checker_10x10: rows alternate AA 80 / 55 40 / 00 00 / FF C0 / 00 00.
TEST(Program, Fixtures) {
  program_run raw = convert(read_file(fixtures + "/hopper_raw.pbm"));
  program_run plain = convert(read_file(fixtures + "/hopper_plain.pbm"));
  EXPECT_EQ(raw.status, 0);
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(raw.out.substr(0, 14), "\33P:3;128;128s\n");
  EXPECT_EQ(raw.out, plain.out);

  program_run narrow = convert(read_file(fixtures + "/narrow_1x9.pbm"));
  EXPECT_EQ(narrow.out, "\33P:3;1;9s\n0`@ `@ 0`@ 0`@ 00\33\\\n");

  test_image checker{10, 10, {}};
  const char *rows[] = {"1010101010", "0101010101", "0000000000", "1111111111",
                        "0000000000"};
  for (int r = 0; r < 10; ++r)
    for (char c : std::string(rows[r % 5]))
      checker.pixels.push_back(c == '1');
  EXPECT_EQ(convert(read_file(fixtures + "/checker_10x10.pbm")).out,
            reference_stream(checker, {}));
}

// A refusal after the graphics header closes the graphics string: the
// output ends with the terminator, so that the decoder (and a terminal) sees
// a stream short of words rather than one left open. Before the header,
// nothing more than before is written. Status and message are those of any
// refusal.
TEST(Program, RefusalAfterTheHeaderWritesTheTerminator) {
  const std::string black_row = reference_word(0xFFFF);
  const struct {
    const char *name;
    std::vector<std::string> args;
    std::string input;
    std::string out;
    std::string err;
    std::string decoder_err; // empty: no graphics header to decode
  } cases[] = {
      {"raw row cut short",
       {},
       "P4\n16 3\n\xFF\xFF\x00"s,
       "\33P:3;16;3s\n" + black_row + "\33\\\n",
       "pbm2bitgraph: row 2 of 3: input ended early\n",
       "bitgraph2pbm: byte 12: the terminator comes after 1 of the 3 words the header "
       "needs\n"},
      {"raw image without rows",
       {"1", "2"},
       "P4 16 2\n",
       "\33:1;2m\33P:3;16;2s\n\33\\\n",
       "pbm2bitgraph: row 1 of 2: input ended early\n",
       "bitgraph2pbm: byte 17: the terminator comes after 0 of the 2 words the header "
       "needs\n"},
      {"plain row cut short",
       {"7"},
       "P1 3 2\n1 0 1\n0 1"s,
       "\33P:7;3;2s\n" + reference_word(0xA000) + "\33\\\n",
       "pbm2bitgraph: row 2 of 2: input ended early\n",
       "bitgraph2pbm: byte 13: the terminator comes after 1 of the 2 words the header "
       "needs\n"},
      {"bad plain character",
       {},
       "P1 2 2\n10\n1z"s,
       "\33P:3;2;2s\n" + reference_word(0x8000) + "\33\\\n",
       "pbm2bitgraph: row 2 of 2: 'z' is not a pixel (0 or 1)\n",
       "bitgraph2pbm: byte 13: the terminator comes after 1 of the 2 words the header "
       "needs\n"},
      {"bad header after a lead-in",
       {"1", "2"},
       "P4 x 1\n",
       "\33:1;2m",
       "pbm2bitgraph: header: bad width: expected decimal digits, found 'x'\n",
       ""},
  };
  for (const auto &c : cases) {
    program_run run = convert(c.input, c.args);
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_EQ(run.out, c.out) << c.name;
    EXPECT_EQ(run.err, c.err) << c.name;
    if (c.decoder_err.empty())
      continue;
    program_run decoded = run_program(BITGRAPH2PBM_PATH, {}, run.out);
    EXPECT_EQ(decoded.status, 1) << c.name;
    EXPECT_EQ(decoded.err, c.decoder_err) << c.name;
  }
}

const std::string convert_first =
    ": turn it into PBM first (see \"From a photo to the screen\" in pbm2bitgraph(1))";
const std::string use_img2bitgraph =
    ": img2bitgraph converts it in one step (or turn it into PBM first: see \"From a "
    "photo to the screen\" in pbm2bitgraph(1))";
const std::string not_pbm = "pbm2bitgraph: not a PBM image: it must start with P1 or P4";

// Another image format, or a stream, is named by its signature at its
// shortest, with what to do; one byte less, and a look-alike, name nothing.
TEST(Program, NamesTheFormatItWasGiven) {
  for (const auto &sig : signatures) {
    if (sig.format == file_format::pbm)
      continue; // its own format
    std::string named =
        sig.format == file_format::bitgraph
            ? "pbm2bitgraph: not a PBM image but already a BitGraph stream: bitgraph2pbm "
              "reads it"
            : "pbm2bitgraph: not a PBM image but " + std::string(sig.name) +
                  (img2bitgraph_reads(sig.format) ? use_img2bitgraph : convert_first);
    program_run run = convert(sig.shortest);
    EXPECT_EQ(run.status, 1) << sig.name;
    EXPECT_EQ(run.out, "") << sig.name;
    EXPECT_EQ(run.err, named + "\n") << sig.name;
    std::string cut = sig.shortest.substr(0, sig.shortest.size() - 1);
    EXPECT_EQ(convert(cut).err, not_pbm + "\n") << sig.name << " without its last byte";
  }
  for (const auto &text : signature_look_alikes)
    EXPECT_EQ(convert(text).err, not_pbm + "\n") << text;
  EXPECT_EQ(convert("\xFF\xD8\xFF\xE0").err,
            "pbm2bitgraph: not a PBM image but a JPEG image: img2bitgraph converts it in "
            "one step (or turn it into PBM first: see \"From a photo to the screen\" in "
            "pbm2bitgraph(1))\n");
  EXPECT_EQ(convert(std::string("BM\x3A\0\0\0\0\0\0\0\x36\0\0\0", 14)).err,
            "pbm2bitgraph: not a PBM image but a BMP image: turn it into PBM first (see "
            "\"From a photo to the screen\" in pbm2bitgraph(1))\n");
}

// When the input is no PBM image and an argument has no leading number, the
// image was likely named as an argument: the line adds that the image is read
// from standard input. That holds for an empty input, for one that is no
// image (the rest of a list of names, in a loop that reads them) and for
// another format (after what to do about it). An input that is a PBM image
// with a fault of its own gets no such hint, nor does any input after
// arguments that are numbers.
TEST(Program, HintsForLikelyMistakes) {
  const std::string empty = "pbm2bitgraph: not a PBM image: the input is empty";
  const std::string read_from = "; the image is read from standard input";
  const struct {
    const char *name;
    std::vector<std::string> args;
    std::string input;
    std::string err;
  } cases[] = {
      {"file name as argument",
       {"photo.pbm"},
       "",
       empty + read_from + ": pbm2bitgraph < photo.pbm\n"},
      {"file name after a number",
       {"7", "scans/page-2.pbm"},
       "",
       empty + read_from + ": pbm2bitgraph < scans/page-2.pbm\n"},
      {"file name in a loop over a list, the rest of the list as input",
       {"a.pbm"},
       "b.pbm\nc.pbm\n",
       not_pbm + read_from + ": pbm2bitgraph < a.pbm\n"},
      {"file name with a list of names that start like a PBM magic",
       {"a.pbm"},
       "P4-scan.pbm\n",
       not_pbm + read_from + ": pbm2bitgraph < a.pbm\n"},
      {"file name with another format as input",
       {"photo.pbm"},
       "P5 1 1 255\n\0"s,
       "pbm2bitgraph: not a PBM image but a PGM image" + use_img2bitgraph + read_from +
           ": pbm2bitgraph < photo.pbm\n"},
      {"file name with a format that img2bitgraph does not read as input",
       {"photo.pbm"},
       "P7\nWIDTH 1\n",
       "pbm2bitgraph: not a PBM image but a PAM image" + convert_first + read_from +
           ": pbm2bitgraph < photo.pbm\n"},
      {"file name with a stream as input",
       {"face.pbm"},
       "\33P:3;16;1s\n0\33\\\n",
       "pbm2bitgraph: not a PBM image but already a BitGraph stream: bitgraph2pbm reads "
       "it" +
           read_from + ": pbm2bitgraph < face.pbm\n"},
      {"file name that would need quoting",
       {"my photo.pbm"},
       "",
       empty + read_from + ": pbm2bitgraph < image.pbm\n"},
      {"home folder, which the shell would expand",
       {"~"},
       "",
       empty + read_from + ": pbm2bitgraph < image.pbm\n"},
      {"name in the home folder",
       {"~/photo.pbm"},
       "",
       empty + read_from + ": pbm2bitgraph < image.pbm\n"},
      {"= first, a command's path to zsh",
       {"=photo.pbm"},
       "",
       empty + read_from + ": pbm2bitgraph < image.pbm\n"},
      {"pattern", {"*.pbm"}, "", empty + read_from + ": pbm2bitgraph < image.pbm\n"},
      {"CSI alone, which the terminal would take",
       {"photo\x9B.pbm"},
       "",
       empty + read_from + ": pbm2bitgraph < image.pbm\n"},
      {"CSI in UTF-8",
       {"photo\xC2\x9B.pbm"},
       "",
       empty + read_from + ": pbm2bitgraph < image.pbm\n"},
      {"name in UTF-8",
       {"caf\xC3\xA9.pbm"},
       "",
       empty + read_from + ": pbm2bitgraph < caf\xC3\xA9.pbm\n"},
      {"-h",
       {"-h"},
       "",
       empty + read_from +
           " (pbm2bitgraph < image.pbm), and pbm2bitgraph --help shows the usage\n"},
      {"-v with text as input",
       {"-v"},
       "hello\n",
       not_pbm + read_from +
           " (pbm2bitgraph < image.pbm), and pbm2bitgraph --help shows the usage\n"},
      {"empty, no argument", {}, "", empty + "\n"},
      {"empty, arguments that are numbers", {"7", "-1", "+2x"}, "", empty + "\n"},
      {"text, arguments that are numbers", {"7"}, "b.pbm\n", not_pbm + "\n"},
      {"file name with a PBM image whose header is bad",
       {"photo.pbm"},
       "P4 x 1\n",
       "pbm2bitgraph: header: bad width: expected decimal digits, found 'x'\n"},
  };
  for (const auto &c : cases) {
    program_run run = convert(c.input, c.args);
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_EQ(run.out.find("\33P"), std::string::npos) << c.name; // at most a lead-in
    EXPECT_EQ(run.err, c.err) << c.name;
  }
  // A name as argument is still the number 0 when the input is an image.
  program_run named = convert("P1 1 1 1", {"photo.pbm"});
  EXPECT_EQ(named.status, 0);
  EXPECT_EQ(named.out, "\33P:0;1;1s\n`@ \33\\\n");
  EXPECT_EQ(named.err, "");
}

// Failures that neither the header nor the rows' bytes cause, found after
// the graphics header by the standard library (a read error) or by the
// allocation of the row: the string is closed before the message all the
// same.
TEST(Program, ReadErrorAfterTheHeaderClosesTheString) {
  // A pipe that is empty, not at its end, and does not wait.
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  const std::string first_row = "P4 16 3\n\xFF\xFF"s;
  ASSERT_EQ(write(pipe_fds[1], first_row.data(), first_row.size()),
            static_cast<ssize_t>(first_row.size()));
  fcntl(pipe_fds[0], F_SETFL, fcntl(pipe_fds[0], F_GETFL) | O_NONBLOCK);
  program_run run = run_program_on(program, {}, pipe_fds[0]);
  close(pipe_fds[0]);
  close(pipe_fds[1]);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "\33P:3;16;3s\n" + reference_word(0xFFFF) + "\33\\\n");
  EXPECT_EQ(run.err,
            "pbm2bitgraph: row 2 of 3: read error: Resource temporarily unavailable\n");
}

TEST(Program, NoMemoryForTheRowClosesTheString) {
#if defined(UNDER_ADDRESS_SANITIZER)
  GTEST_SKIP() << "a sanitizer reserves more address space than the limit below";
#endif
  if (program_command(program).size() > 1)
    GTEST_SKIP() << "an emulator's own address space is not the program's";
  // An address space far smaller than the row.
  std::FILE *image = open_temporary();
  ASSERT_NE(image, nullptr);
  std::fputs("P4 2000000000 1\n", image);
  std::fflush(image);
  lseek(fileno(image), 0, SEEK_SET);
  program_run run = run_program_on(program, {}, fileno(image), nullptr, [] {
    rlimit limit{std::size_t{256} << 20, std::size_t{256} << 20};
    setrlimit(RLIMIT_AS, &limit);
  });
  std::fclose(image);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "\33P:3;2000000000;1s\n\33\\\n");
  EXPECT_EQ(run.err, "pbm2bitgraph: out of memory for a row of 2000000000 pixels\n");
}

TEST(Program, FailedWriteIsAnError) {
  // Large enough to fill the output buffer before the end, and small ones
  // whose only write is the final one.
  const std::string inputs[] = {"P4 5 0\n", "P4 2000 2000\n" + std::string(500000, 'U')};
  for (const auto &input : inputs) {
    program_run run = run_program(program, {}, input, "/dev/full");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "pbm2bitgraph: cannot write to standard output: No space left on "
                       "device\n");
  }
}

} // namespace
