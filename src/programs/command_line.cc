/*
 * Fills in defaults, then overwrites them by argument count alone, so unused counts keep them.
 */
#include "programs/command_line.h"

#include "format/bitgraph.h"
#include "run/arguments.h"

command_line read_command_line(int argc, char *const argv[]) {
  command_line line{bitgraph::default_header_code, false, {0, 0}};
  if (argc == 2 || argc == 4)
    line.header_code = leading_number(argv[1]);
  if (argc == 3 || argc == 4) {
    line.has_lead_in = true;
    // Counting from the end skips the header code when argc is 4, giving argv[2] and argv[3].
    line.lead_in[0] = leading_number(argv[argc - 2]);
    line.lead_in[1] = leading_number(argv[argc - 1]);
  }
  return line;
}
