// The one buffered standard output stream.
//
// Every byte a program writes goes through out_buffer, in program order, and
// reaches file descriptor 1 in large write calls. Writers store directly at
// out_pos; up to out_slack bytes may be stored past out_limit before the next
// out_make_room, so that a word's characters can be stored as one 4-byte unit.
// A failed write ends the process with a message (see message.h).
#ifndef RUN_OUT_STREAM_H
#define RUN_OUT_STREAM_H

#include <cstddef>

// 64 KiB, a pipe's capacity: a larger buffer saves a large output a few
// percent of write calls and costs every run the page faults of touching it.
constexpr std::size_t out_capacity = std::size_t{1} << 16;
constexpr std::size_t out_slack = 256;

// The buffer lies in a region laid out so that its end, slack included,
// falls on a page boundary (one for every page size up to out_guard_size;
// Windows, whose objects align to at most 8 KiB, has 4 KiB pages), and the
// out_guard_size bytes after it are never touched: test programs make them
// unreadable, so that a store past the slack faults.
#if defined(_WIN32)
constexpr std::size_t out_guard_size = 4096;
#else
constexpr std::size_t out_guard_size = std::size_t{1} << 16;
#endif
struct out_layout {
  alignas(out_guard_size) unsigned char before[out_guard_size - out_slack];
  unsigned char buffer[out_capacity + out_slack];
  unsigned char guard[out_guard_size];
};
extern out_layout out_region;

constexpr unsigned char *out_buffer = out_region.buffer;
extern unsigned char *out_pos;
constexpr unsigned char *out_limit = out_buffer + out_capacity;

// Writes the pending bytes to standard output and empties the buffer.
void out_drain();

// Makes sure at least out_slack bytes can be stored at out_pos.
inline void out_make_room() {
  if (out_pos >= out_limit)
    out_drain();
}

// Makes sure at least size bytes (at most out_capacity) can be stored at
// out_pos.
inline void out_reserve(std::size_t size) {
  if (static_cast<std::size_t>(out_limit + out_slack - out_pos) < size)
    out_drain();
}

void out_write(const void *data, std::size_t size);

// printf into the stream; the result must fit in out_slack bytes.
void out_printf(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Drains the buffer; any write that failed on the way has already ended the
// process, so returning means every byte reached standard output.
void out_finish();

// For the error path: drains what it can and ignores any failure.
void out_flush_quietly();

// Sends the stream to another descriptor (standard output, 1, by default);
// tests and fuzzers capture a whole conversion this way.
void out_redirect(int fd);

// For tests: what is pending, and dropping it unwritten.
inline std::size_t out_pending() {
  return static_cast<std::size_t>(out_pos - out_buffer);
}
inline void out_discard() {
  out_pos = out_buffer;
}

#endif
