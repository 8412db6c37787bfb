#include "run/terminal.h"

#include "run/fail.h"
#include "run/platform.h"
#include "run/shell_word.h"

bool output_is_terminal() {
  return is_terminal(1);
}

bool input_is_terminal(std::FILE *input) {
  return stream_is_terminal(input);
}

void refuse_terminal_input(std::FILE *input, const char *what, const char *name,
                           const char *placeholder) {
  if (!input_is_terminal(input))
    return;
  char hint[256];
  redirect_hint(name, placeholder, hint, sizeof hint);
  fail("the %s is read from standard input, which is a terminal here%s", what, hint);
}

void pass_output_unprocessed() {
  if (output_is_terminal())
    hold_output_unprocessed(1);
}
