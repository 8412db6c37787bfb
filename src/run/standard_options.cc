/*
 * Answers --help and --version from the argument list, then ends the run.
 */
#include "run/standard_options.h"

#include "run/message.h"
#include "run/out_stream.h"
#include "run/version.h"

#include <cstring>

void answer_help_or_version(int argc, char *const argv[]) {
  for (int i = 1; i < argc; ++i) {
    bool help = std::strcmp(argv[i], "--help") == 0;
    if (help || std::strcmp(argv[i], "--version") == 0) {
      if (help)
        out_write(usage_text, std::strlen(usage_text));
      else
        out_printf("%s %s\n", program_name, project_version);
      // std::exit flushes stdio's buffers, not out_buffer, so the text must be drained before
      // end_run.
      out_finish();
      end_run(0, nullptr);
    }
  }
}
