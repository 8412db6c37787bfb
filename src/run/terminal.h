// Standard input and output on a terminal, on each system: binary output does
// not belong on one, an image or a stream would only come from one as typed,
// and a stream written to one must reach it byte for byte.
#ifndef RUN_TERMINAL_H
#define RUN_TERMINAL_H

#include <cstddef>
#include <cstdio>

// True when standard output is a terminal (on Windows, a console).
bool output_is_terminal();

// True when the input is a terminal; a stream in memory is not.
bool input_is_terminal(std::FILE *input);

// True when path names a terminal (on Windows, a console), such as /dev/tty:
// a device is opened to tell, without waiting for it and without making it
// the process's terminal, and closed again; nothing is read.
bool names_terminal(const char *path);

// When fd, the output's descriptor, is a terminal, takes care of it for the
// rest of the run: turns its output processing off (OPOST, which sends a line
// feed as CR LF) and nothing else, and puts its settings back exactly as they
// were however the run ends: at exit (after the output has drained), in
// restore_output_processing(), and on SIGINT, SIGQUIT, SIGTERM or SIGHUP,
// which then end the process by their default action. SIGTSTP puts them back
// for the stop, SIGCONT takes the settings the terminal has then and turns
// processing off again. A signal ignored at the start stays ignored. While a
// string is open there, an ending signal first drops the output the terminal
// has not yet taken and writes the closing bytes, and SIGTSTP waits until the
// string is closed. On Windows it does nothing: a console draws what it gets,
// and standard output in byte mode adds no CR.
void pass_output_unprocessed(int fd);

// The terminal on fd, if pass_output_unprocessed took it, is now inside a
// string that closing (size bytes, lasting as long as the process) closes;
// true when it is. For out_open_string (run/streams.h).
bool terminal_string_opened(int fd, const char *closing, std::size_t size);

// The string's closing bytes have been written: a stop that waited is taken.
void terminal_string_closed();

// Puts the settings back, after the pending output has drained, until
// pass_output_unprocessed takes the terminal again; a program calls it before
// a message (fail does).
void restore_output_processing();

#endif
