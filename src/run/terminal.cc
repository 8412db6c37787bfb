#include "run/terminal.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#endif

#if defined(_WIN32)

// A console only: _isatty is also true for the NUL device.
static bool is_terminal(int fd) {
  DWORD mode;
  return GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), &mode) != 0;
}

bool names_terminal(const char *path) {
  int fd = _open(path, _O_RDONLY);
  if (fd < 0)
    return false;
  bool terminal = is_terminal(fd);
  _close(fd);
  return terminal;
}

void pass_output_unprocessed(int) {}

bool terminal_string_opened(int, const char *, std::size_t) {
  return false;
}

void terminal_string_closed() {}

void restore_output_processing() {}

#else

static bool is_terminal(int fd) {
  return isatty(fd) != 0;
}

// Only a character device may be a terminal: nothing else is opened.
bool names_terminal(const char *path) {
  struct stat status;
  if (stat(path, &status) != 0 || !S_ISCHR(status.st_mode))
    return false;
  int fd = open(path, O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (fd < 0)
    return false;
  bool terminal = is_terminal(fd);
  close(fd);
  return terminal;
}

// The output's terminal (-1 for none), the settings to put back, whether
// they are changed (holding) or put back for a stop, and the string open
// there and a stop that waits for it. The signal handlers share these.
static int terminal_fd = -1;
static termios held_settings;
static volatile std::sig_atomic_t holding = 0;
static volatile std::sig_atomic_t stopped_with_settings_back = 0;
static const char *string_closing = nullptr;
static std::size_t string_closing_size = 0;
static volatile std::sig_atomic_t string_open = 0;
static volatile std::sig_atomic_t stop_waiting = 0;

constexpr int ending_signals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

// Held while the settings or the hold change: a program with threads of its
// own (img2bitgraph's decoding) may run a handler in one thread while
// another runs a handler or restore_output_processing, and no handler may
// turn processing off after the settings are put back, nor read the
// settings while another turns it off. A thread takes it only with the
// handled signals blocked (a handler's mask holds them all), so that no
// handler waits for its own thread; each holds it for a few calls at most.
// An ending signal's handler does not wait for it: it ends the run at once.
static std::atomic_flag settings_lock = ATOMIC_FLAG_INIT;

static void lock_settings() {
  while (settings_lock.test_and_set(std::memory_order_acquire)) {
  }
}

static void unlock_settings() {
  settings_lock.clear(std::memory_order_release);
}

static void apply_unprocessed(int when) {
  termios raw = held_settings;
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  tcsetattr(terminal_fd, when, &raw);
}

// The signals whose handlers read or change the hold.
static sigset_t handled_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : ending_signals)
    sigaddset(&set, sig);
  sigaddset(&set, SIGTSTP);
  sigaddset(&set, SIGCONT);
  return set;
}

// Sets sig's default action and delivers it: ends or stops the process.
// Called in a handler, where sig is blocked until the handler returns.
static void take_default_action(int sig) {
  std::signal(sig, SIG_DFL);
  std::raise(sig);
  sigset_t just_sig;
  sigemptyset(&just_sig);
  sigaddset(&just_sig, sig);
  sigprocmask(SIG_UNBLOCK, &just_sig, nullptr);
}

// The output may be blocked on a terminal that takes a few hundred bytes a
// second: what it has not taken yet is dropped, so that the drawing stops
// at once, and the closing bytes go after what it has.
static void on_ending_signal(int sig) {
  if (string_open) {
    tcflush(terminal_fd, TCOFLUSH);
    // A few bytes into a queue just emptied: written whole, or not at all.
    [[maybe_unused]] ssize_t written =
        write(terminal_fd, string_closing, string_closing_size);
  }
  if (holding)
    tcsetattr(terminal_fd, TCSANOW, &held_settings);
  take_default_action(sig);
}

static void install(int sig, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;
  action.sa_mask = handled_signals();
  sigaction(sig, &action, nullptr);
}

// Turns output processing off again after a stop (on the settings the
// terminal has then, changed there or not), or after a SIGCONT without one.
static void on_continue(int) {
  int saved_errno = errno;
  lock_settings();
  if (holding) {
    if (stopped_with_settings_back)
      tcgetattr(terminal_fd, &held_settings);
    stopped_with_settings_back = 0;
    apply_unprocessed(TCSANOW);
  }
  unlock_settings();
  errno = saved_errno;
}

// A stop while a string is open would put the shell's text inside it: it
// waits until terminal_string_closed.
static void on_stop(int sig) {
  if (string_open) {
    stop_waiting = 1;
    return;
  }
  int saved_errno = errno;
  lock_settings();
  if (holding) {
    tcsetattr(terminal_fd, TCSANOW, &held_settings);
    stopped_with_settings_back = 1;
  }
  unlock_settings();
  // Stopped here until SIGCONT, whose handler then follows; in an orphaned
  // process group the stop does not happen.
  take_default_action(sig);
  install(sig, on_stop);
  on_continue(SIGCONT);
  errno = saved_errno;
}

// A signal that the caller ignores (nohup's SIGHUP, SIGINT in a background
// job of a shell without job control) stays ignored.
static void install_unless_ignored(int sig, void (*handler)(int)) {
  struct sigaction current;
  if (sigaction(sig, nullptr, &current) == 0 && current.sa_handler != SIG_IGN)
    install(sig, handler);
}

void pass_output_unprocessed(int fd) {
  // tcgetattr fails on anything but a terminal.
  if (holding || tcgetattr(fd, &held_settings) != 0)
    return;
  if (terminal_fd < 0) {
    terminal_fd = fd;
    // The handlers first, so that a signal that comes before the settings
    // change puts back the same settings.
    for (int sig : ending_signals)
      install_unless_ignored(sig, on_ending_signal);
    install_unless_ignored(SIGTSTP, on_stop);
    install(SIGCONT, on_continue);
    std::atexit(restore_output_processing);
  }
  if (!(held_settings.c_oflag & OPOST))
    return;
  holding = 1;
  apply_unprocessed(TCSADRAIN); // what was written before, processed as it was
}

bool terminal_string_opened(int fd, const char *closing, std::size_t size) {
  if (fd != terminal_fd || terminal_fd < 0)
    return false;
  string_closing = closing;
  string_closing_size = size;
  // The handlers read the bytes once the flag is set, not before.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  string_open = 1;
  return true;
}

void terminal_string_closed() {
  string_open = 0;
  if (stop_waiting) {
    stop_waiting = 0;
    std::raise(SIGTSTP);
  }
}

void restore_output_processing() {
  if (!holding)
    return;
  // The wait for the output to drain, which a terminal that reads nothing
  // makes endless, can be interrupted; the switch itself cannot, so that a
  // stop cannot bring the hold back after it.
  tcdrain(terminal_fd);
  sigset_t handled = handled_signals();
  sigset_t before;
  sigprocmask(SIG_BLOCK, &handled, &before);
  lock_settings();
  tcsetattr(terminal_fd, TCSADRAIN, &held_settings);
  holding = 0;
  unlock_settings();
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

#endif

bool input_is_terminal(std::FILE *input) {
  return fileno(input) >= 0 && is_terminal(fileno(input));
}

bool output_is_terminal() {
  return is_terminal(1);
}
