// img2bitgraph: picture files (JPEG, PNG, GIF, WebP, TIFF, HEIF, AVIF, PBM,
// PGM, PPM, read through libvips) to the BitGraph graphics stream, one after
// the other: each turned upright, fitted to the screen, made grey and
// dithered, then written as pbm2bitgraph writes that bitmap.
#include "picture/dither.h"
#include "picture/failure.h"
#include "picture/options.h"
#include "picture/output.h"
#include "picture/read.h"
#include "picture/tone.h"
#include "run/arguments.h"
#include "run/message.h"
#include "run/streams.h"
#include "run/terminal.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern const char program_name[] = "img2bitgraph";

extern const char usage_text[] =
    "Usage: img2bitgraph [OPTION]... [FILE]... > pictures.bg\n"
    "\n"
    "Converts each picture (JPEG, PNG, GIF, WebP, TIFF, HEIF, AVIF, PBM, PGM or\n"
    "PPM, read through libvips) into the escape sequences that draw it on a\n"
    "BitGraph terminal, one stream per file, in order. With no FILE, or -, reads\n"
    "standard input. Each picture is turned upright by its orientation tag,\n"
    "put on white where it is transparent, fitted within the screen, made grey\n"
    "and dithered to black and white.\n"
    "\n"
    "  --size WxH          the screen, in pixels (default 768x1024)\n"
    "  --enlarge           enlarge a smaller picture to fit (default: keep its size)\n"
    "  --dither METHOD     floyd-steinberg (default), atkinson, ordered, threshold\n"
    "  --gamma G           the tone: the luminance in linear light raised to 1/G;\n"
    "                      1 is true to the light, larger lifts the shadows\n"
    "                      (default auto: 1.5, down to 1 for a mostly black one)\n"
    "  --background black  put transparent areas on black instead\n"
    "  --code N            the header code of the graphics sequence (default 3)\n"
    "  --lead-in A,B       write the lead-in sequence ESC : A ; B m before each\n"
    "  --pbm               write each dithered picture as a raw PBM image instead\n"
    "  --max-pixels N      refuse a picture of more pixels, before decoding it\n"
    "                      (default 268435456, 16384 x 16384)\n"
    "  --help              show this text\n"
    "  --version           show the version\n"
    "\n"
    "A picture that fails is named with what was wrong, and the others are\n"
    "converted all the same; the exit status is then 1.\n"
    "\n"
    "Example: img2bitgraph --size 384x512 *.jpg > all.bg\n";

int main(int argc, char *argv[]) {
  set_binary_mode();
  answer_help_or_version(argc, argv);
  picture_options options = read_picture_options(argc, argv);
  // A picture from a terminal would only come as typed: refused at once,
  // before anything is read or written, rather than waited for, whether the
  // terminal is standard input or a file named (/dev/tty, say).
  for (const char *file : options.files)
    if (std::strcmp(file, "-") == 0)
      refuse_terminal_input(stdin, "picture", nullptr, "photo.jpg");
    else
      refuse_terminal_file(file, "picture", "photo.jpg");
  // Raw PBM is binary, which a terminal would take for control sequences.
  if (options.pbm && output_is_terminal())
    fail("will not write a raw PBM image to a terminal: redirect the output "
         "(img2bitgraph --pbm photo.jpg > photo.pbm), or leave out --pbm for the "
         "stream");

  std::string problem;
  if (!start_picture_reading(argv[0], &problem))
    fail("libvips did not start: %s", problem.c_str());

  bool any_failed = false;
  std::vector<unsigned char> bitmap;
  for (const char *file : options.files) {
    bool from_input = std::strcmp(file, "-") == 0;
    grey_picture grey;
    // The whole picture is decoded and dithered before the first byte of its
    // stream: a picture that fails writes none.
    if (!read_picture(from_input ? nullptr : file, options, &grey, &problem)) {
      report_picture_failure(from_input ? "standard input" : file, problem);
      any_failed = true;
      continue;
    }
    apply_gamma(&grey, options.gamma_given ? options.gamma : chosen_gamma(grey));
    bitmap.resize(grey.light.size());
    dither(options.method, grey.light.data(), grey.width, grey.height, bitmap.data());
    bitmap_picture picture = {grey.width, grey.height, bitmap.data()};
    if (options.pbm) {
      write_pbm(picture);
    } else {
      // A terminal on standard output gets the stream byte for byte.
      pass_output_unprocessed(out_descriptor());
      write_stream(picture, options);
    }
  }
  end_picture_reading();
  std::exit(any_failed ? 1 : 0);
}
