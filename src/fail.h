// Fatal errors: one line "program: message" on standard error, then exit 1.
#ifndef FAIL_H
#define FAIL_H

// Each program defines its own name, the prefix of its messages.
extern const char program_name[];

// Sends what output is pending (as the C library would at exit), writes the
// message and ends the process with status 1.
[[noreturn]] void fail(const char *format, ...) __attribute__((format(printf, 1, 2)));

#endif
