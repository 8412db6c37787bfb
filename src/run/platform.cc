/*
 * Wraps the system calls that differ between Windows and POSIX: byte mode, unbuffered reading, raw
 * writes and terminal tests. Both branches define the same functions, so callers need no
 * conditions of their own.
 */
#include "run/platform.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <climits>

#if defined(_WIN32)

void set_binary_mode() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

void read_unbuffered(std::FILE *in) {
  if (_fileno(in) >= 0)
    std::setvbuf(in, nullptr, _IONBF, 0);
}

long write_some(int fd, const void *data, std::size_t size) {
  // _write returns an int, so a count above INT_MAX could not be reported back; a larger request
  // becomes a short write, and the caller must loop for the rest.
  unsigned count = size < INT_MAX ? static_cast<unsigned>(size) : INT_MAX;
  return _write(fd, data, count);
}

// A console only: _isatty is also true for the NUL device, where output
// that a terminal must not get is welcome.
bool is_terminal(int fd) {
  DWORD mode;
  return GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), &mode) != 0;
}

bool stream_is_terminal(std::FILE *stream) {
  return _fileno(stream) >= 0 && is_terminal(_fileno(stream));
}

#else

void set_binary_mode() {}

void read_unbuffered(std::FILE *in) {
  if (fileno(in) >= 0)
    std::setvbuf(in, nullptr, _IONBF, 0);
}

long write_some(int fd, const void *data, std::size_t size) {
  return ::write(fd, data, size);
}

bool is_terminal(int fd) {
  return isatty(fd) != 0;
}

bool stream_is_terminal(std::FILE *stream) {
  return fileno(stream) >= 0 && is_terminal(fileno(stream));
}

#endif
