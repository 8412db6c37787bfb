// What differs between the systems the programs are built for, in one place:
// standard streams in byte mode, the unlocked byte read, the stream without
// a buffer, the raw write, the terminal test, a terminal's output processing.
#ifndef RUN_PLATFORM_H
#define RUN_PLATFORM_H

#include <cstddef>
#include <cstdio>

// Puts standard input, output and error in byte mode, so that no line end or
// end-of-file byte is translated. Each program calls it before anything else.
// On POSIX systems the streams always are; there it does nothing.
void set_binary_mode();

// One byte from a stream that only this thread reads, or EOF.
inline int read_byte(std::FILE *in) {
#if defined(_WIN32)
  return _getc_nolock(in);
#else
  return getc_unlocked(in);
#endif
}

// Turns stdio's buffer off for a stream on a file descriptor, before it is
// read, for a reader with a buffer of its own: its large reads then go
// straight to the descriptor (from a file, one call each; from a pipe, as
// many as it takes). A stream with no descriptor (in memory) keeps its
// buffer, which without one glibc would read a byte at a time.
void read_unbuffered(std::FILE *in);

// write(2): up to size bytes to a file descriptor; the count written, or -1
// with errno set.
long write_some(int fd, const void *data, std::size_t size);

// isatty(3): whether a file descriptor is a terminal (on Windows, a console).
bool is_terminal(int fd);

// Whether a stream is on a terminal; a stream in memory is not.
bool stream_is_terminal(std::FILE *stream);

// Turns off output processing (OPOST, which sends a line feed as CR LF) on
// the terminal fd for the rest of the run, and sees that its settings are
// put back exactly as they were however the run ends: at exit (after the
// output has drained), in restore_output_processing(), and on SIGINT,
// SIGQUIT, SIGTERM or SIGHUP, which then end the process with their default
// action. SIGTSTP puts them back for the stop; SIGCONT turns processing off
// again, on the settings the terminal has then. A signal ignored at the
// start stays ignored. Nothing else is changed: not the speed, the flow
// control or the input settings. Does nothing when fd is no terminal or its
// output processing is already off.
//
// On Windows it does nothing: a console draws what it is given rather than
// passing it down a line, and no CR is added to the bytes that reach it
// (standard output is in byte mode, see set_binary_mode).
void hold_output_unprocessed(int fd);

// Puts the terminal's settings back, after the pending output has drained,
// and ends the hold; does nothing when there is none.
void restore_output_processing();

#endif
