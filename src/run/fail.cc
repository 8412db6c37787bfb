#include "run/fail.h"

#include "run/message.h"
#include "run/out_stream.h"

#include <cstdarg>

static const char *closing_bytes = nullptr;
static std::size_t closing_size = 0;

void fail_closes_output_with(const char *bytes, std::size_t size) {
  closing_bytes = bytes;
  closing_size = size;
}

void fail(const char *format, ...) {
  if (closing_size > 0) {
    // Below out_limit the bytes fit without a drain, whose failure would end
    // the run with a message of its own.
    if (out_pos >= out_limit)
      out_flush_quietly();
    out_write(closing_bytes, closing_size);
  }
  out_flush_quietly();
  std::va_list args;
  va_start(args, format);
  exit_with_message_v(format, args);
}
