/*
 * Tests EOF first, then the printable range; a space falls outside it and becomes "byte 0x20".
 */
#include "run/describe_byte.h"

#include <cstdio>

void describe_byte(int byte, char *text, std::size_t size) {
  if (byte == EOF)
    std::snprintf(text, size, "the end of the input");
  else if (byte > 0x20 && byte < 0x7F)
    std::snprintf(text, size, "'%c'", byte);
  else
    std::snprintf(text, size, "byte 0x%02X", byte);
}
