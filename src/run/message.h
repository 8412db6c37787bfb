// How a run ends (end_run; fail in run/streams.h ends it on an error), and
// how a message line shows a byte of the input or text the user typed.
#ifndef RUN_MESSAGE_H
#define RUN_MESSAGE_H

#include <cstddef>

// Each program defines its own name, the prefix of its messages.
extern const char program_name[];

// Ends the run with status, after err (the whole text for standard error,
// or null for none): the process exits, unless a test that runs a program's
// code in its own process has said where runs end instead.
[[noreturn]] void end_run(int status, const char *err);

// For runs of a program's code inside a test's process: end_run hands its
// status and text to end, which must not return (it throws to the test that
// started the run). Null restores the exit of the process.
void set_run_end(void (*end)(int status, const char *err));

// A byte of the input as a message names it: 'x' when printable, else
// "byte 0xNN"; EOF is "the end of the input".
void describe_byte(int byte, char *text, std::size_t size);

// Copies text that came from the user, such as an argument, into shown
// (size bytes, the terminating null included) with each control byte, 0x00
// to 0x1F and 0x7F, written as \xNN in upper-case hex (a line feed is \x0A,
// a carriage return \x0D, ESC \x1B), so that the message stays one line and
// no control reaches the terminal. Every other byte, a backslash too, is
// copied as it is. When shown is too small, the copy ends before the first
// byte or escape that does not fit.
void escape_controls(const char *text, char *shown, std::size_t size);

#endif
