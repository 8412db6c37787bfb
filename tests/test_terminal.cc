// The programs on a terminal (a pseudo-terminal made here). With their
// output there: pbm2bitgraph's stream arrives byte for byte, and the
// terminal's settings are put back however the run ends; after a failed
// conversion, what the shell prints next must not land inside a graphics
// string; bitgraph2pbm writes no binary image there. With their input
// there: they end at once and say how to give it.
#include "reference.h"
#include "run_program.h"
#include "terminal_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::string_literals;

const std::string encoder = PBM2BITGRAPH_PATH;
const std::string decoder = BITGRAPH2PBM_PATH;

// A file holding input, read from its start, already unlinked.
int input_file(const std::string &input) {
  char path[] = "/tmp/pbm2bitgraph-tty-XXXXXX";
  int fd = mkstemp(path);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(write(fd, input.data(), input.size()), static_cast<ssize_t>(input.size()));
  lseek(fd, 0, SEEK_SET);
  unlink(path);
  return fd;
}

// A pseudo-terminal whose slave side stays open here, so that its settings
// outlive the child and can be compared, with a child on it: pbm2bitgraph
// unless options.command names another; standard error on the terminal,
// standard input and output where the options say.
struct terminal_child {
  int master = -1;
  int slave = -1;
  pid_t pid = -1;
  termios before = {}; // the settings as the child found them
  std::string screen;  // what the master side has read so far
  int input = -1;      // the pipe to the child's standard input, if it has one
};

struct child_options {
  bool processing_on = true; // the terminal's output processing, as usual
  bool ignore_hangup = false;
  bool ignore_continue = false;
  bool own_session = false;     // else a process group of its own in the tests' session
  bool input_from_pipe = false; // written by the test through child.input
  bool input_on_terminal = false;
  bool output_on_terminal = true;        // else /dev/null
  std::vector<std::string> command = {}; // run instead of pbm2bitgraph with args
};

terminal_child start_on_terminal(const std::vector<std::string> &args,
                                 const std::string &input, child_options options = {}) {
  terminal_child child;
  int input_fd = -1;
  if (options.input_from_pipe) {
    int ends[2];
    EXPECT_EQ(pipe(ends), 0);
    input_fd = ends[0];
    child.input = ends[1];
  } else {
    input_fd = input_file(input);
  }
  open_terminal(&child.master, &child.slave);
  if (!options.processing_on) {
    termios off = {};
    tcgetattr(child.slave, &off);
    off.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tcsetattr(child.slave, TCSANOW, &off);
  }
  child.before = settings_of(child.slave);
  child.pid = fork();
  if (child.pid == 0) {
    // A group of its own with its parent in the session, as a shell starts a
    // job, can be stopped; a session of its own is an orphaned group, whose
    // stop signals the system drops.
    if (options.own_session)
      setsid();
    else
      setpgid(0, 0);
    int null_fd = open("/dev/null", O_WRONLY);
    dup2(options.input_on_terminal ? child.slave : input_fd, 0);
    dup2(options.output_on_terminal ? child.slave : null_fd, 1);
    close(null_fd);
    dup2(child.slave, 2);
    close(input_fd);
    close(child.input);
    close(child.master);
    close(child.slave);
    rlimit no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core); // SIGQUIT's default action writes none
    if (options.ignore_hangup)
      signal(SIGHUP, SIG_IGN);
    if (options.ignore_continue)
      signal(SIGCONT, SIG_IGN);
    alarm(20); // a child that never ends is ended
    exec_command(options.command.empty() ? program_command(encoder, args)
                                         : options.command);
  }
  close(input_fd);
  return child;
}

// The child's status from waitpid with options, reading the terminal
// meanwhile when read is true; -1 when it has not come within 10 seconds.
int wait_for(terminal_child &child, int options, bool read) {
  return wait_for_child(child.pid, child.master, child.screen, options, read);
}

// Ends the child if it still runs and closes the terminal.
void finish(terminal_child &child) {
  finish_child(child.pid, child.master, child.slave, child.input);
}

struct terminal_run {
  int status = -1;
  std::string screen; // every byte the terminal received, as its line discipline sent it
};

// Runs command to its end on a new pseudo-terminal, in a session of its own
// (see start_on_terminal); a child still running after 10 seconds (one that
// waits for input from the terminal) is ended.
terminal_run run_on_terminal(const std::vector<std::string> &command,
                             const std::string &input, child_options options = {}) {
  options.own_session = true;
  options.command = command;
  terminal_child child = start_on_terminal({}, input, options);
  int status = wait_for(child, 0, true);
  terminal_run run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.screen = child.screen;
  finish(child);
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
  EXPECT_EQ(without_carriage_returns(info.screen),
            "code=3 lead-in=none width=16 height=1 words=1 data-lines=1 longest-line=1"
            " chars=15 at-9600=0.0s at-19200=0.0s at-38400=0.0s\n");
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
    terminal_run run = run_on_terminal(
        program_command(*c.program, c.args), "",
        {.input_on_terminal = true, .output_on_terminal = c.output_on_terminal});
    EXPECT_EQ(run.status, 1) << c.screen;
    EXPECT_EQ(without_carriage_returns(run.screen), c.screen);
  }
}

// An image whose stream fills the terminal's buffer many times over.
std::string large_image() {
  std::mt19937 random(20);
  return raw_pbm(random_image(random, 1024, 1024));
}

// A 4000x4000 image, whose stream (about 3 MB) takes minutes at a real
// terminal's rate.
const std::string &huge_image() {
  static const std::string image = [] {
    std::mt19937 random(23);
    return raw_pbm(random_image(random, 4000, 4000));
  }();
  return image;
}

const std::string terminator = "\33\\\n";

// Whether screen is the start of stream, cut anywhere, then the terminator.
bool cut_and_closed(const std::string &screen, const std::string &stream) {
  if (screen.size() < terminator.size() ||
      screen.compare(screen.size() - terminator.size(), terminator.size(), terminator) !=
          0)
    return false;
  std::size_t cut = screen.size() - terminator.size();
  return stream.compare(0, cut, screen, 0, cut) == 0;
}

// On a terminal with its usual settings (output processing on: a line feed
// goes out as CR LF), the stream arrives exactly as a pipe gets it, on
// success and on a failure after the header, whose message then reads as
// usual; the settings afterwards are those before, field for field. With
// output processing already off, nothing changes either.
TEST(Terminal, TheStreamArrivesAsAPipeGetsIt) {
  std::mt19937 random(7);
  const struct {
    const char *name;
    std::vector<std::string> args;
    std::string input;
    bool processing_on;
    int status;
    std::string message;
  } cases[] = {
      {"face", {}, read_file(FIXTURE_DIR "/hopper_raw.pbm"), true, 0, ""},
      {"plain, code and lead-in",
       {"7", "-2", "5"},
       plain_pbm(random_image(random, 100, 40), 0),
       true,
       0,
       ""},
      {"large", {}, large_image(), true, 0, ""},
      {"processing already off",
       {},
       read_file(FIXTURE_DIR "/hopper_raw.pbm"),
       false,
       0,
       ""},
      {"row cut short",
       {},
       "P4\n16 3\n\xFF\xFF\x00"s,
       true,
       1,
       "pbm2bitgraph: row 2 of 3: input ended early\r\n"},
  };
  for (const auto &c : cases) {
    program_run pipe = run_program(encoder, c.args, c.input);
    ASSERT_NE(pipe.out.find('\n'), std::string::npos) << c.name;
    terminal_child child =
        start_on_terminal(c.args, c.input, {.processing_on = c.processing_on});
    int status = wait_for(child, 0, true);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.status)
        << c.name << ": status " << status;
    EXPECT_EQ(child.screen.size(), pipe.out.size() + c.message.size()) << c.name;
    EXPECT_TRUE(child.screen == pipe.out + c.message) << c.name;
    EXPECT_EQ(describe(settings_of(child.slave)), describe(child.before)) << c.name;
    finish(child);
  }
}

// A signal that ends the run, while pbm2bitgraph is blocked writing to a
// terminal that reads nothing, drops what the terminal has not taken, closes
// the graphics string, puts the settings back and ends the run by that
// signal: what the terminal got is the stream cut short, then the
// terminator. A signal ignored from the start (nohup's SIGHUP) stays
// ignored: the run goes on once the terminal reads. Not under an emulator,
// which takes the signals itself and delivers them to the program only
// between the system calls it makes for it (a write that never returns).
TEST(Terminal, AnEndingSignalClosesTheStringAndPutsTheSettingsBack) {
  if (program_command(encoder).size() > 1)
    GTEST_SKIP() << "the emulator handles the signals";
  const std::string &image = huge_image();
  const std::string stream = run_program(encoder, {}, image).out;
  const struct {
    int sig;
    bool ignored;
  } cases[] = {
      {SIGINT, false}, {SIGQUIT, false}, {SIGTERM, false},
      {SIGHUP, false}, {SIGHUP, true},
  };
  for (const auto &c : cases) {
    std::string name = std::string(strsignal(c.sig)) + (c.ignored ? ", ignored" : "");
    terminal_child child = start_on_terminal({}, image, {.ignore_hangup = c.ignored});
    ASSERT_TRUE(comes_true([&] { return !processes_output(child.slave); })) << name;
    ASSERT_TRUE(blocked_writing(child.master)) << name;
    ASSERT_EQ(waitpid(child.pid, nullptr, WNOHANG), 0) << name;
    kill(child.pid, c.sig);
    int status = wait_for(child, 0, c.ignored);
    read_available(child.master, child.screen);
    if (c.ignored) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
          << name << ": " << status;
      EXPECT_TRUE(child.screen == stream) << name;
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.sig)
          << name << ": status " << status;
      EXPECT_LT(child.screen.size(), stream.size()) << name;
      EXPECT_TRUE(cut_and_closed(child.screen, stream))
          << name << ": the terminal got " << child.screen.size() << " bytes ending in "
          << testing::PrintToString(child.screen.substr(child.screen.size() - 8));
    }
    EXPECT_EQ(describe(settings_of(child.slave)), describe(child.before)) << name;
    finish(child);
  }
}

// Ctrl-C (or SIGTERM) while the terminal is full draws nothing more of the
// picture: of what the line had queued, the terminal gets only what its side
// of the line discipline already held when the signal came, then the
// terminator. The rest of the queue, tens of kilobytes that would take
// seconds to draw at a terminal's rate, is dropped. Nothing is read from the
// terminal between the count and the end of the run, so nothing else moves.
TEST(Terminal, AnEndingSignalDrawsNothingMoreOfTheQueuedPicture) {
  if (program_command(encoder).size() > 1)
    GTEST_SKIP() << "the emulator handles the signals";
  const std::string &image = huge_image();
  const std::string stream = run_program(encoder, {}, image).out;
  for (int sig : {SIGINT, SIGTERM}) {
    const std::string name = strsignal(sig);
    terminal_child child = start_on_terminal({}, image);
    ASSERT_TRUE(comes_true([&] { return !processes_output(child.slave); })) << name;
    ASSERT_TRUE(blocked_writing(child.master)) << name;
    int held = 0; // what the master side can read: taken by the terminal already
    ASSERT_EQ(ioctl(child.master, FIONREAD, &held), 0) << name;
    ASSERT_GT(held, 0) << name;
    kill(child.pid, sig);
    int status = wait_for(child, 0, false);
    read_available(child.master, child.screen);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig)
        << name << ": status " << status;
    EXPECT_LE(child.screen.size(), static_cast<std::size_t>(held) + terminator.size())
        << name << ": " << held << " bytes held when the signal came";
    EXPECT_TRUE(cut_and_closed(child.screen, stream)) << name;
    EXPECT_EQ(describe(settings_of(child.slave)), describe(child.before)) << name;
    finish(child);
  }
}

// After a stop signal: waits until the child has stopped, expects the
// terminal to have the whole stream and the settings it had at the start,
// then continues the child.
void continue_after_stop(terminal_child &child, const std::string &stream) {
  int status = wait_for(child, WUNTRACED, true);
  ASSERT_TRUE(WIFSTOPPED(status)) << status;
  read_available(child.master, child.screen);
  EXPECT_TRUE(child.screen == stream)
      << "stopped after " << child.screen.size() << " of " << stream.size() << " bytes";
  EXPECT_EQ(describe(settings_of(child.slave)), describe(child.before));
  kill(child.pid, SIGCONT);
}

// Ctrl-Z in the middle of the picture waits for the terminator: the process
// stops with the whole stream written and the settings back, and the run,
// continued, ends as usual. Where the system drops the stop (an orphaned
// process group), the run goes on as if there had been none. Not under an
// emulator, which takes the signals itself (see above).
TEST(Terminal, AStopInThePictureWaitsForTheTerminator) {
  if (program_command(encoder).size() > 1)
    GTEST_SKIP() << "the emulator handles the signals";
  const std::string &image = huge_image();
  const std::string stream = run_program(encoder, {}, image).out;
  for (bool orphaned : {false, true}) {
    terminal_child child = start_on_terminal({}, image, {.own_session = orphaned});
    ASSERT_TRUE(comes_true([&] { return !processes_output(child.slave); })) << orphaned;
    ASSERT_TRUE(blocked_writing(child.master)) << orphaned;
    kill(child.pid, SIGTSTP);
    if (!orphaned) {
      ASSERT_NO_FATAL_FAILURE(continue_after_stop(child, stream));
    }
    int status = wait_for(child, 0, true);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << orphaned << ": " << status;
    EXPECT_TRUE(child.screen == stream) << orphaned;
    EXPECT_EQ(describe(settings_of(child.slave)), describe(child.before)) << orphaned;
    finish(child);
  }
}

// Ctrl-Z in the middle of a picture whose input then ends early: the stop
// waits for the terminator, which the failure writes, and is taken before
// the message. Stopped, the terminal has the stream cut short and closed,
// as a pipe gets it, and no message yet, with the settings back; continued,
// the message follows, its line feed as CR LF, and the run ends with status
// 1 and the terminal's own settings back.
TEST(Terminal, AStopInAPictureThatFailsIsTakenBeforeTheMessage) {
  if (program_command(encoder).size() > 1)
    GTEST_SKIP() << "the emulator handles the signals";
  const std::string image = large_image();
  const std::string cut = image.substr(0, image.size() / 2);
  const program_run pipe = run_program(encoder, {}, cut);
  ASSERT_EQ(pipe.status, 1);
  ASSERT_TRUE(cut_and_closed(pipe.out, run_program(encoder, {}, image).out));
  ASSERT_EQ(pipe.err.find('\n'), pipe.err.size() - 1) << pipe.err;
  const std::string message = pipe.err.substr(0, pipe.err.size() - 1) + "\r\n";
  terminal_child child = start_on_terminal({}, cut);
  ASSERT_TRUE(comes_true([&] { return !processes_output(child.slave); }));
  ASSERT_TRUE(blocked_writing(child.master));
  kill(child.pid, SIGTSTP);
  int status = wait_for(child, WUNTRACED, true);
  ASSERT_TRUE(WIFSTOPPED(status)) << status;
  read_available(child.master, child.screen);
  EXPECT_TRUE(child.screen == pipe.out)
      << "stopped after " << child.screen.size() << " of " << pipe.out.size()
      << " bytes, ending in "
      << testing::PrintToString(child.screen.substr(
             child.screen.size() > 80 ? child.screen.size() - 80 : 0));
  EXPECT_EQ(describe(settings_of(child.slave)), describe(child.before));
  kill(child.pid, SIGCONT);
  status = wait_for(child, 0, true);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_TRUE(child.screen == pipe.out + message) << testing::PrintToString(
      child.screen.substr(child.screen.size() > 80 ? child.screen.size() - 80 : 0));
  EXPECT_EQ(describe(settings_of(child.slave)), describe(child.before));
  finish(child);
}

// Stops outside the graphics string, while pbm2bitgraph waits for its
// input: each one, the second too, puts the settings back while stopped,
// and what the user changes during a stop is kept, at the next continue and
// at the end.
TEST(Terminal, EachStopBeforeThePicturePutsTheSettingsBack) {
  if (program_command(encoder).size() > 1)
    GTEST_SKIP() << "the emulator handles the signals";
  // Small enough for the pipe, written before the terminal is read.
  std::mt19937 random(24);
  const std::string image = raw_pbm(random_image(random, 200, 100));
  const std::string stream = run_program(encoder, {}, image).out;
  terminal_child child = start_on_terminal({}, "", {.input_from_pipe = true});
  ASSERT_TRUE(comes_true([&] { return !processes_output(child.slave); }));
  termios expected = child.before;
  for (int stop = 1; stop <= 2; ++stop) {
    kill(child.pid, SIGTSTP);
    int status = wait_for(child, WUNTRACED, true);
    ASSERT_TRUE(WIFSTOPPED(status)) << "stop " << stop << ": " << status;
    EXPECT_EQ(describe(settings_of(child.slave)), describe(expected)) << "stop " << stop;
    // The user turns echo off (stty -echo) while the run is stopped.
    if (stop == 1) {
      expected.c_lflag &= ~static_cast<tcflag_t>(ECHO);
      tcsetattr(child.slave, TCSANOW, &expected);
    }
    kill(child.pid, SIGCONT);
    ASSERT_TRUE(comes_true([&] { return !processes_output(child.slave); }))
        << "stop " << stop;
    termios held = settings_of(child.slave);
    held.c_oflag |= OPOST;
    EXPECT_EQ(describe(held), describe(expected)) << "stop " << stop;
  }
  ASSERT_EQ(write(child.input, image.data(), image.size()),
            static_cast<ssize_t>(image.size()));
  close(child.input);
  child.input = -1;
  int status = wait_for(child, 0, true);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(child.screen == stream);
  EXPECT_EQ(describe(settings_of(child.slave)), describe(expected));
  finish(child);
}

// In an orphaned process group (a session of its own) the system drops a
// stop: Ctrl-Z before the picture, while pbm2bitgraph waits for its input,
// puts the settings back for a stop that does not come, and the run must go
// on as if there had been none: never stopped, output processing off again
// for the stream, which arrives byte for byte, and the settings put back at
// the end. The signal comes before the image is written, so the handler runs
// before the header is read: a pending signal is handled on the way back
// from the read, before the program goes on with what it read.
TEST(Terminal, AStopBeforeThePictureInAnOrphanedGroupIsDropped) {
  if (program_command(encoder).size() > 1)
    GTEST_SKIP() << "the emulator handles the signals";
  std::mt19937 random(25);
  const std::string image = raw_pbm(random_image(random, 300, 100)); // fits a pipe
  const std::string stream = run_program(encoder, {}, image).out;
  terminal_child child =
      start_on_terminal({}, "", {.own_session = true, .input_from_pipe = true});
  ASSERT_TRUE(comes_true([&] { return !processes_output(child.slave); }));
  kill(child.pid, SIGTSTP);
  ASSERT_EQ(write(child.input, image.data(), image.size()),
            static_cast<ssize_t>(image.size()));
  close(child.input);
  child.input = -1;
  int status = wait_for(child, WUNTRACED, true);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(child.screen.size(), stream.size());
  EXPECT_TRUE(child.screen == stream);
  EXPECT_EQ(describe(settings_of(child.slave)), describe(child.before));
  finish(child);
}

// The graphics string opens on the terminal as soon as its header is
// written: while pbm2bitgraph waits for rows that come slowly from a pipe,
// the terminal already has the lead-in and the whole header, and nothing
// that is not the stream's start. Then, with the rows still missing: an
// ending signal adds only the terminator; a stop waits for the rest of the
// rows and the terminator; the rest of the rows give the whole stream.
TEST(Terminal, TheHeaderIsSentWhenTheStringOpensOnASlowInput) {
  if (program_command(encoder).size() > 1)
    GTEST_SKIP() << "the emulator handles the signals";
  const std::vector<std::string> args = {"7", "-2", "5"};
  std::mt19937 random(26);
  const std::string image = raw_pbm(random_image(random, 64, 40));
  const std::string stream = run_program(encoder, args, image).out;
  const std::string header = "\33:-2;5m\33P:7;64;40s\n";
  ASSERT_EQ(stream.compare(0, header.size(), header), 0);
  const std::size_t first_part = image.find('\n', 3) + 1 + 8 * 10; // 10 of the 40 rows
  const struct {
    const char *name;
    int sig; // 0: the rest of the rows only
  } cases[] = {{"rows", 0}, {"Ctrl-C", SIGINT}, {"Ctrl-Z", SIGTSTP}};
  for (const auto &c : cases) {
    terminal_child child = start_on_terminal(args, "", {.input_from_pipe = true});
    ASSERT_EQ(write(child.input, image.data(), first_part),
              static_cast<ssize_t>(first_part))
        << c.name;
    ASSERT_TRUE(comes_true([&] {
      read_available(child.master, child.screen);
      return child.screen.size() >= header.size();
    })) << c.name
        << ": the terminal has " << testing::PrintToString(child.screen);
    EXPECT_EQ(stream.compare(0, child.screen.size(), child.screen), 0) << c.name;
    const std::string before_signal = child.screen;
    if (c.sig != 0)
      kill(child.pid, c.sig);
    if (c.sig != SIGINT) {
      ASSERT_EQ(write(child.input, image.data() + first_part, image.size() - first_part),
                static_cast<ssize_t>(image.size() - first_part))
          << c.name;
      close(child.input);
      child.input = -1;
    }
    if (c.sig == SIGTSTP) {
      ASSERT_NO_FATAL_FAILURE(continue_after_stop(child, stream));
    }
    int status = wait_for(child, 0, true);
    if (c.sig == SIGINT) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
      EXPECT_TRUE(child.screen == before_signal + terminator)
          << testing::PrintToString(child.screen);
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
          << c.name << ": " << status;
      EXPECT_TRUE(child.screen == stream) << c.name;
    }
    EXPECT_EQ(describe(settings_of(child.slave)), describe(child.before)) << c.name;
    finish(child);
  }
}

// SIGSTOP cannot be caught: the process stops with output processing off,
// and what runs meanwhile (a shell) may turn it on. SIGCONT turns it off
// again, also when the caller ignores SIGCONT, so that no CR gets into the
// rest of the stream. Not under an emulator (see above).
TEST(Terminal, AContinueAfterSIGSTOPTurnsProcessingOffAgain) {
  if (program_command(encoder).size() > 1)
    GTEST_SKIP() << "the emulator handles the signals";
  const std::string image = large_image();
  const std::string stream = run_program(encoder, {}, image).out;
  for (bool ignore_continue : {false, true}) {
    terminal_child child =
        start_on_terminal({}, image, {.ignore_continue = ignore_continue});
    ASSERT_TRUE(comes_true([&] { return !processes_output(child.slave); }));
    ASSERT_TRUE(blocked_writing(child.master)) << ignore_continue;
    kill(child.pid, SIGSTOP);
    ASSERT_TRUE(WIFSTOPPED(wait_for(child, WUNTRACED, false))) << ignore_continue;
    tcsetattr(child.slave, TCSANOW, &child.before);
    kill(child.pid, SIGCONT);
    int status = wait_for(child, 0, true);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << ignore_continue << ": " << status;
    EXPECT_EQ(child.screen.size(), stream.size()) << ignore_continue;
    EXPECT_TRUE(child.screen == stream) << ignore_continue;
    EXPECT_EQ(describe(settings_of(child.slave)), describe(child.before))
        << ignore_continue;
    finish(child);
  }
}

// The README's shell function for a stored stream, as written there.
std::string readme_show_function() {
  const std::string readme = read_file(README_PATH);
  std::size_t start = readme.find("show() (\n");
  std::size_t end = readme.find("\nshow photo.bg\n", start);
  EXPECT_NE(end, std::string::npos) << "README.md has no show function";
  return end == std::string::npos ? "" : readme.substr(start, end + 15 - start);
}

// The README's way to show a stored stream, in sh and in bash: the file
// arrives byte for byte; on Ctrl-C (SIGINT to the foreground group) the
// graphics string is closed after what the terminal got, and the settings
// are those before, whatever they were.
TEST(Terminal, TheReadmeShowFunctionPutsTheSettingsBack) {
  if (program_command(encoder).size() > 1)
    GTEST_SKIP() << "the emulator handles the signals";
  const std::string recipe = readme_show_function();
  ASSERT_FALSE(recipe.empty());
  char folder[] = "/tmp/pbm2bitgraph-show-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string file = std::string(folder) + "/photo.bg";
  const std::string small = run_program(encoder, {}, large_image()).out;
  const std::string huge = run_program(encoder, {}, huge_image()).out;
  for (const char *shell : {"/bin/sh", "/bin/bash"}) {
    if (access(shell, X_OK) != 0)
      continue;
    for (bool interrupted : {false, true}) {
      for (bool processing_on : {true, false}) {
        const std::string name = std::string(shell) + (interrupted ? ", Ctrl-C" : "") +
                                 (processing_on ? "" : ", processing off");
        const std::string &stream = interrupted ? huge : small;
        {
          std::FILE *out = std::fopen(file.c_str(), "wb");
          ASSERT_NE(out, nullptr);
          std::fwrite(stream.data(), 1, stream.size(), out);
          std::fclose(out);
        }
        terminal_child child = start_on_terminal(
            {}, "",
            {.processing_on = processing_on,
             .input_on_terminal = true,
             .command = {shell, "-c", "cd \"$1\" && " + recipe, "sh", folder}});
        if (interrupted) {
          ASSERT_TRUE(blocked_writing(child.master)) << name;
          kill(-child.pid, SIGINT);
        }
        int status = wait_for(child, 0, true);
        read_available(child.master, child.screen);
        if (interrupted) {
          EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
              << name << ": " << status;
          EXPECT_TRUE(cut_and_closed(child.screen, stream)) << name;
        } else {
          EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
              << name << ": " << status;
          EXPECT_TRUE(child.screen == stream) << name;
        }
        EXPECT_EQ(describe(settings_of(child.slave)), describe(child.before)) << name;
        finish(child);
      }
    }
  }
  std::remove(file.c_str());
  rmdir(folder);
}

// --help and --version are answered before the input is looked at.
TEST(Terminal, HelpAndVersionWithInputFromATerminal) {
  for (const auto *program : {&encoder, &decoder}) {
    terminal_run help = run_on_terminal(program_command(*program, {"--help"}), "",
                                        {.input_on_terminal = true});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.screen.find("Usage: "), 0u) << help.screen;
    terminal_run version = run_on_terminal(program_command(*program, {"--version"}), "",
                                           {.input_on_terminal = true});
    EXPECT_EQ(version.status, 0);
    EXPECT_NE(version.screen.find(" " PROJECT_VERSION), std::string::npos)
        << version.screen;
  }
}

} // namespace
