// What the converter's command line says: the header code and, optionally,
// the two values of the lead-in sequence. Arguments are not validated: each
// is its leading number (see run/arguments.h).
#ifndef PROGRAMS_COMMAND_LINE_H
#define PROGRAMS_COMMAND_LINE_H

struct command_line {
  int header_code;
  bool has_lead_in;
  int lead_in[2];
};

// By the count (program name included) alone:
//   1 or less  code 3
//   2          code argv[1]
//   3          code 3,       lead-in argv[1] argv[2]
//   4          code argv[1], lead-in argv[2] argv[3]
//   5 or more  code 3, and no argument is used
command_line read_command_line(int argc, char *const argv[]);

#endif
