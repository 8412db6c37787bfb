/*
 * Reads a decimal number at the start of an argument; one helper skips white space and at most one
 * sign, so the value and the test for digits agree on where a number begins.
 */
#include "run/leading_number.h"

#include <cstdint>

// The first byte after the white space and the sign.
static const char *skip_to_digits(const char *text, bool *negative) {
  while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
    ++text;
  *negative = *text == '-';
  if (*text == '-' || *text == '+')
    ++text;
  return text;
}

int leading_number(const char *text) {
  bool negative = false;
  const char *p = skip_to_digits(text, &negative);
  constexpr std::int64_t limit = std::int64_t{1} << 31; // |INT_MIN|
  std::int64_t magnitude = 0;
  // Growth stops once magnitude reaches limit, so it stays below 2^31 * 10 and cannot overflow 64
  // bits: "99999999999" stops at 9999999999 and returns 2147483647.
  for (; *p >= '0' && *p <= '9'; ++p)
    if (magnitude < limit)
      magnitude = magnitude * 10 + (*p - '0');
  if (negative)
    return static_cast<int>(magnitude >= limit ? -limit : -magnitude);
  return static_cast<int>(magnitude >= limit ? limit - 1 : magnitude);
}

bool has_leading_number(const char *text) {
  bool negative = false;
  const char *p = skip_to_digits(text, &negative);
  return *p >= '0' && *p <= '9';
}

const char *first_without_leading_number(int argc, char *const argv[]) {
  for (int i = 1; i < argc; ++i)
    if (!has_leading_number(argv[i]))
      return argv[i];
  return nullptr;
}
