// img2bitgraph with its output on a terminal (a pseudo-terminal made here)
// and a stop between two pictures: each stream arrives byte for byte, a
// picture that fails after the stop has its message read as text, and the
// terminal's settings are those before, while stopped and at the end.
#include "picture_files.h"
#include "run_program.h"
#include "terminal_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

const std::string program = IMG2BITGRAPH_PATH;

// How long each wait here lasts at most.
const std::chrono::seconds patience(20);

// img2bitgraph on a new pseudo-terminal, whose slave side stays open here so
// that its settings outlive the child: standard output and error on the
// terminal, standard input from a pipe that the test writes (input).
struct picture_child {
  int master = -1;
  int slave = -1;
  int input = -1;
  pid_t pid = -1;
  termios before = {}; // the settings as the child found them
  std::string screen;  // what the master side has read so far
};

picture_child start_on_terminal(const std::vector<std::string> &args) {
  picture_child child;
  open_terminal(&child.master, &child.slave);
  child.before = settings_of(child.slave);
  int ends[2];
  EXPECT_EQ(pipe(ends), 0);
  child.input = ends[1];
  std::vector<std::string> command = program_command(program, args);
  child.pid = fork();
  if (child.pid == 0) {
    // A process group of its own with its parent in the session, as a shell
    // starts a job: a stop stops it.
    setpgid(0, 0);
    dup2(ends[0], 0);
    dup2(child.slave, 1);
    dup2(child.slave, 2);
    close(ends[0]);
    close(ends[1]);
    close(child.master);
    close(child.slave);
    alarm(30); // a child that never ends is ended
    exec_command(command);
  }
  close(ends[0]);
  return child;
}

// The child's status from waitpid with options, reading the terminal
// meanwhile; -1 when it has not come within patience.
int wait_for(picture_child &child, int options) {
  return wait_for_child(child.pid, child.master, child.screen, options, true, patience);
}

void finish(picture_child &child) {
  finish_child(child.pid, child.master, child.slave, child.input);
}

// A grey noise of width x height, whose dithered stream is many times what a
// terminal's queue holds.
std::string noise_png(int width, int height, std::uint32_t seed, const char *name) {
  vips::VImage noise = make_picture(width, height, 1, [seed](int x, int y, int) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 2654435761u ^
                      static_cast<std::uint32_t>(y) * 2246822519u ^ seed;
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    return (h & 0xFF) / 255.0;
  });
  return save_picture(noise, name);
}

// Where the stop comes: while the first stream is blocked on the full
// terminal (it waits for the terminator, so it is taken between the two
// pictures), or once the first stream is all there, while the program waits
// for the second picture on its standard input, or while it reads the
// second picture, half of which has come.
enum class stop_at { in_first_stream, waiting_for_second, in_second_picture };

// img2bitgraph FIRST - on a terminal, stopped and continued at each point,
// the second picture written to its standard input after the continue (its
// first half before the stop, in the second picture): the terminal has first_stream when
// the program stops, with the settings it had at the start; once continued, output
// processing is off again; at the end it has first_stream then rest, and its first
// settings.
void stop_between_two_pictures(const std::string &first, const std::string &first_stream,
                               const std::string &second, const std::string &rest,
                               int exit_status) {
  for (stop_at when : {stop_at::in_first_stream, stop_at::waiting_for_second,
                       stop_at::in_second_picture}) {
    const char *name = when == stop_at::in_first_stream ? "stop in the first stream"
                       : when == stop_at::waiting_for_second
                           ? "stop before the second picture"
                           : "stop in the second picture";
    // What the program is given before the stop, and after the continue.
    std::size_t before_stop = when == stop_at::in_second_picture ? second.size() / 2 : 0;
    picture_child child = start_on_terminal({first, "-"});
    if (when == stop_at::in_first_stream) {
      ASSERT_TRUE(blocked_writing(child.master, patience)) << name;
      ASSERT_LT(child.screen.size(), first_stream.size()) << name;
    } else {
      ASSERT_TRUE(comes_true(
          [&] {
            read_available(child.master, child.screen);
            return child.screen.size() >= first_stream.size();
          },
          patience))
          << name;
      ASSERT_EQ(write(child.input, second.data(), before_stop),
                static_cast<ssize_t>(before_stop))
          << name;
    }
    kill(child.pid, SIGTSTP);
    int status = wait_for(child, WUNTRACED);
    ASSERT_TRUE(WIFSTOPPED(status)) << name << ": status " << status;
    read_available(child.master, child.screen);
    EXPECT_TRUE(child.screen == first_stream)
        << name << ": stopped after " << child.screen.size() << " of "
        << first_stream.size() << " bytes";
    EXPECT_EQ(describe(settings_of(child.slave)), describe(child.before)) << name;
    kill(child.pid, SIGCONT);
    EXPECT_TRUE(comes_true([&] { return !processes_output(child.slave); }, patience))
        << name;
    ASSERT_EQ(
        write(child.input, second.data() + before_stop, second.size() - before_stop),
        static_cast<ssize_t>(second.size() - before_stop))
        << name;
    close(child.input);
    child.input = -1;
    status = wait_for(child, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == exit_status)
        << name << ": status " << status;
    EXPECT_EQ(child.screen.size(), first_stream.size() + rest.size()) << name;
    EXPECT_TRUE(child.screen == first_stream + rest)
        << name << ": the terminal's last bytes "
        << testing::PrintToString(child.screen.substr(
               child.screen.size() > 120 ? child.screen.size() - 120 : 0));
    EXPECT_EQ(describe(settings_of(child.slave)), describe(child.before)) << name;
    finish(child);
  }
}

// Two streams in one run, with a stop between them: each arrives byte for
// byte, as a file gets it.
TEST(PictureTerminal, TwoStreamsWithAStopBetweenThem) {
  if (program_command(program).size() > 1)
    GTEST_SKIP() << "the emulator handles the signals";
  const std::string first = noise_png(600, 800, 1, "stop-first.png");
  const std::string second = read_file(noise_png(500, 700, 2, "stop-second.png"));
  const program_run alone = run_program(program, {first}, "");
  const program_run piped = run_program(program, {"-"}, second);
  ASSERT_EQ(alone.status, 0) << alone.err;
  ASSERT_EQ(piped.status, 0) << piped.err;
  ASSERT_GT(alone.out.size(), 65536u);
  stop_between_two_pictures(first, alone.out, second, piped.out, 0);
}

// A stop, then a picture that fails: its message comes after the first
// stream's terminator, with the terminal's usual settings (its line feed as
// CR LF), and the settings are put back at the end.
TEST(PictureTerminal, AStopThenAFailedPictureLeavesItsMessageReadable) {
  if (program_command(program).size() > 1)
    GTEST_SKIP() << "the emulator handles the signals";
  const std::string first = noise_png(600, 800, 3, "fail-first.png");
  const std::string whole = read_file(noise_png(300, 200, 4, "fail-second.png"));
  const std::string broken = whole.substr(0, whole.size() / 2);
  const program_run alone = run_program(program, {first}, "");
  const program_run failed = run_program(program, {"-"}, broken);
  ASSERT_EQ(alone.status, 0) << alone.err;
  ASSERT_EQ(failed.status, 1);
  ASSERT_EQ(failed.out, "");
  const std::string start = "img2bitgraph: standard input: ";
  ASSERT_EQ(failed.err.compare(0, start.size(), start), 0) << failed.err;
  ASSERT_EQ(failed.err.find('\n'), failed.err.size() - 1) << failed.err;
  const std::string message = failed.err.substr(0, failed.err.size() - 1) + "\r\n";
  stop_between_two_pictures(first, alone.out, broken, message, 1);
}

} // namespace
