#include "run/streams.h"

#include "run/message.h"
#include "run/terminal.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstring>

#if defined(_WIN32)

void set_binary_mode() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

// write(2): up to size bytes to a file descriptor; the count written, or -1
// with errno set.
static long write_some(int fd, const void *data, std::size_t size) {
  unsigned count = size < INT_MAX ? static_cast<unsigned>(size) : INT_MAX;
  return _write(fd, data, count);
}

#else

void set_binary_mode() {}

static long write_some(int fd, const void *data, std::size_t size) {
  return ::write(fd, data, size);
}

#endif

static unsigned char out_bytes[out_capacity + out_slack];
unsigned char *out_buffer = out_bytes;
unsigned char *out_pos = out_bytes;
unsigned char *out_limit = out_bytes + out_capacity;

void out_use_buffer(unsigned char *bytes) {
  out_buffer = bytes;
  out_pos = bytes;
  out_limit = bytes + out_capacity;
}

static int out_fd = 1;

// The bytes that close the string the output is inside; none when
// closing_size is 0.
static const char *closing_bytes = nullptr;
static std::size_t closing_size = 0;

// True after a write has failed: nothing more is written.
static bool out_broken = false;

void out_redirect(int fd) {
  out_fd = fd;
  out_broken = false;
  closing_size = 0;
}

int out_descriptor() {
  return out_fd;
}

// Writes the pending bytes to the stream's descriptor, unless a write has
// failed before, and empties the buffer. Returns the errno of a write that
// fails, which breaks the stream, or 0.
static int write_pending() {
  const unsigned char *data = out_buffer;
  std::size_t size = out_pending();
  out_pos = out_buffer;
  while (!out_broken && size > 0) {
    long n = write_some(out_fd, data, size);
    if (n >= 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
    } else if (errno != EINTR) {
      out_broken = true;
      return errno;
    }
  }
  return 0;
}

void out_drain() {
  if (int error = write_pending())
    fail("cannot write to standard output: %s", std::strerror(error));
}

void out_drain_quietly() {
  write_pending();
}

void out_write(const void *data, std::size_t size) {
  auto bytes = static_cast<const unsigned char *>(data);
  while (size > 0) {
    out_make_room();
    std::size_t room = static_cast<std::size_t>(out_limit + out_slack - out_pos);
    std::size_t n = size < room ? size : room;
    std::memcpy(out_pos, bytes, n);
    out_pos += n;
    bytes += n;
    size -= n;
  }
}

void out_printf(const char *format, ...) {
  out_make_room();
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(reinterpret_cast<char *>(out_pos), out_slack, format, args);
  va_end(args);
  if (n > 0)
    out_pos += n < static_cast<int>(out_slack) ? n : static_cast<int>(out_slack) - 1;
}

void out_open_string(const char *closing, std::size_t size) {
  closing_bytes = closing;
  closing_size = size;
  // On a terminal the string opens now, not a buffer later: an ending
  // signal then has nothing of it left to lose.
  if (terminal_string_opened(out_fd, closing, size))
    out_drain();
}

void out_close_string() {
  out_write(closing_bytes, closing_size);
  out_drain();
  closing_size = 0;
  terminal_string_closed();
}

void fail(const char *format, ...) {
  // After a failed write (out_broken) nothing more is written.
  if (closing_size > 0) {
    // Below out_limit the bytes fit without a drain, whose failure would end
    // the run with a message of its own.
    if (out_pos >= out_limit)
      out_drain_quietly();
    out_write(closing_bytes, closing_size);
  }
  out_drain_quietly();
  if (closing_size > 0) {
    closing_size = 0;
    terminal_string_closed(); // a stop that waited is taken before the message
  }
  char message[512];
  std::va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  // A terminal on standard output, often standard error's too, shows the
  // message with its usual settings.
  restore_output_processing();
  char line[sizeof message + 64];
  std::snprintf(line, sizeof line, "%s: %s\n", program_name, message);
  end_run(1, line);
}
