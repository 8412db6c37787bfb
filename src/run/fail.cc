#include "run/fail.h"

#include "run/message.h"
#include "run/out_stream.h"

#include <cstdarg>

void fail(const char *format, ...) {
  out_flush_quietly();
  std::va_list args;
  va_start(args, format);
  exit_with_message_v(format, args);
}
