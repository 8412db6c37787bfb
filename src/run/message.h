// The one way a program of the project tells its user something went wrong:
// one line "program: message" on standard error, then exit status 1.
#ifndef RUN_MESSAGE_H
#define RUN_MESSAGE_H

#include <cstdarg>

// Each program defines its own name, the prefix of its messages.
extern const char program_name[];

// Prints the message and ends the process with status 1. Output still
// pending in the output stream is not sent: see fail() for that. A terminal
// whose output processing the program turned off (run/terminal.h) first gets
// its settings back, so that the message reads as usual.
[[noreturn]] void exit_with_message(const char *format, ...)
    __attribute__((format(printf, 1, 2)));
[[noreturn]] void exit_with_message_v(const char *format, std::va_list args)
    __attribute__((format(printf, 1, 0)));

#endif
