// bitgraph2pbm: BitGraph graphics streams on standard input, the image each
// draws as PBM on standard output.
#include "bitgraph/decode.h"
#include "format/signature.h"
#include "programs/decode_output.h"
#include "run/arguments.h"
#include "run/message.h"
#include "run/streams.h"
#include "run/terminal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern const char program_name[] = "bitgraph2pbm";

extern const char usage_text[] =
    "Usage: bitgraph2pbm [--plain | --info] < image.bg > image.pbm\n"
    "\n"
    "Reads a BitGraph graphics stream, as pbm2bitgraph writes it, on standard\n"
    "input and writes the image it draws on standard output as raw PBM (P4).\n"
    "Several streams one after another give one image each.\n"
    "\n"
    "  --plain    write plain PBM (P1) instead (raw PBM is not written to a\n"
    "             terminal)\n"
    "  --info     write one line about each stream instead of the image\n"
    "  --help     show this text\n"
    "  --version  show the version\n"
    "\n"
    "Example: bitgraph2pbm < scan.bg | convert pbm:- scan.png\n";

// Large, so not on the stack; at file scope, where its initialization needs
// no guard from the C++ runtime library.
static bg_reader reader;

int main(int argc, char *argv[]) {
  set_binary_mode();
  bool plain = false;
  bool info = false;
  answer_help_or_version(argc, argv);
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--plain") == 0)
      plain = true;
    else if (std::strcmp(argv[i], "--info") == 0)
      info = true;
    else {
      char shown[256];
      escape_controls(argv[i], shown, sizeof shown);
      if (argv[i][0] == '-')
        fail("unknown argument '%s' (see --help)", shown);
      // Most likely the stream's file name: the command the message shows
      // holds it where a shell takes it as it is.
      char hint[256];
      redirect_hint(argv[i], "image.bg", hint, sizeof hint);
      fail("unknown argument '%s': the stream is read from standard input%s", shown,
           hint);
    }
  }
  if (plain && info)
    fail("--plain and --info cannot be used together (see --help)");
  // Raw PBM is binary, which a terminal would take for control sequences.
  if (!plain && !info && output_is_terminal())
    fail("will not write a raw PBM image to a terminal: redirect the output "
         "(bitgraph2pbm < image.bg > image.pbm) or use --plain");
  // Input from a terminal would only come as typed: refused at once rather
  // than waited for. Checked last, as the hints above (an argument taken for
  // a file name, raw output to a terminal) already show the input redirected.
  refuse_terminal_input(stdin, "stream", nullptr, "image.bg");

  bg_open(&reader, stdin);
  bg_failure failure;
  decode_output output =
      info ? decode_output::info : (plain ? decode_output::plain : decode_output::raw);
  if (!decode_streams(&reader, output, &failure)) {
    char text[256];
    bg_describe(failure, text, sizeof text);
    // An image given instead of a stream: what to run instead. A PBM image
    // goes to pbm2bitgraph, another picture that img2bitgraph reads there.
    const char *advice = "";
    if (failure.error == bg_error::image_input)
      advice = failure.format == file_format::pbm ? ": pbm2bitgraph converts it"
               : read_by_img2bitgraph(failure.format)
                   ? ": img2bitgraph converts it into one (or turn it into PBM, then "
                     "pbm2bitgraph converts it)"
                   : ": turn it into PBM, then pbm2bitgraph converts it";
    fail("%s%s", text, advice);
  }
  out_drain();
  std::exit(0);
}
