#include "picture/pnm_header.h"

#include <algorithm>

#include <vips/vips.h>

namespace {

bool is_space(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

std::string pnm_header_fault(const unsigned char *bytes, std::size_t size, bool whole,
                             pnm_header *header) {
  // Width and height; then, but for PBM (P1, P4), the largest sample value.
  const bool bitmap = size >= 2 && (bytes[1] == '1' || bytes[1] == '4');
  const char *names[] = {"width", "height", "largest sample value"};
  const long long highest[] = {VIPS_MAX_COORD, VIPS_MAX_COORD, 65535};
  long long values[] = {0, 0, 1};
  const int fields = bitmap ? 2 : 3;
  if (size > 2 && !is_space(bytes[2]))
    return "no white space after its P" + std::string(1, static_cast<char>(bytes[1]));
  std::size_t at = 2;
  for (int field = 0; field < fields; ++field) {
    // White space and comments, each to the end of its line.
    while (at < size && (is_space(bytes[at]) || bytes[at] == '#')) {
      if (bytes[at] == '#')
        while (at < size && bytes[at] != '\n')
          ++at;
      else
        ++at;
    }
    // Every digit is read; the value stops one above the highest.
    long long value = 0;
    std::size_t start = at;
    for (; at < size && bytes[at] >= '0' && bytes[at] <= '9'; ++at)
      value = std::min(value * 10 + (bytes[at] - '0'), highest[field] + 1);
    if (at == size)
      return whole ? "cut short"
                   : "a header longer than " + std::to_string(size) + " bytes";
    std::string name = names[field];
    // White space ends each number: libvips's loader does not read a
    // comment that follows one at once as the same header.
    if (at == start || !is_space(bytes[at]))
      return "its " + name + " is not a number";
    if (value < 1 || value > highest[field])
      return "its " + name + " is " +
             (value < 1 ? "0" : "more than " + std::to_string(highest[field]));
    values[field] = value;
  }
  const bool raw = bytes[1] >= '4';
  *header = {static_cast<char>(bytes[1]), static_cast<int>(values[0]),
             static_cast<int>(values[1]), static_cast<int>(values[2]), raw ? at + 1 : at};
  return "";
}
