// A decoded picture made ready to dither: made grey by its luminance in
// linear light, put on a white or black background where it is transparent
// and resampled (resample.h) to the size it is fitted to, a strip of rows at
// a time from the top down as it is decoded; then turned upright by its
// orientation tag. Never prints, never exits.
#ifndef PICTURE_RENDER_H
#define PICTURE_RENDER_H

#include "picture/fit.h"
#include "picture/grey.h"

#include <string>

#include <vips/vips.h>

// The size picture has once turned upright by its orientation tag.
picture_size upright_size(VipsImage *picture);

// A size for picture once upright (upright), as the picture is stored: its
// sides swapped when its orientation tag turns it by a quarter.
picture_size stored_size(VipsImage *picture, picture_size upright);

// Renders picture (a loaded image, whose pixels libvips decodes as they are
// needed here) at fitted, a size for it once upright, into grey: every pixel
// is decoded and computed before it returns. The samples of an 8-bit
// picture are white at maxval (255 but for a PGM or PPM of a smaller
// largest sample value), those of others at the full range of their type.
// On failure returns false with libvips's message in problem.
bool render_grey(VipsImage *picture, picture_size fitted, int maxval,
                 bool black_background, grey_picture *grey, std::string *problem);

// libvips's pending error message, its first line only, and clears it.
std::string take_vips_error();

#endif
