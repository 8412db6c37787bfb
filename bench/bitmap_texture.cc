/*
 * Marks the dots of the locally rarer colour and turns their arrangement into a few numbers.
 * minority_dots builds a table of running white counts once, then judges each pixel by four
 * look-ups. touching and stripe_index each compute the marks afresh, and dash_index and per_dot
 * only divide the counts that touching returns. white_share counts its rectangle directly.
 */
#include "bitmap_texture.h"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace {

std::size_t at(const bitmap &b, int x, int y) {
  // The cast comes first, so that the product is not formed in int and cannot overflow there.
  return static_cast<std::size_t>(y) * b.width + x;
}

// The white pixels above and to the left of each corner: sums[y][x] counts
// those in rows 0 to y - 1 and columns 0 to x - 1, (width + 1) x (height + 1).
std::vector<long> white_sums(const bitmap &b) {
  std::size_t span = static_cast<std::size_t>(b.width) + 1;
  // The extra first row and column stay 0, so a box at the edge needs no special case.
  std::vector<long> sums(span * (static_cast<std::size_t>(b.height) + 1), 0);
  for (int y = 0; y < b.height; ++y) {
    long row = 0;
    for (int x = 0; x < b.width; ++x) {
      row += b.white[at(b, x, y)] != 0;
      sums[(y + 1) * span + x + 1] = sums[y * span + x + 1] + row;
    }
  }
  return sums;
}

struct box {
  int left, top, right, bottom; // right and bottom one past the last
};

// The rectangle at (x, y), width x height, cut at the bitmap's edges.
box cut(const bitmap &b, int x, int y, int width, int height) {
  box r = {std::max(x, 0), std::max(y, 0), std::min(x + width, b.width),
           std::min(y + height, b.height)};
  // Past the right edge, x = 20 with width 5 in a bitmap 10 wide gives left 20 and right 10;
  // raising right to 20 makes the box empty, not negative.
  r.right = std::max(r.right, r.left);
  r.bottom = std::max(r.bottom, r.top);
  return r;
}

long white_in(const std::vector<long> &sums, int width, box r) {
  std::size_t span = static_cast<std::size_t>(width) + 1;
  // The parts above and to the left both take away the corner they share, so it is added back
  // once.
  return sums[r.bottom * span + r.right] - sums[r.top * span + r.right] -
         sums[r.bottom * span + r.left] + sums[r.top * span + r.left];
}

long pixels_in(box r) {
  return static_cast<long>(r.right - r.left) * (r.bottom - r.top);
}

} // namespace

bitmap bitmap_of(int width, int height, const unsigned char *bytes) {
  bitmap b = {width, height, {}};
  std::size_t n = static_cast<std::size_t>(width) * height;
  b.white.resize(n);
  for (std::size_t i = 0; i < n; ++i)
    b.white[i] = bytes[i] != 0;
  return b;
}

std::vector<unsigned char> minority_dots(const bitmap &b) {
  std::vector<long> sums = white_sums(b);
  std::vector<unsigned char> minority(b.white.size(), 0);
  constexpr int r = minority_radius;
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x) {
      box around = cut(b, x - r, y - r, 2 * r + 1, 2 * r + 1);
      long white = white_in(sums, b.width, around);
      long same = b.white[at(b, x, y)] ? white : pixels_in(around) - white;
      // The pixel counts itself, and an exact half is no minority: in a full box of 289, 144 of
      // its colour pass and 145 do not.
      minority[at(b, x, y)] = 2 * same < pixels_in(around);
    }
  return minority;
}

touching_pairs touching(const bitmap &b) {
  std::vector<unsigned char> minority = minority_dots(b);
  touching_pairs pairs = {0, 0, 0};
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x) {
      std::size_t i = at(b, x, y);
      if (!minority[i])
        continue;
      ++pairs.dots;
      // Looking only right and down counts each pair once. In the last column i + 1 would be the
      // next row's first pixel, so x is tested first.
      if (x + 1 < b.width && minority[i + 1] && b.white[i + 1] == b.white[i])
        ++pairs.side_by_side;
      std::size_t below = i + static_cast<std::size_t>(b.width);
      if (y + 1 < b.height && minority[below] && b.white[below] == b.white[i])
        ++pairs.one_above;
    }
  return pairs;
}

double dash_index(const touching_pairs &pairs) {
  if (pairs.one_above > 0)
    return static_cast<double>(pairs.side_by_side) / pairs.one_above;
  return pairs.side_by_side > 0 ? std::numeric_limits<double>::infinity() : 1.0;
}

double per_dot(const touching_pairs &pairs, long count) {
  if (pairs.dots == 0)
    return 0.0;
  return static_cast<double>(count) / pairs.dots;
}

double stripe_index(const bitmap &b) {
  constexpr int phases = 16;
  long dots[phases] = {};
  long total = 0;
  std::vector<unsigned char> minority = minority_dots(b);
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x)
      if (minority[at(b, x, y)]) {
        ++dots[x % phases];
        ++total;
      }
  if (total == 0)
    return 1.0;
  // Each phase's dots per column at that phase: a width that is not a
  // multiple of 16 has fewer columns at its last phases.
  double sum = 0;
  double largest = 0;
  int present = 0;
  for (int p = 0; p < phases && p < b.width; ++p) {
    // At width 20, phase 3 has 16 / 16 + 1 = 2 columns (3 and 19) and phase 4 has 15 / 16 + 1 = 1.
    int columns = (b.width - 1 - p) / phases + 1;
    double density = static_cast<double>(dots[p]) / columns;
    sum += density;
    largest = std::max(largest, density);
    ++present;
  }
  // sum is above 0 here, as total is.
  return largest / (sum / present);
}

double white_share(const bitmap &b, int x, int y, int width, int height) {
  box r = cut(b, x, y, width, height);
  long pixels = pixels_in(r);
  if (pixels == 0)
    return 0.0;
  long white = 0;
  for (int row = r.top; row < r.bottom; ++row)
    for (int column = r.left; column < r.right; ++column)
      white += b.white[at(b, column, row)] != 0;
  return static_cast<double>(white) / pixels;
}
