#include "programs/command_line.h"

#include "bitgraph/format.h"

#include <cstdint>

int leading_number(const char *text) {
  const char *p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
    ++p;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+')
    ++p;
  constexpr std::int64_t limit = std::int64_t{1} << 31; // |INT_MIN|
  std::int64_t magnitude = 0;
  for (; *p >= '0' && *p <= '9'; ++p)
    if (magnitude < limit)
      magnitude = magnitude * 10 + (*p - '0');
  if (negative)
    return static_cast<int>(magnitude >= limit ? -limit : -magnitude);
  return static_cast<int>(magnitude >= limit ? limit - 1 : magnitude);
}

command_line read_command_line(int argc, char *const argv[]) {
  command_line line{bitgraph::default_header_code, false, {0, 0}};
  if (argc == 2 || argc == 4)
    line.header_code = leading_number(argv[1]);
  if (argc == 3 || argc == 4) {
    line.has_lead_in = true;
    line.lead_in[0] = leading_number(argv[argc - 2]);
    line.lead_in[1] = leading_number(argv[argc - 1]);
  }
  return line;
}
