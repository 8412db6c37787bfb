#include "fail.h"

#include "out_stream.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

void fail(const char *format, ...) {
  out_flush_quietly();
  char message[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  std::fprintf(stderr, "%s: %s\n", program_name, message);
  std::exit(1);
}
