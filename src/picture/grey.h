// A picture made grey and fitted to the screen, ready to dither.
#ifndef PICTURE_GREY_H
#define PICTURE_GREY_H

#include <vector>

// Luminance in linear light, 0 black and 1 white, row by row; the
// resampling may leave a value a little outside that range.
struct grey_picture {
  int width = 0;
  int height = 0;
  std::vector<float> light;
};

#endif
