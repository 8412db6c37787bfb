// Fatal errors: one line "program: message" on standard error, then exit 1;
// and the pieces such messages share.
#ifndef FAIL_H
#define FAIL_H

#include <cstddef>

// Each program defines its own name, the prefix of its messages.
extern const char program_name[];

// Sends what output is pending (as the C library would at exit), writes the
// message and ends the process with status 1.
[[noreturn]] void fail(const char *format, ...) __attribute__((format(printf, 1, 2)));

// A byte as messages show it: 'x' when printable, else "byte 0xNN"; EOF is
// "the end of the input".
void describe_byte(int byte, char *text, std::size_t size);

#endif
