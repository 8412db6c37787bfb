// What the tests that run a program on a pseudo-terminal share
// (test_terminal.cc, test_picture_terminal.cc): the terminal opened with both
// sides here, what its master side has read, the waits for a child or a
// condition, and the terminal's settings shown field by field. Each test file
// keeps its own child: these work on its process id and descriptors.
#ifndef TERMINAL_SUPPORT_H
#define TERMINAL_SUPPORT_H

#include <chrono>
#include <string>
#include <sys/types.h>
#include <termios.h>
#include <thread>

// A new pseudo-terminal, both sides open, the master side non-blocking: the
// slave side before any child exists, so that the terminal always has an
// open side until the child's last descriptor closes.
void open_terminal(int *master, int *slave);

termios settings_of(int fd);

// Every field of the settings, for comparing them and for showing them.
std::string describe(const termios &t);

// Whether the terminal on fd has its output processing on.
bool processes_output(int fd);

// Appends to screen what the master side has now.
void read_available(int master, std::string &screen);

// The status of the child pid from waitpid with options, reading the
// terminal's master side into screen meanwhile when read is true; -1 when it
// has not come within limit.
int wait_for_child(pid_t pid, int master, std::string &screen, int options, bool read,
                   std::chrono::seconds limit = std::chrono::seconds(10));

// Ends the child pid if it still runs, and closes the terminal's two sides
// and the pipe to the child's standard input (-1 when it has none).
void finish_child(pid_t pid, int master, int slave, int input);

// Whether a condition comes true within limit.
template <typename condition>
bool comes_true(condition holds, std::chrono::seconds limit = std::chrono::seconds(10)) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (holds())
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Whether the child has filled the terminal and stopped writing, within
// limit: what the master side could read has not grown for a while.
bool blocked_writing(int master, std::chrono::seconds limit = std::chrono::seconds(10));

#endif
