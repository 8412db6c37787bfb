// Resampling one band of light to another size, the rows taken one at a
// time as they are decoded: along each direction, a box average by the
// whole factor that leaves at least twice the size wanted, then Lanczos-3
// (sinc(x) sinc(x / 3) for |x| < 3, widened by the scale when shrinking).
// Edges repeat the outermost pixel. Never prints, never exits.
#ifndef PICTURE_RESAMPLE_H
#define PICTURE_RESAMPLE_H

#include <vector>

// The weights along one direction.
struct resample_axis {
  int box = 1;                // pixels averaged into one before the filter
  int boxed = 0;              // pixels once averaged: the last box may hold fewer
  int taps = 0;               // weights per output pixel
  std::vector<int> first;     // per output pixel: its first boxed pixel
  std::vector<float> weights; // per output pixel: taps weights, summing to 1
};

struct resampler {
  int in_width = 0;
  int out_width = 0;
  int in_height = 0;
  resample_axis across;
  resample_axis down;
  std::vector<float> sum;    // rows summed in boxes across, and down
  int summed = 0;            // rows in sum
  int taken = 0;             // rows taken
  std::vector<float> window; // the last down.taps boxed rows, row j at j % taps
  int boxed_rows = 0;        // boxed rows made
  int written = 0;           // output rows written
  std::vector<float> *out = nullptr;
};

// Readies r for rows of in_width (at least 1), in_height of them, to become
// out_width x out_height in *out, row by row. Each output row is written as
// soon as the rows it needs are taken, so that only a few are kept: *out is
// whole once the last row is taken.
void resample_start(resampler *r, int in_width, int in_height, int out_width,
                    int out_height, std::vector<float> *out);

// Takes the next row, in_width values.
void resample_row(resampler *r, const float *row);

#endif
