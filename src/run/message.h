// How a run ends (end_run; fail in run/streams.h ends it on an error), and
// how a message line shows a byte of the input or text the user typed.
#ifndef RUN_MESSAGE_H
#define RUN_MESSAGE_H

#include <cstddef>

// Each program defines its own name, the prefix of its messages.
extern const char program_name[];

// Ends the run with status, after err (the whole text for standard error,
// or null): the process exits, unless a test has set where runs end.
[[noreturn]] void end_run(int status, const char *err);

// For a test that runs a program's code in its own process: end_run hands
// status and text to end, which must not return (it throws). Null: exit.
void set_run_end(void (*end)(int status, const char *err));

// A byte of the input as a message names it: 'x' when printable, else
// "byte 0xNN"; EOF is "the end of the input".
void describe_byte(int byte, char *text, std::size_t size);

// Copies text from the user, such as an argument, into shown (size bytes,
// the null included) with each control byte (0x00-0x1F, 0x7F) as \xNN in
// upper-case hex, so that the message stays one line and no control reaches
// the terminal; every other byte as it is. When shown is too small, the copy
// ends before the first byte or escape that does not fit.
void escape_controls(const char *text, char *shown, std::size_t size);

#endif
