// Runs of the built img2bitgraph for its tests, and the bitmap of a stream
// as bitgraph2pbm decodes it.
#ifndef PICTURE_RUN_H
#define PICTURE_RUN_H

#include "run_program.h"

#include <string>
#include <vector>

// img2bitgraph run with args, input on its standard input.
program_run picture(const std::vector<std::string> &args, const std::string &input = "");

// A dithered picture, as bitgraph2pbm decodes a stream: 1 for black.
struct bitmap {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> pixels;
  int at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
  // The share of white pixels in [x0, x1) x [y0, y1).
  double white(int x0, int y0, int x1, int y1) const;
};

// The bitmap of stream, the first of its streams, through bitgraph2pbm
// --plain.
bitmap decode(const std::string &stream);

// The bitmap of one file's run, which must succeed.
bitmap convert(const std::string &path, std::vector<std::string> args = {});

// The luminance in linear light of an sRGB value.
double light_of(double srgb);

#endif
