#include "picture/failure.h"

#include "run/message.h"
#include "run/terminal.h"

#include <cstdio>

void report_picture_failure(const char *name, const std::string &problem) {
  char shown_name[256];
  char shown_problem[512];
  escape_controls(name, shown_name, sizeof shown_name);
  escape_controls(problem.c_str(), shown_problem, sizeof shown_problem);
  restore_output_processing();
  std::fprintf(stderr, "%s: %s: %s\n", program_name, shown_name, shown_problem);
}
