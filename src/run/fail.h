// Ending a run on an error the user can cause.
#ifndef RUN_FAIL_H
#define RUN_FAIL_H

#include <cstddef>

// Sends what output is pending (as the C library would at exit), then prints
// "program: message" on standard error and ends the process with status 1.
[[noreturn]] void fail(const char *format, ...) __attribute__((format(printf, 1, 2)));

// From now on, fail() first adds these bytes (at most out_slack) to the
// output, after what is pending: a program that has opened something in its
// output (a graphics string) closes it, whichever part of the program finds
// the failure. The bytes must last as long as the process. A failed write to
// the output ends the run without them, and nothing more is written.
void fail_closes_output_with(const char *bytes, std::size_t size);

#endif
