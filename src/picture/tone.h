// The tone a grey picture is dithered in: its luminance in linear light
// raised to the power 1 / gamma. Gamma 1 keeps the light as it is, so that
// a flat area's share of white dots is its luminance; that is true to the
// light, but the eye judges lightness, not light, and sees a thin scatter
// of white dots on black as darker than the picture it stands for. A
// larger gamma lifts the shadows. Never prints, never exits.
#ifndef PICTURE_TONE_H
#define PICTURE_TONE_H

#include "picture/grey.h"

// The gamma that shows grey as its picture looks: 1.5, which brings out the
// shadows of most photos, down to 1 for a picture that is mostly black,
// such as a night sky, whose black a larger gamma would fill with dots.
double chosen_gamma(const grey_picture &grey);

// Raises each luminance of grey, taken within [0, 1], to the power 1 /
// gamma (gamma > 0); gamma 1 leaves grey as it is.
void apply_gamma(grey_picture *grey, double gamma);

#endif
