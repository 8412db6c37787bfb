#include "run/message.h"

#include "run/platform.h"

#include <cstdio>
#include <cstdlib>

void exit_with_message_v(const char *format, std::va_list args) {
  char message[512];
  std::vsnprintf(message, sizeof message, format, args);
  // A terminal on standard output, often standard error's too, shows the
  // message with its usual settings.
  restore_output_processing();
  std::fprintf(stderr, "%s: %s\n", program_name, message);
  std::exit(1);
}

void exit_with_message(const char *format, ...) {
  std::va_list args;
  va_start(args, format);
  exit_with_message_v(format, args);
}
