// What img2bitgraph's command line says: the files, in order, and how each
// is fitted, dithered and written.
#ifndef PICTURE_OPTIONS_H
#define PICTURE_OPTIONS_H

#include "format/bitgraph.h"
#include "picture/dither.h"
#include "picture/fit.h"

#include <string_view>
#include <vector>

// The pixel count above which a picture is refused before it is decoded,
// unless --max-pixels says otherwise: 16384 x 16384.
constexpr long long default_max_pixels = 16384LL * 16384;

// The largest side --size takes.
constexpr int largest_screen_side = 8192;

struct picture_options {
  picture_size box = {768, 1024};
  bool enlarge = false;
  dither_method method = dither_method::floyd_steinberg;
  double gamma = 1; // the tone's gamma (picture/tone.h), when gamma_given
  bool gamma_given = false;
  bool black_background = false;
  int header_code = bitgraph::default_header_code;
  bool has_lead_in = false;
  int lead_in[2] = {0, 0};
  bool pbm = false;
  long long max_pixels = default_max_pixels;
  bool max_pixels_given = false; // --max-pixels on the command line
  // The file names as given; "-" is standard input, as is no name at all.
  std::vector<const char *> files;
};

// Reads the options and file names. An option that is unknown, lacks its
// value or has one it does not take ends the run with a message (fail,
// run/streams.h). "--" ends the options: every argument after it is a file.
// --help and --version are answered before (run/arguments.h).
picture_options read_picture_options(int argc, char *argv[]);

// The option that argument, which is no option, is taken to mean, for its
// message: "--dither" for "--method" (a synonym), "--dihter" or "--dithering"
// (close to it), or "" for none. Only the name before an '=' counts.
std::string_view meant_option(std::string_view argument);

#endif
