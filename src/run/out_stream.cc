#include "run/out_stream.h"

#include "run/message.h"
#include "run/platform.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

out_layout out_region;
unsigned char *out_pos = out_buffer;

// AddressSanitizer poisons the bytes after a global, not those inside it:
// the guard is poisoned here, so that a store past the slack is reported
// there too.
#if defined(__SANITIZE_ADDRESS__)
#define OUT_BUFFER_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OUT_BUFFER_POISON 1
#endif
#endif
#if defined(OUT_BUFFER_POISON)
#include <sanitizer/asan_interface.h>

__attribute__((constructor)) static void poison_out_buffer_guard() {
  ASAN_POISON_MEMORY_REGION(out_region.guard, out_guard_size);
}
#endif

static int out_fd = 1;

// Set once a write has failed: nothing more is written after that.
static bool out_broken = false;

void out_redirect(int fd) {
  out_fd = fd;
  out_broken = false;
}

// Writes all of [data, data + size) to the stream's descriptor, or returns
// the errno of the failure.
static int write_all(const unsigned char *data, std::size_t size) {
  while (size > 0) {
    long n = write_some(out_fd, data, size);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return errno;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

void out_drain() {
  std::size_t size = out_pending();
  out_pos = out_buffer;
  if (out_broken || size == 0)
    return;
  if (int error = write_all(out_buffer, size)) {
    out_broken = true;
    exit_with_message("cannot write to standard output: %s", std::strerror(error));
  }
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

void out_finish() {
  out_drain();
}

void out_flush_quietly() {
  std::size_t size = out_pending();
  out_pos = out_buffer;
  if (!out_broken && size > 0 && write_all(out_buffer, size) != 0)
    out_broken = true;
}
