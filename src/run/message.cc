#include "run/message.h"

#include "run/platform.h"

#include <cstdio>
#include <cstdlib>

static void (*run_end)(int status, const char *err) = nullptr;

void set_run_end(void (*end)(int status, const char *err)) {
  run_end = end;
}

void end_run(int status, const char *err) {
  if (run_end != nullptr)
    run_end(status, err);
  if (err != nullptr)
    std::fputs(err, stderr);
  std::exit(status);
}

void exit_with_message_v(const char *format, std::va_list args) {
  char message[512];
  std::vsnprintf(message, sizeof message, format, args);
  // A terminal on standard output, often standard error's too, shows the
  // message with its usual settings.
  restore_output_processing();
  char line[sizeof message + 64];
  std::snprintf(line, sizeof line, "%s: %s\n", program_name, message);
  end_run(1, line);
}

void exit_with_message(const char *format, ...) {
  std::va_list args;
  va_start(args, format);
  exit_with_message_v(format, args);
}
