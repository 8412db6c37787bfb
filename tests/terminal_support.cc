/*
 * Handles the parent's side of a pseudo-terminal test: opens the pair, gathers what the child
 * writes, and detects its exit or a stalled write. open_terminal comes first, because
 * read_available drains until a read fails and relies on the non-blocking master to return.
 * finish_child comes last, as it closes the descriptors.
 */
#include "terminal_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

void open_terminal(int *master, int *slave) {
  *master = posix_openpt(O_RDWR | O_NOCTTY);
  EXPECT_GE(*master, 0);
  EXPECT_EQ(grantpt(*master), 0);
  EXPECT_EQ(unlockpt(*master), 0);
  *slave = open(ptsname(*master), O_RDWR | O_NOCTTY);
  EXPECT_GE(*slave, 0);
  fcntl(*master, F_SETFL, O_NONBLOCK);
}

termios settings_of(int fd) {
  termios settings = {};
  EXPECT_EQ(tcgetattr(fd, &settings), 0);
  return settings;
}

std::string describe(const termios &t) {
  std::string text = "iflag=" + std::to_string(t.c_iflag) +
                     " oflag=" + std::to_string(t.c_oflag) +
                     " cflag=" + std::to_string(t.c_cflag) +
                     " lflag=" + std::to_string(t.c_lflag) + " cc=";
  for (cc_t c : t.c_cc)
    text += std::to_string(c) + ",";
  return text + " ispeed=" + std::to_string(cfgetispeed(&t)) +
         " ospeed=" + std::to_string(cfgetospeed(&t));
}

bool processes_output(int fd) {
  return (settings_of(fd).c_oflag & OPOST) != 0;
}

void read_available(int master, std::string &screen) {
  char chunk[65536];
  ssize_t n;
  while ((n = read(master, chunk, sizeof chunk)) > 0)
    screen.append(chunk, static_cast<std::size_t>(n));
}

int wait_for_child(pid_t pid, int master, std::string &screen, int options, bool read,
                   std::chrono::seconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (read)
      read_available(master, screen);
    if (waitpid(pid, &status, options | WNOHANG) == pid) {
      // The child may have written between the read above and its exit, so one more read collects
      // its last output.
      if (read)
        read_available(master, screen);
      return status;
    }
    pollfd side = {master, POLLIN, 0};
    // With no descriptor to watch, poll is just a 10 ms sleep.
    poll(read ? &side : nullptr, read ? 1 : 0, 10);
  }
  return -1;
}

void finish_child(pid_t pid, int master, int slave, int input) {
  // Zero means still running; a child already reaped gives -1, so its old process id is not
  // signalled.
  if (waitpid(pid, nullptr, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  close(master);
  close(slave);
  close(input);
}

bool blocked_writing(int master, std::chrono::seconds limit) {
  int last = -1;
  int same = 0;
  return comes_true(
      [&] {
        int pending = 0;
        ioctl(master, FIONREAD, &pending);
        // Readings of 0, 500, 500 give 0, 0, 1: success takes 21 equal nonzero readings, about 200
        // ms.
        same = pending > 0 && pending == last ? same + 1 : 0;
        last = pending;
        return same >= 20;
      },
      limit);
}
