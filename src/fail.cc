/*
 * Sends pending output, then reports a fatal error and exits; also words bytes for messages.
 */
#include "fail.h"

#include "out_stream.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

void fail(const char *format, ...) {
  out_flush_quietly();
  // A longer message is cut to 511 characters.
  char message[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  std::fprintf(stderr, "%s: %s\n", program_name, message);
  std::exit(1);
}

void describe_byte(int byte, char *text, std::size_t size) {
  // EOF is negative and would otherwise print as hex; a space gives "byte 0x20".
  if (byte == EOF)
    std::snprintf(text, size, "the end of the input");
  else if (byte > 0x20 && byte < 0x7F)
    std::snprintf(text, size, "'%c'", byte);
  else
    std::snprintf(text, size, "byte 0x%02X", byte);
}
