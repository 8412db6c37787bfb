#include "picture/fit.h"

#include <algorithm>
#include <cmath>

// A side scaled and rounded, at least 1 and at most limit.
static int scaled(int side, double scale, int limit) {
  double value = std::floor(side * scale + 0.5);
  if (value < 1)
    return 1;
  return value > limit ? limit : static_cast<int>(value);
}

picture_size fit_within(picture_size picture, picture_size box, bool enlarge) {
  double scale_x = static_cast<double>(box.width) / picture.width;
  double scale_y = static_cast<double>(box.height) / picture.height;
  double scale = scale_x < scale_y ? scale_x : scale_y;
  if (scale >= 1 && !enlarge)
    return picture;
  // The side that sets the scale gets the box's side exactly.
  if (scale_x <= scale_y)
    return {box.width, scaled(picture.height, scale, box.height)};
  return {scaled(picture.width, scale, box.width), box.height};
}

int webp_shrink(picture_size picture, picture_size fitted) {
  int across = picture.width / (2 * fitted.width);
  int down = picture.height / (2 * fitted.height);
  return std::max(1, std::min(across, down));
}
