// Ending a run on an error the user can cause.
#ifndef RUN_FAIL_H
#define RUN_FAIL_H

// Sends what output is pending (as the C library would at exit), then prints
// "program: message" on standard error and ends the process with status 1.
[[noreturn]] void fail(const char *format, ...) __attribute__((format(printf, 1, 2)));

#endif
