// Whether the output goes to a terminal, where binary output does not belong.
#ifndef RUN_TERMINAL_H
#define RUN_TERMINAL_H

// True when standard output is a terminal.
bool output_is_terminal();

#endif
