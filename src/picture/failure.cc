#include "picture/failure.h"

#include "run/message.h"
#include "run/terminal.h"

#include <cstdio>
#include <cstring>
#include <vector>

// text with its control bytes escaped, whole: each takes four bytes at most.
static std::vector<char> escaped(const char *text) {
  std::vector<char> shown(4 * std::strlen(text) + 1);
  escape_controls(text, shown.data(), shown.size());
  return shown;
}

void report_picture_failure(const char *name, const std::string &problem) {
  restore_output_processing();
  std::fprintf(stderr, "%s: %s: %s\n", program_name, escaped(name).data(),
               escaped(problem.c_str()).data());
}
