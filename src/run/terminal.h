// Standard input and output on a terminal, on each system: binary output does
// not belong on one, an image or a stream would only come from one as typed,
// and a stream written to one must reach it byte for byte.
#ifndef RUN_TERMINAL_H
#define RUN_TERMINAL_H

#include <cstdio>

// True when standard output is a terminal (on Windows, a console).
bool output_is_terminal();

// True when the input (standard input, for the programs) is a terminal; a
// stream in memory is not.
bool input_is_terminal(std::FILE *input);

// When fd, the output's descriptor, is a terminal, turns off its output
// processing (OPOST, which sends a line feed as CR LF) for the rest of the
// run, so that it gets the bytes as they are written, and sees that its settings are put
// back exactly as they were however the run ends: at exit (after the output
// has drained), in restore_output_processing(), and on SIGINT, SIGQUIT,
// SIGTERM or SIGHUP, which then end the process with their default action.
// SIGTSTP puts them back for the stop; SIGCONT turns processing off again,
// on the settings the terminal has then. A signal ignored at the start stays
// ignored. Nothing else is changed: not the speed, the flow control or the
// input settings. Does nothing when output processing is already off.
//
// On Windows it does nothing: a console draws what it is given rather than
// passing it down a line, and no CR is added to the bytes that reach it
// (standard output is in byte mode, see set_binary_mode in run/streams.h).
void pass_output_unprocessed(int fd);

// Puts the terminal's settings back, after the pending output has drained,
// and ends the hold; does nothing when there is none. A message
// (run/message.h) calls it before it is printed.
void restore_output_processing();

#endif
