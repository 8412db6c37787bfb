// Measures of a dithered bitmap's texture that SSIM does not see: dots of
// the local minority colour that touch side by side more often than one
// above the other (horizontal dashes), or that gather at some columns of
// the stream's 16-pixel word grid (vertical stripes); and the share of
// white in a part of the bitmap, for the empty band that error diffusion
// leaves where a dark area starts.
//
// A minority dot is a pixel whose colour covers less than half of the
// 17 x 17 box centred on it (the box cut at the bitmap's edges): a white
// dot in a dark area, a black dot in a light one.
#ifndef BENCH_BITMAP_TEXTURE_H
#define BENCH_BITMAP_TEXTURE_H

#include <vector>

// A bitmap, row by row, one byte a pixel: 1 white, 0 black.
struct bitmap {
  int width;
  int height;
  std::vector<unsigned char> white;
};

// The bitmap of width x height bytes, each white where it is not 0.
bitmap bitmap_of(int width, int height, const unsigned char *bytes);

// The half-width of the box in which a dot's colour is counted.
constexpr int minority_radius = 8;

// 1 where the pixel is a minority dot, 0 elsewhere, row by row.
std::vector<unsigned char> minority_dots(const bitmap &b);

// The pairs of minority dots of one colour that touch: side by side (a
// dot and its right-hand neighbour) and one above the other (a dot and the
// one below it); and the minority dots counted.
struct touching_pairs {
  long side_by_side;
  long one_above;
  long dots;
};

touching_pairs touching(const bitmap &b);

// The dash index: side_by_side / one_above; above 1 when the minority dots
// run in horizontal dashes, below 1 when in vertical ones, 1 when neither
// kind of pair is there, infinite when only side-by-side pairs are.
double dash_index(const touching_pairs &pairs);

// count (one kind of pair, or both) per minority dot; 0 when there are no
// minority dots.
double per_dot(const touching_pairs &pairs, long count);

// The column-stripe index: for each phase of x mod 16, the minority dots
// at that phase per pixel at that phase; the largest of the 16 over their
// mean. 1 when the dots are spread evenly over the word grid, 16 when all
// are at one phase; 1 when there are no minority dots.
double stripe_index(const bitmap &b);

// The share of white among the pixels of the rectangle at (x, y), width x
// height, cut at the bitmap's edges; 0 for an empty rectangle.
double white_share(const bitmap &b, int x, int y, int width, int height);

#endif
