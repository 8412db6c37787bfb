// Whether a picture's embedded colour profile (ICC) is sRGB's, by what it
// holds and not by its name, so that its pixels may be read as sRGB without
// it. Never prints, never exits.
#ifndef PICTURE_PROFILE_H
#define PICTURE_PROFILE_H

#include <cstddef>

// True when the profile of size bytes is an RGB matrix-and-curves profile
// whose colourants are sRGB's primaries, adapted to D50, within 0.002, and
// whose three curves are sRGB's transfer function within 0.002 of linear
// light at each of the 256 values of a byte; with no lookup table that a
// colour engine would take instead. Its description and its white point
// are not read: a profile read for the relative colorimetric intent, as
// the renderer reads it, maps its white to the connection space's own.
bool srgb_profile(const unsigned char *bytes, std::size_t size);

#endif
