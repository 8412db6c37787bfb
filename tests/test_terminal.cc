// The programs on a terminal (a pseudo-terminal made here). With their
// output there: after a failed conversion, what the shell prints next must
// not land inside a graphics string; bitgraph2pbm writes no binary image
// there. With their input there: they end at once and say how to give it.
#include "reference.h"
#include "run_program.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::string_literals;

const std::string encoder = PBM2BITGRAPH_PATH;
const std::string decoder = BITGRAPH2PBM_PATH;

struct terminal_run {
  int status = -1;
  std::string screen; // every byte the terminal received, as its line discipline sent it
};

// Which standard streams of the child are on the terminal besides standard
// error.
struct on_terminal {
  bool input = false; // else a file holding the input
  bool output = true; // else /dev/null
};

// Runs argv with standard error, and the streams that where says, on a new
// pseudo-terminal. A child still running after 10 seconds (one that waits
// for input from the terminal) is ended by SIGALRM: status 128 + 14.
terminal_run run_on_terminal(const std::vector<std::string> &args,
                             const std::string &input, on_terminal where = {}) {
  terminal_run run;
  char input_path[] = "/tmp/pbm2bitgraph-tty-XXXXXX";
  int input_fd = mkstemp(input_path);
  EXPECT_GE(input_fd, 0);
  EXPECT_EQ(write(input_fd, input.data(), input.size()),
            static_cast<ssize_t>(input.size()));
  lseek(input_fd, 0, SEEK_SET);

  int master = posix_openpt(O_RDWR | O_NOCTTY);
  EXPECT_GE(master, 0);
  EXPECT_EQ(grantpt(master), 0);
  EXPECT_EQ(unlockpt(master), 0);
  // Opened here, before the child exists, so that the terminal always has
  // an open side until the child's last descriptor closes.
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  EXPECT_GE(slave, 0);

  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    int null_fd = open("/dev/null", O_WRONLY);
    dup2(where.input ? slave : input_fd, 0);
    dup2(where.output ? slave : null_fd, 1);
    dup2(slave, 2);
    close(null_fd);
    alarm(10); // kept across exec
    close(master);
    close(slave);
    close(input_fd);
    exec_command(args);
  }
  close(slave);
  close(input_fd);
  char chunk[4096];
  for (;;) {
    ssize_t n = read(master, chunk, sizeof chunk);
    if (n > 0)
      run.screen.append(chunk, static_cast<std::size_t>(n));
    else if (n == 0 || errno != EINTR)
      break; // Linux reports EIO once the child's side is closed
  }
  close(master);
  int status = 0;
  waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  unlink(input_path);
  return run;
}

TEST(Terminal, TextAfterAFailedConversionIsNotInsideTheGraphicsString) {
  const struct {
    const char *name;
    std::string input;
    const char *message;
  } cases[] = {
      {"raw row cut short", "P4\n16 3\n\xFF\xFF\x00"s, "row 2 of 3: input ended early"},
      {"plain row cut short", "P1 3 2\n1 0 1\n0"s, "row 2 of 2: input ended early"},
      {"bad plain character", "P1 2 2\n10\n1z"s, "row 2 of 2: 'z' is not a pixel"},
  };
  for (const auto &c : cases) {
    std::vector<std::string> shell = {"/bin/sh", "-c",
                                      "\"$@\"; echo \"status $?\"; echo after", "sh"};
    for (const auto &word : program_command(encoder))
      shell.push_back(word);
    terminal_run run = run_on_terminal(shell, c.input);
    ASSERT_EQ(run.status, 0) << c.name;
    std::size_t after = run.screen.rfind("after");
    ASSERT_NE(after, std::string::npos) << c.name;
    std::size_t opened = run.screen.rfind("\33P", after);
    ASSERT_NE(opened, std::string::npos) << c.name;
    std::size_t closed = run.screen.find("\33\\", opened);
    EXPECT_LT(closed, after) << c.name << ": the graphics string is still open";
    // The message itself comes after the terminator, as text.
    std::size_t message = run.screen.find(c.message);
    EXPECT_NE(message, std::string::npos) << c.name;
    EXPECT_GT(message, closed) << c.name;
    EXPECT_NE(run.screen.find("status 1"), std::string::npos) << c.name;
  }
}

// The terminal's line discipline writes each line feed as CR LF.
std::string without_carriage_returns(std::string screen) {
  std::erase(screen, '\r');
  return screen;
}

TEST(Terminal, Bitgraph2pbmWritesNoRawImageToATerminal) {
  const std::string stream = "\33P:3;16;1s\n!\33\\\n";
  terminal_run raw = run_on_terminal(program_command(decoder), stream);
  EXPECT_EQ(raw.status, 1);
  EXPECT_EQ(without_carriage_returns(raw.screen),
            "bitgraph2pbm: will not write a raw PBM image to a terminal: redirect the "
            "output (bitgraph2pbm < image.bg > image.pbm) or use --plain\n");

  terminal_run plain = run_on_terminal(program_command(decoder, {"--plain"}), stream);
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(without_carriage_returns(plain.screen), "P1\n16 1\n1111111111111111\n");

  terminal_run info = run_on_terminal(program_command(decoder, {"--info"}), stream);
  EXPECT_EQ(info.status, 0);
  EXPECT_EQ(
      without_carriage_returns(info.screen),
      "code=3 lead-in=none width=16 height=1 words=1 data-lines=1 longest-line=1\n");
}

// Input from a terminal would come only as typed, so both programs refuse it
// at once, with the command that was likely meant: a file name among the
// arguments when a shell takes it as it is, as in the hint on an empty input.
// bitgraph2pbm first refuses what the command says (an argument, raw output
// to the terminal), as those messages show the input redirected too.
TEST(Terminal, InputFromATerminalIsRefusedAtOnce) {
  const std::string image = "pbm2bitgraph: the image is read from standard input, which "
                            "is a terminal here: pbm2bitgraph < ";
  const std::string stream = "bitgraph2pbm: the stream is read from standard input, "
                             "which is a terminal here: bitgraph2pbm < image.bg\n";
  const struct {
    const std::string *program;
    std::vector<std::string> args;
    bool output_on_terminal;
    std::string screen;
  } cases[] = {
      {&encoder, {}, true, image + "image.pbm\n"},
      {&encoder, {}, false, image + "image.pbm\n"},
      {&encoder, {"face.pbm"}, true, image + "face.pbm\n"},
      {&encoder, {"7", "1", "2"}, true, image + "image.pbm\n"}, // and no lead-in
      {&encoder, {"7", "scans/page-2.pbm"}, false, image + "scans/page-2.pbm\n"},
      {&encoder, {"my face.pbm"}, true, image + "image.pbm\n"},
      {&encoder, {"~"}, true, image + "image.pbm\n"},
      {&encoder,
       {"-h"},
       true,
       "pbm2bitgraph: the image is read from standard input, which is a terminal here "
       "(pbm2bitgraph < image.pbm), and pbm2bitgraph --help shows the usage\n"},
      {&decoder, {}, false, stream},
      {&decoder, {"--plain"}, true, stream},
      {&decoder, {"--info"}, true, stream},
      {&decoder,
       {},
       true,
       "bitgraph2pbm: will not write a raw PBM image to a terminal: redirect the "
       "output (bitgraph2pbm < image.bg > image.pbm) or use --plain\n"},
      {&decoder,
       {"photo.bg"},
       false,
       "bitgraph2pbm: unknown argument 'photo.bg': the stream is read from standard "
       "input: bitgraph2pbm < photo.bg\n"},
      {&decoder,
       {"--plain", "--info"},
       false,
       "bitgraph2pbm: --plain and --info cannot be used together (see --help)\n"},
  };
  for (const auto &c : cases) {
    terminal_run run =
        run_on_terminal(program_command(*c.program, c.args), "",
                        on_terminal{.input = true, .output = c.output_on_terminal});
    EXPECT_EQ(run.status, 1) << c.screen;
    EXPECT_EQ(without_carriage_returns(run.screen), c.screen);
  }
}

// --help and --version are answered before the input is looked at.
TEST(Terminal, HelpAndVersionWithInputFromATerminal) {
  for (const auto *program : {&encoder, &decoder}) {
    terminal_run help = run_on_terminal(program_command(*program, {"--help"}), "",
                                        on_terminal{.input = true, .output = true});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.screen.find("Usage: "), 0u) << help.screen;
    terminal_run version = run_on_terminal(program_command(*program, {"--version"}), "",
                                           on_terminal{.input = true, .output = true});
    EXPECT_EQ(version.status, 0);
    EXPECT_NE(version.screen.find(" " PROJECT_VERSION), std::string::npos)
        << version.screen;
  }
}

} // namespace
