#include "run/terminal.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <termios.h>
#include <unistd.h>
#endif

#if defined(_WIN32)

// A console only: _isatty is also true for the NUL device, where output
// that a terminal must not get is welcome.
static bool is_terminal(int fd) {
  DWORD mode;
  return GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), &mode) != 0;
}

bool input_is_terminal(std::FILE *input) {
  return _fileno(input) >= 0 && is_terminal(_fileno(input));
}

void pass_output_unprocessed(int) {}

void restore_output_processing() {}

#else

static bool is_terminal(int fd) {
  return isatty(fd) != 0;
}

bool input_is_terminal(std::FILE *input) {
  return fileno(input) >= 0 && is_terminal(fileno(input));
}

// The hold on a terminal's output processing: the terminal, the settings to
// put back, whether the hold is on, and whether SIGTSTP has put them back
// for a stop. The signal handlers read and write these.
static int held_fd = -1;
static termios held_settings;
static volatile std::sig_atomic_t holding = 0;
static volatile std::sig_atomic_t stopped_with_settings_back = 0;

// The signals that end the run: each puts the settings back, then ends the
// process as its default action would.
constexpr int ending_signals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

static void apply_unprocessed(int when) {
  termios raw = held_settings;
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  tcsetattr(held_fd, when, &raw);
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

static void on_ending_signal(int sig) {
  if (holding)
    tcsetattr(held_fd, TCSANOW, &held_settings); // the output may be blocked
  take_default_action(sig);
}

static void install(int sig, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;
  action.sa_mask = handled_signals();
  sigaction(sig, &action, nullptr);
}

// Turns output processing off again after a stop, or after a SIGCONT that
// came without one. What the terminal has after a stop (changed there or
// not) is what is put back.
static void hold_again() {
  if (!holding)
    return;
  if (stopped_with_settings_back)
    tcgetattr(held_fd, &held_settings);
  stopped_with_settings_back = 0;
  apply_unprocessed(TCSANOW);
}

static void on_continue(int) {
  int saved_errno = errno;
  hold_again();
  errno = saved_errno;
}

static void on_stop(int sig) {
  int saved_errno = errno;
  if (holding) {
    tcsetattr(held_fd, TCSANOW, &held_settings);
    stopped_with_settings_back = 1;
  }
  // Stops here until SIGCONT, whose handler follows this one (it is blocked
  // meanwhile). In a process group that no shell controls (orphaned) the
  // stop does not happen: the run goes on.
  take_default_action(sig);
  install(sig, on_stop);
  hold_again();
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
  if (holding || tcgetattr(fd, &held_settings) != 0 || !(held_settings.c_oflag & OPOST))
    return;
  held_fd = fd;
  holding = 1;
  // The handlers first, so that a signal that comes before the settings
  // change puts back the same settings.
  for (int sig : ending_signals)
    install_unless_ignored(sig, on_ending_signal);
  install_unless_ignored(SIGTSTP, on_stop);
  install(SIGCONT, on_continue);
  std::atexit(restore_output_processing);
  apply_unprocessed(TCSADRAIN); // what was written before, processed as it was
}

void restore_output_processing() {
  if (!holding)
    return;
  // The wait for the output to drain, which a terminal that reads nothing
  // makes endless, can be interrupted; the switch itself cannot, so that a
  // stop cannot bring the hold back after it.
  tcdrain(held_fd);
  sigset_t handled = handled_signals();
  sigset_t before;
  sigprocmask(SIG_BLOCK, &handled, &before);
  tcsetattr(held_fd, TCSADRAIN, &held_settings);
  holding = 0;
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

#endif

bool output_is_terminal() {
  return is_terminal(1);
}
