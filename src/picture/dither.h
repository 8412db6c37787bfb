// Dithering a grey picture in linear light to black and white pixels. Never
// prints, never exits.
#ifndef PICTURE_DITHER_H
#define PICTURE_DITHER_H

#include <cstddef>

enum class dither_method { floyd_steinberg, atkinson, ordered, threshold };

// The method named name ("floyd-steinberg", "atkinson", "ordered",
// "threshold"); false when there is none of that name.
bool dither_method_named(const char *name, dither_method *method);

// light holds width x height luminances in linear light, row by row, 0 black
// and 1 white; any other value counts as the nearer of the two (NaN as
// black). Writes one byte per pixel to bitmap, 1 for black and 0 for white:
//   floyd_steinberg  error diffusion, serpentine (each row in the other
//                    direction from the one before): a flat area's share of
//                    white pixels is its luminance;
//   atkinson         error diffusion passing on three quarters of the error,
//                    left to right: more contrast, lighter highlights and
//                    darker shadows;
//   ordered          a 16 x 16 threshold matrix: each pixel depends on its
//                    light and its place alone, so a picture that changes
//                    from one frame to the next keeps its dots where it
//                    does not change; the share of white is the luminance in
//                    steps of 1/256;
//   threshold        white where the luminance is at least one half.
void dither(dither_method method, const float *light, int width, int height,
            unsigned char *bitmap);

#endif
