#include "run/terminal.h"

#include <unistd.h>

bool output_is_terminal() {
  return isatty(STDOUT_FILENO) != 0;
}
