#include "run/terminal.h"

#include "run/platform.h"

bool output_is_terminal() {
  return is_terminal(1);
}
