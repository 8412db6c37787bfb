// The one way a program of the project tells its user something went wrong:
// one line "program: message" on standard error, then exit status 1.
#ifndef RUN_MESSAGE_H
#define RUN_MESSAGE_H

#include <cstdarg>

// Each program defines its own name, the prefix of its messages.
extern const char program_name[];

// Prints the message and ends the run with status 1. Output still pending
// in the output stream is not sent: see fail() for that. A terminal whose
// output processing the program turned off (run/terminal.h) first gets its
// settings back, so that the message reads as usual.
[[noreturn]] void exit_with_message(const char *format, ...)
    __attribute__((format(printf, 1, 2)));
[[noreturn]] void exit_with_message_v(const char *format, std::va_list args)
    __attribute__((format(printf, 1, 0)));

// Ends the run with status, after err (the whole text for standard error,
// or null for none): the process exits, unless a test that runs a program's
// code in its own process has said where runs end instead.
[[noreturn]] void end_run(int status, const char *err);

// For runs of a program's code inside a test's process: end_run hands its
// status and text to end, which must not return (it throws to the test that
// started the run). Null restores the exit of the process.
void set_run_end(void (*end)(int status, const char *err));

#endif
