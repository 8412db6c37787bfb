/*
 * Turns rows of luminance into one black or white byte per pixel, by the method that dither picks.
 * Two methods walk the rows from the top, carrying each pixel's rounding error to neighbours not
 * yet decided, in row buffers that are reused as the walk goes down. The other two decide each
 * pixel from its own light, against a level that is fixed or depends on its place.
 */
#include "picture/dither.h"

#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr struct {
  const char *name;
  dither_method method;
} method_names[] = {{"floyd-steinberg", dither_method::floyd_steinberg},
                    {"atkinson", dither_method::atkinson},
                    {"ordered", dither_method::ordered},
                    {"threshold", dither_method::threshold}};

// The luminance within [0, 1]; NaN is 0.
inline float clamped(float v) {
  return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
}

constexpr unsigned char black = 1;
constexpr unsigned char white = 0;

// Each row's errors are kept with two columns of margin on each side, so
// that a neighbour's share needs no test for the picture's edge.
constexpr int margin = 2;

void floyd_steinberg(const float *light, int width, int height, unsigned char *bitmap) {
  std::size_t span = static_cast<std::size_t>(width) + 2 * margin;
  // Two rows are enough, as errors reach no further than the row below. Shares that land in the
  // margins are dropped, so some error is lost at the picture's sides.
  std::vector<float> errors(2 * span, 0.0f);
  float *here = errors.data() + margin;
  float *next = here + span;
  for (int y = 0; y < height; ++y) {
    const float *in = light + static_cast<std::size_t>(y) * width;
    unsigned char *out = bitmap + static_cast<std::size_t>(y) * width;
    // Left to right on even rows, right to left on odd ones.
    int step = y % 2 == 0 ? 1 : -1;
    int x = y % 2 == 0 ? 0 : width - 1;
    for (int i = 0; i < width; ++i, x += step) {
      // Only the light is clamped; the sum with the carried error may leave 0 to 1, and the excess
      // is passed on too.
      float value = clamped(in[x]) + here[x];
      float error;
      if (value >= 0.5f) {
        out[x] = white;
        error = value - 1.0f;
      } else {
        out[x] = black;
        error = value;
      }
      // The shares add up to 16/16. They follow step, so that 7/16 goes to the pixel decided next
      // in either direction. A value of 0.6 turns white with error -0.4, and that pixel gets
      // -0.175.
      here[x + step] += error * (7.0f / 16);
      next[x - step] += error * (3.0f / 16);
      next[x] += error * (5.0f / 16);
      next[x + step] += error * (1.0f / 16);
    }
    std::swap(here, next);
    // After the swap, next is the finished row with its old errors; it is cleared, margins
    // included, before the row below adds to it.
    std::memset(next - margin, 0, span * sizeof(float));
  }
}

void atkinson(const float *light, int width, int height, unsigned char *bitmap) {
  std::size_t span = static_cast<std::size_t>(width) + 2 * margin;
  // Three rows, because a share also goes two rows down.
  std::vector<float> errors(3 * span, 0.0f);
  float *rows[3] = {errors.data() + margin, errors.data() + margin + span,
                    errors.data() + margin + 2 * span};
  for (int y = 0; y < height; ++y) {
    const float *in = light + static_cast<std::size_t>(y) * width;
    unsigned char *out = bitmap + static_cast<std::size_t>(y) * width;
    float *here = rows[0];
    float *next = rows[1];
    float *after = rows[2];
    for (int x = 0; x < width; ++x) {
      float value = clamped(in[x]) + here[x];
      float share;
      if (value >= 0.5f) {
        out[x] = white;
        share = (value - 1.0f) / 8;
      } else {
        out[x] = black;
        share = value / 8;
      }
      // Six shares of an eighth are passed on and the remaining quarter is dropped: a value of 0.4
      // turns black, hands out 0.05 six times and loses 0.1. The share for x + 2 is why the margin
      // is two columns wide.
      here[x + 1] += share;
      here[x + 2] += share;
      next[x - 1] += share;
      next[x] += share;
      next[x + 1] += share;
      after[x] += share;
    }
    // The finished row is cleared and becomes the furthest one, while the other two move up with
    // the errors they have gathered.
    std::memset(here - margin, 0, span * sizeof(float));
    rows[0] = next;
    rows[1] = after;
    rows[2] = here;
  }
}

// The 16 x 16 Bayer matrix: the rank of each place, 0 to 255, such that the
// places of ranks below any n are spread as evenly as they can be. Each bit
// of x and y, the lowest first, picks one of four quarters ranked 0 2 / 3 1.
int bayer_rank(int x, int y) {
  int rank = 0;
  for (int bit = 0; bit < 4; ++bit) {
    int xb = (x >> bit) & 1;
    int yb = (y >> bit) & 1;
    // The lowest bits are taken first and so end up weighing most, which keeps adjacent places far
    // apart in rank: x = 1, y = 0 gives 2, then three zero digits, so 2 * 64 = 128.
    rank = rank * 4 + ((xb ^ yb) << 1 | yb);
  }
  return rank;
}

void ordered(const float *light, int width, int height, unsigned char *bitmap) {
  // The half puts the levels between 1/512 and 511/512, so that light 0 is black everywhere and
  // light 1 white everywhere. At 0.25 the ranks 0 to 63 turn white, 64 places of 256.
  float levels[16][16];
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      levels[y][x] = (static_cast<float>(bayer_rank(x, y)) + 0.5f) / 256;
  for (int y = 0; y < height; ++y) {
    const float *in = light + static_cast<std::size_t>(y) * width;
    unsigned char *out = bitmap + static_cast<std::size_t>(y) * width;
    for (int x = 0; x < width; ++x)
      out[x] = clamped(in[x]) >= levels[y % 16][x % 16] ? white : black;
  }
}

void threshold(const float *light, int width, int height, unsigned char *bitmap) {
  // Both sides are widened before multiplying, since the product of two ints could overflow.
  std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  for (std::size_t i = 0; i < count; ++i)
    bitmap[i] = clamped(light[i]) >= 0.5f ? white : black;
}

} // namespace

// The match is exact, case included; *method is left as it was when no name matches.
bool dither_method_named(const char *name, dither_method *method) {
  for (const auto &entry : method_names)
    if (std::strcmp(name, entry.name) == 0) {
      *method = entry.method;
      return true;
    }
  return false;
}

void dither(dither_method method, const float *light, int width, int height,
            unsigned char *bitmap) {
  // An empty picture leaves bitmap untouched. The methods count on this test: a negative width
  // converted to std::size_t would give a huge buffer size.
  if (width <= 0 || height <= 0)
    return;
  switch (method) {
  case dither_method::floyd_steinberg:
    floyd_steinberg(light, width, height, bitmap);
    break;
  case dither_method::atkinson:
    atkinson(light, width, height, bitmap);
    break;
  case dither_method::ordered:
    ordered(light, width, height, bitmap);
    break;
  case dither_method::threshold:
    threshold(light, width, height, bitmap);
    break;
  }
}
