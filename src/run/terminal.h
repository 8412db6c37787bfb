// Whether standard input or output is a terminal: binary output does not
// belong on one, and an image or a stream would only come from one as typed;
// a stream written to one must reach it byte for byte.
#ifndef RUN_TERMINAL_H
#define RUN_TERMINAL_H

#include <cstdio>

// True when standard output is a terminal.
bool output_is_terminal();

// True when the input (standard input, for the programs) is a terminal.
bool input_is_terminal(std::FILE *input);

// When the input is a terminal, ends the run at once, with status 1 and
// one line on how to give the input instead of waiting for it (one line,
// broken here):
//   program: the WHAT is read from standard input, which is a terminal
//   here: program < NAME
// NAME is name, the argument the user likely meant as the input's file, when
// it is a shell word (see run/shell_word.h), and placeholder otherwise or
// when name is null. A name that starts with '-' was likely meant as an
// option: the line then shows placeholder and names --help. Returns when
// the input is no terminal.
void refuse_terminal_input(std::FILE *input, const char *what, const char *name,
                           const char *placeholder);

// When standard output is a terminal, turns its output processing off for
// the rest of the run, so that the terminal gets the bytes as they are
// written (no line feed sent as CR LF), and puts its settings back however
// the run ends: see hold_output_unprocessed in run/platform.h. A message
// (run/message.h) puts them back before it is printed.
void pass_output_unprocessed();

#endif
