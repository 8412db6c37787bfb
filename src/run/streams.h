// A program's bytes in and out: the standard streams in byte mode, the byte
// read, the one buffered output stream, and the end of a run on an error
// the user can cause (fail).
//
// Every byte a program writes goes through out_buffer, in program order, and
// reaches file descriptor 1 in large write calls. Writers store directly at
// out_pos; up to out_slack bytes may be stored past out_limit before the next
// out_make_room, so that a word's characters can be stored as one 4-byte unit.
#ifndef RUN_STREAMS_H
#define RUN_STREAMS_H

#include <cstddef>
#include <cstdio>

// Puts the three standard streams in byte mode (Windows: no line end or
// end-of-file byte translated); each program calls it first.
void set_binary_mode();

// One byte from a stream that only this thread reads, or EOF.
inline int read_byte(std::FILE *in) {
#if defined(_WIN32)
  return _getc_nolock(in);
#else
  return getc_unlocked(in);
#endif
}

// 64 KiB, what a pipe holds (bench/README.md says why this size).
constexpr std::size_t out_capacity = std::size_t{1} << 16;
constexpr std::size_t out_slack = 256;

// The buffer: out_capacity bytes, then out_slack more. A test may put it
// into memory of its own (out_use_buffer), before anything is written.
extern unsigned char *out_buffer;
extern unsigned char *out_pos;
extern unsigned char *out_limit; // out_buffer + out_capacity

// For tests: the buffer at bytes (out_capacity + out_slack of them), empty.
void out_use_buffer(unsigned char *bytes);

// Writes the pending bytes and empties the buffer. A failed write ends the
// run (fail), so returning means every byte so far was written.
void out_drain();

// For the failure path: drains what it can and ignores any failure.
void out_drain_quietly();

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

// Sends the stream to another descriptor (standard output, 1, by default),
// with no string open; tests and fuzzers capture a whole conversion this way.
void out_redirect(int fd);

// The descriptor the stream writes to.
int out_descriptor();

// For tests: what is pending, and dropping it unwritten.
inline std::size_t out_pending() {
  return static_cast<std::size_t>(out_pos - out_buffer);
}
inline void out_discard() {
  out_pos = out_buffer;
}

// Ends the run on an error the user can cause, the one way a program tells
// its user something went wrong: closes the open string and sends what
// output is pending (as the C library would at exit), puts a terminal's
// settings back (run/terminal.h), then prints "program: message" on
// standard error and ends the run with status 1 (end_run, run/message.h).
[[noreturn]] void fail(const char *format, ...) __attribute__((format(printf, 1, 2)));

// From now on the output is inside a string, such as a graphics string, that
// closing (at most out_slack bytes, lasting as long as the process) closes:
// fail() writes them before its message, and on a terminal (run/terminal.h)
// an ending signal writes them and a stop waits for them.
void out_open_string(const char *closing, std::size_t size);

// Writes the closing bytes and drains the output: the string is closed.
void out_close_string();

#endif
