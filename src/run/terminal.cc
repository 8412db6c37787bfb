#include "run/terminal.h"

#include "run/fail.h"
#include "run/message.h"
#include "run/platform.h"
#include "run/shell_word.h"

bool output_is_terminal() {
  return is_terminal(1);
}

bool input_is_terminal() {
  return is_terminal(0);
}

void refuse_terminal_input(const char *what, const char *name, const char *placeholder) {
  if (!input_is_terminal())
    return;
  if (name != nullptr && name[0] == '-')
    fail("the %s is read from standard input, which is a terminal here (%s < %s), and %s "
         "--help shows the usage",
         what, program_name, placeholder, program_name);
  fail("the %s is read from standard input, which is a terminal here: %s < %s", what,
       program_name, name != nullptr && is_shell_word(name) ? name : placeholder);
}
