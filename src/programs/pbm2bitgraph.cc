// pbm2bitgraph: one PBM image on standard input, the BitGraph graphics stream
// that draws it on standard output. The run is here, on the image's stream;
// main (pbm2bitgraph_main.cc) hands it standard input, and the tests and
// fuzzers their bytes.
#include "programs/pbm2bitgraph.h"

#include "bitgraph/encode.h"
#include "format/bitgraph.h"
#include "pbm/pbm.h"
#include "run/arguments.h"
#include "run/streams.h"
#include "run/terminal.h"

#include <cstdio>

extern const char program_name[] = "pbm2bitgraph";

extern const char usage_text[] =
    "Usage: pbm2bitgraph [CODE] [A B] < image.pbm > image.bg\n"
    "       pbm2bitgraph CODE A B < image.pbm > image.bg\n"
    "\n"
    "Converts one PBM image (plain P1 or raw P4) on standard input into the\n"
    "escape sequences that draw it on a BitGraph terminal, on standard output.\n"
    "\n"
    "  CODE   the header code of the graphics sequence (default 3)\n"
    "  A B    write the lead-in sequence ESC : A ; B m before the graphics\n"
    "  no argument, one (CODE), two (A B) or three (CODE A B) are used;\n"
    "  with four or more, none is.\n"
    "\n"
    "  --help     show this text\n"
    "  --version  show the version\n"
    "\n"
    "Example: pbm2bitgraph 7 < scan.pbm > scan.bg\n";

void run_pbm2bitgraph(int argc, char *argv[], std::FILE *image) {
  pbm_init(&argc, argv);
  // An image from a terminal would only come as typed: refused at once,
  // before anything is written, rather than waited for.
  refuse_terminal_input(image, "image", first_without_leading_number(argc, argv),
                        "image.pbm");
  // A terminal on standard output gets the stream byte for byte.
  pass_output_unprocessed(out_descriptor());

  // By the count alone, the program's name included: 2 gives the header
  // code, 3 the lead-in, 4 both; any other count uses no argument. Each is
  // its leading number (run/arguments.h), not checked.
  int header_code = bitgraph::default_header_code;
  if (argc == 2 || argc == 4)
    header_code = leading_number(argv[1]);
  if (argc == 3 || argc == 4)
    put_lead_in(leading_number(argv[argc - 2]), leading_number(argv[argc - 1]));

  int cols = 0;
  int rows = 0;
  int format = 0;
  pbm_readpbminit(image, &cols, &rows, &format);
  put_graphics_header(header_code, cols, rows);
  // From here on the output is inside the graphics string: a failure closes
  // it before its message, which a terminal would otherwise take, and all
  // that follows, for pixel data.
  out_open_string(terminator_bytes, terminator_size);

  // Rows of a zero-width image hold no pixel to read or encode: however many
  // the header counts, the terminator follows the header at once.
  unsigned char *row = pm_allocrow(cols, 1);
  int column = 0; // data characters on the current line
  for (int r = 0; cols > 0 && r < rows; ++r) {
    pbm_readpbmrow(image, row, cols, format);
    column = put_row(row, cols, column);
  }

  out_close_string();
}
