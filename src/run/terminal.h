// Standard input and output on a terminal, on each system: binary output does
// not belong on one, an image or a stream would only come from one as typed,
// and a stream written to one must reach it byte for byte.
#ifndef RUN_TERMINAL_H
#define RUN_TERMINAL_H

#include <cstddef>
#include <cstdio>

// True when standard output is a terminal (on Windows, a console).
bool output_is_terminal();

// True when the input (standard input, for the programs) is a terminal; a
// stream in memory is not.
bool input_is_terminal(std::FILE *input);

// When fd, the output's descriptor, is a terminal, takes care of it for the
// rest of the run. Its output processing (OPOST, which sends a line feed as
// CR LF) is turned off, so that it gets the bytes as they are written, and
// its settings are put back exactly as they were however the run ends: at
// exit (after the output has drained), in restore_output_processing(), and
// on SIGINT, SIGQUIT, SIGTERM or SIGHUP, which then end the process with
// their default action. SIGTSTP puts them back for the stop; SIGCONT turns
// processing off again, on the settings the terminal has then. A signal
// ignored at the start stays ignored. Nothing else is changed: not the
// speed, the flow control or the input settings; output processing already
// off stays off. While a string is open on it (terminal_string_opened), an
// ending signal first drops the output the terminal has not yet taken and
// writes the string's closing bytes, and a stop waits until it is closed.
//
// On Windows it does nothing: a console draws what it is given rather than
// passing it down a line, and no CR is added to the bytes that reach it
// (standard output is in byte mode, see set_binary_mode in run/streams.h).
void pass_output_unprocessed(int fd);

// From now on the terminal on fd, if pass_output_unprocessed took it, is
// inside a string that closing (size bytes, lasting as long as the process)
// closes; true when it did. The output stream's out_open_string calls it.
bool terminal_string_opened(int fd, const char *closing, std::size_t size);

// The string's closing bytes have reached the terminal: a stop that waited
// for them takes effect now.
void terminal_string_closed();

// Puts the terminal's settings back, after the pending output has drained,
// and ends the hold until pass_output_unprocessed takes it again; does
// nothing when there is none. A message
// (run/message.h) calls it before it is printed.
void restore_output_processing();

#endif
