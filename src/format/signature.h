// What an input is, told by its first bytes, so that each reader can name
// what it was given instead of its own format.
#ifndef FORMAT_SIGNATURE_H
#define FORMAT_SIGNATURE_H

#include <cstddef>

enum class file_format {
  none,
  png,
  jpeg,
  gif,
  bmp,
  tiff,
  webp,
  heif,
  avif,
  jpeg_xl,
  jpeg_2000,
  svg,
  pdf,
  pbm,
  pgm,
  ppm,
  pam,
  bitgraph
};

// The first bytes looked at: enough for every format above, an SVG's first
// element behind a prolog of a usual length (an XML declaration, a comment,
// a document type) among them. A fixed signature takes at most 14.
constexpr std::size_t signature_size = 1024;

// The format whose signature bytes[0, size) starts with, or none.
file_format recognize_signature(const unsigned char *bytes, std::size_t size);

// "a PNG image", "an SVG image", "a PDF document", "a BitGraph stream" and so
// on; "" for none.
const char *file_format_name(file_format format);

// Whether img2bitgraph reads pictures of the format (the loaders of
// src/picture/read.cc), so that both filters can point a picture there.
bool read_by_img2bitgraph(file_format format);

#endif
