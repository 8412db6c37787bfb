// Hostile and awkward input through the built programs: each refusal here
// is exactly one message line and status 1, with no sanitizer report; slow
// input pipes convert as files do; input that cannot be read and output
// that cannot be written get the right message; a reader that goes away
// ends the run; a zero-width image of the most rows ends at once; the fuzz
// corpora give the same bytes in process as through the built programs.
#include "convert_in_process.h"
#include "fuzz_input.h"
#include "reference.h"
#include "refusals.h"
#include "run/streams.h"
#include "run_program.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::string_literals;

const std::string program = PBM2BITGRAPH_PATH;
const std::string decoder = BITGRAPH2PBM_PATH;
const std::string fixtures = FIXTURE_DIR;

program_run expect_one_line_refusal(const std::string &input, const std::string &what) {
  program_run run = run_program(program, {}, input);
  EXPECT_EQ(run.status, 1) << what;
  EXPECT_FALSE(run.err.empty()) << what;
  EXPECT_EQ(run.err.rfind("pbm2bitgraph: ", 0), 0u) << what << ": " << run.err;
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << what << ": " << run.err;
  EXPECT_EQ(run.err.find("Sanitizer"), std::string::npos) << what << ": " << run.err;
  return run;
}

TEST(Hostile, EveryTruncationOfASmallImage) {
  const std::string images[] = {"P4\n# raw\n17 2\n\xAA\xAA\x80\x55\x55\x00"s,
                                "P1\n# plain\n3 2\n1 0 1\n0 1 0"s};
  for (const auto &image : images)
    for (std::size_t length = 0; length < image.size(); ++length)
      expect_one_line_refusal(image.substr(0, length),
                              "first " + std::to_string(length) + " bytes");
}

// Every refusal of the PBM reader's table, through the built program: its
// message, or one line where the message depends on the system.
TEST(Hostile, PbmRefusals) {
  for (const pbm_refusal &c : pbm_refusals) {
    std::string input =
        c.fixture != nullptr ? read_file(fixtures + "/" + c.fixture) : c.input;
    program_run run = expect_one_line_refusal(input, c.name);
    if (!c.message.empty()) {
      EXPECT_EQ(run.err, "pbm2bitgraph: " + c.message + "\n") << c.name;
    }
  }
}

// A child with its standard input and output on pipes.
struct child {
  pid_t pid = -1;
  int to_child = -1;
  int from_child = -1;
};

child spawn(const std::string &path) {
  std::vector<std::string> command = program_command(path);
  int in[2], out[2];
  EXPECT_EQ(pipe(in), 0);
  EXPECT_EQ(pipe(out), 0);
  child c;
  c.pid = fork();
  if (c.pid == 0) {
    std::signal(SIGPIPE, SIG_DFL);
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[0]);
    close(in[1]);
    close(out[0]);
    close(out[1]);
    exec_command(command);
  }
  close(in[0]);
  close(out[1]);
  c.to_child = in[1];
  c.from_child = out[0];
  return c;
}

std::string read_to_end(int fd) {
  std::string bytes;
  char chunk[4096];
  for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;)
    bytes.append(chunk, static_cast<std::size_t>(n));
  return bytes;
}

TEST(Hostile, InputArrivingAFewBytesAtATime) {
  std::signal(SIGPIPE, SIG_IGN);
  std::mt19937 random(12);
  test_image image = random_image(random, 45, 7);
  const std::string inputs[] = {raw_pbm(image, true), plain_pbm(image, 3)};
  for (const auto &input : inputs) {
    child c = spawn(program);
    std::thread writer([&] {
      for (std::size_t at = 0; at < input.size();) {
        std::size_t n = std::min<std::size_t>(1 + random() % 5, input.size() - at);
        ASSERT_EQ(write(c.to_child, input.data() + at, n), static_cast<ssize_t>(n));
        at += n;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      close(c.to_child);
    });
    std::string out = read_to_end(c.from_child);
    writer.join();
    close(c.from_child);
    int status = 0;
    waitpid(c.pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(out, reference_stream(image, {}));
  }
}

TEST(Hostile, ReaderThatStopsEarlyEndsTheRun) {
  std::signal(SIGPIPE, SIG_IGN);
  // About 12 MB of output: far more than a pipe holds.
  std::mt19937 random(13);
  std::string input = "P4 4000 2000\n";
  for (int i = 0; i < 500 * 2000; ++i)
    input += static_cast<char>(random());
  child c = spawn(program);
  std::thread writer([&] {
    // The child may stop reading once it is gone; a failed write ends this.
    std::size_t at = 0;
    while (at < input.size()) {
      ssize_t n = write(c.to_child, input.data() + at, input.size() - at);
      if (n <= 0)
        break;
      at += static_cast<std::size_t>(n);
    }
    close(c.to_child);
  });
  char some[100];
  ASSERT_GT(read(c.from_child, some, sizeof some), 0);
  close(c.from_child);

  // Not a speed check: a generous bound that only a hang would pass.
  int status = 0;
  auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (waitpid(c.pid, &status, WNOHANG) == 0 &&
         std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  bool ended = WIFSIGNALED(status) || WIFEXITED(status);
  if (!ended)
    kill(c.pid, SIGKILL);
  writer.join();
  ASSERT_TRUE(ended) << "the program did not end after its reader went away";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE);
}

// Standard input that cannot be read: the system's error, not an empty input.
TEST(Hostile, InputThatCannotBeRead) {
  const struct {
    const std::string &program;
    std::string err;
  } cases[] = {
      {program, "pbm2bitgraph: read error: Is a directory\n"},
      {decoder, "bitgraph2pbm: byte 0: read error: Is a directory\n"},
  };
  for (const auto &c : cases) {
    int folder = open("/", O_RDONLY);
    program_run run = run_program_on(c.program, {}, folder);
    close(folder);
    EXPECT_EQ(run.status, 1) << c.program;
    EXPECT_EQ(run.out, "") << c.program;
    EXPECT_EQ(run.err, c.err) << c.program;
  }
}

// Output that cannot be written, and input that ends early: the one message
// is of whichever came first. White rows of width 8 take one byte each, and
// the first 64672 of them end exactly at the end of the full output buffer,
// not yet written; the input ends in the next row. A failure there closes
// the graphics string in a buffer that is full, and the failed write on the
// way must not bring a message of its own.
TEST(Hostile, FailedWriteAndEarlyEndAtAFullBuffer) {
  const int at_full = 64672;
  ASSERT_EQ(
      reference_stream({8, at_full, std::vector<unsigned char>(8 * at_full)}, {}).size(),
      out_capacity + 3); // what the header and rows take, and the terminator
  const struct {
    int rows;
    std::string err;
  } cases[] = {
      {at_full - 1, "pbm2bitgraph: row 64672 of 70000: input ended early\n"},
      {at_full, "pbm2bitgraph: row 64673 of 70000: input ended early\n"},
      {at_full + 1, "pbm2bitgraph: cannot write to standard output: No space left on "
                    "device\n"},
  };
  for (const auto &c : cases) {
    const std::string input =
        "P4 8 70000\n" + std::string(static_cast<std::size_t>(c.rows), '\0');
    program_run run = run_program(program, {}, input, "/dev/full");
    EXPECT_EQ(run.status, 1) << c.rows;
    EXPECT_EQ(run.err, c.err) << c.rows;
  }
}

// A zero-width image of the most rows has no pixel to read or write: both
// programs end at once. Not a speed check: a second of processor time, which
// the billions of rows would take many times over.
TEST(Hostile, ZeroWidthOfTheMostRowsEndsAtOnce) {
  const struct {
    const std::string &program;
    std::vector<std::string> args;
    std::string input;
    std::string out;
  } cases[] = {
      {program, {}, "P4 0 2147483647\n", "\33P:3;0;2147483647s\n\33\\\n"},
      {program, {}, "P1 0 2147483647", "\33P:3;0;2147483647s\n\33\\\n"},
      {decoder, {}, "\33P:3;0;2147483647s\n\33\\\n", "P4\n0 2147483647\n"},
      {decoder, {"--plain"}, "\33P:3;0;2147483647s\n\33\\\n", "P1\n0 2147483647\n"},
  };
  for (const auto &c : cases) {
    program_run run = run_program(c.program, c.args, c.input, nullptr, [] {
      const rlimit one_second = {1, 1};
      setrlimit(RLIMIT_CPU, &one_second);
    });
    EXPECT_EQ(run.status, 0) << c.input;
    EXPECT_EQ(run.out, c.out) << c.input;
    EXPECT_EQ(run.err, "") << c.input;
  }
}

// pbm2bitgraph's run in this process (as the fuzzers and the randomized
// tests make it) and the built program give the same status and bytes.
// Returns the program's status.
int expect_same_conversion(const std::string &image, const std::vector<std::string> &args,
                           const std::string &what) {
  program_run in_process = convert_in_process(image, args);
  program_run built = run_program(program, args, image);
  EXPECT_EQ(in_process.status, built.status) << what;
  EXPECT_TRUE(in_process.out == built.out) << what;
  EXPECT_EQ(in_process.err, built.err) << what;
  return built.status;
}

void expect_same_decoding(const std::string &stream, const std::string &what) {
  decoding d = decode_in_process(stream, decode_output::raw);
  if (!d.ok) {
    EXPECT_NE(d.failure.error, bg_error::none) << what;
  }
  program_run decoded = run_program(decoder, {}, stream);
  EXPECT_EQ(decoded.status, d.ok ? 0 : 1) << what;
  EXPECT_TRUE(decoded.out == d.out) << what;
}

// Every seed and every input the fuzzers found, replayed in the layout of
// the target that reads it: nothing may fault, and the built programs must
// write exactly what the in-process runs that the fuzzers use write, so that
// the two cannot drift apart. A regression's name starts with its target's
// (convert-, reader-, decoder-).
TEST(Hostile, FuzzCorpusReplays) {
  enum class layout { convert, reader, decoder };
  int converted_seeds = 0; // a wrong layout would refuse each at its first byte
  auto replay = [&](layout target, const std::string &bytes, const std::string &what) {
    if (target == layout::convert) {
      fuzz_convert_input input = split_fuzz_convert_input(bytes);
      converted_seeds += expect_same_conversion(input.image, input.args, what) == 0;
    } else if (target == layout::reader) {
      expect_same_conversion(bytes, {}, what);
    } else {
      expect_same_decoding(bytes, what);
    }
  };
  int replayed = 0;
  const std::pair<const char *, layout> corpora[] = {
      {FUZZ_DIR "/corpus/fuzz_convert", layout::convert},
      {FUZZ_DIR "/corpus/fuzz_reader", layout::reader},
      {FUZZ_DIR "/corpus/fuzz_decoder", layout::decoder}};
  for (const auto &[dir, target] : corpora) {
    for (const auto &entry : std::filesystem::directory_iterator(dir)) {
      replay(target, read_file(entry.path()), entry.path());
      ++replayed;
    }
  }
  const std::pair<std::string, layout> prefixes[] = {{"convert-", layout::convert},
                                                     {"reader-", layout::reader},
                                                     {"decoder-", layout::decoder}};
  for (const auto &entry : std::filesystem::directory_iterator(FUZZ_DIR "/regressions")) {
    const std::string name = entry.path().filename();
    bool known = false;
    for (const auto &[prefix, target] : prefixes) {
      if (name.rfind(prefix, 0) == 0) {
        replay(target, read_file(entry.path()), entry.path());
        known = true;
      }
    }
    EXPECT_TRUE(known) << name << ": no target named at its start";
    ++replayed;
  }
  EXPECT_GT(replayed, 30);
  EXPECT_GT(converted_seeds, 0);
}

} // namespace
