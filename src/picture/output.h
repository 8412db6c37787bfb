// A dithered picture written to the output stream (run/streams.h): the
// BitGraph graphics stream that pbm2bitgraph writes for the same bitmap,
// through the same encoder, or a raw PBM image.
#ifndef PICTURE_OUTPUT_H
#define PICTURE_OUTPUT_H

#include "picture/options.h"

// The bitmap: width x height bytes, row by row, 1 for black and 0 for white.
struct bitmap_picture {
  int width;
  int height;
  const unsigned char *pixels;
};

// Writes the picture's stream: the lead-in when options has one, the
// graphics header with options' code, the rows, and the terminator; drains
// the output after it.
void write_stream(const bitmap_picture &picture, const picture_options &options);

// Writes the picture as a raw PBM image (P4) and drains the output after it.
void write_pbm(const bitmap_picture &picture);

#endif
