// The bench's measures of a bitmap's texture (bench/bitmap_texture.h), on
// small hand-drawn bitmaps whose values are worked out by hand. In a
// bitmap at most 9 pixels wide and tall, every pixel's 17 x 17 box, cut at
// the edges, holds the whole bitmap: the minority colour is the one with
// fewer pixels in all of it.
#include "bitmap_texture.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

// The bitmap drawn row by row: '#' black, '.' white.
bitmap drawn(const std::vector<std::string> &rows) {
  bitmap b = {static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), {}};
  for (const std::string &row : rows)
    for (char c : row)
      b.white.push_back(c == '.');
  return b;
}

// A field of one colour, width x height, with dots of the other wherever
// is_dot(x, y).
template <typename Dot> bitmap field(int width, int height, bool white, Dot is_dot) {
  bitmap b = {width, height, {}};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      b.white.push_back(is_dot(x, y) ? !white : white);
  return b;
}

// White dashes on black: one of three dots side by side (2 pairs), one of
// two (1 pair) and one of two dots one above the other (1 pair); 7 white
// dots among 64.
const std::vector<std::string> dashes = {
    "########", //
    "#...##.#", //
    "######.#", //
    "########", //
    "##..####", //
    "########", //
    "########", //
    "########",
};

// The bitmap turned about its diagonal: rows become columns.
std::vector<std::string> transposed(const std::vector<std::string> &rows) {
  std::vector<std::string> out(rows[0].size(), std::string(rows.size(), ' '));
  for (std::size_t y = 0; y < rows.size(); ++y)
    for (std::size_t x = 0; x < rows[y].size(); ++x)
      out[x][y] = rows[y][x];
  return out;
}

// Black for white and white for black.
std::vector<std::string> inverted(std::vector<std::string> rows) {
  for (std::string &row : rows)
    for (char &c : row)
      c = c == '#' ? '.' : '#';
  return rows;
}

struct touching_case {
  const char *name;
  bitmap b;
  long side_by_side, one_above, dots;
  double dash;
};

TEST(BitmapTexture, TouchingMinorityDotsAndTheDashIndex) {
  const double inf = std::numeric_limits<double>::infinity();
  const touching_case cases[] = {
      {"horizontal dashes", drawn(dashes), 3, 1, 7, 3.0},
      {"vertical dashes", drawn(transposed(dashes)), 1, 3, 7, 1.0 / 3},
      // Black dots on white: the minority colour is black.
      {"black dashes on white", drawn(inverted(dashes)), 3, 1, 7, 3.0},
      // The majority's pairs are not counted: the black of the dashes'
      // field touches on every side.
      {"single dots", drawn({"#.###", "###.#", ".####", "##.##"}), 0, 0, 4, 1.0},
      {"side by side alone", drawn({"#####", "#..##", "#####", "####."}), 1, 0, 3, inf},
      // Half white, half black: no colour is the minority.
      {"half and half", drawn({"..##", "..##"}), 0, 0, 0, 1.0},
      // The minority is the box's: on the left, a field of black with a
      // white dash of three; on the right, a field of white with a black
      // dash of three one above the other. The picture is half white, and
      // the pixels at the border, whose boxes hold 9 columns of their
      // colour and 8 of the other, are not minority dots.
      {"the minority of the box",
       field(40, 8, false,
             [](int x, int y) {
               return (x < 20 && y == 3 && x >= 2 && x <= 4) ||
                      (x >= 20 && (x != 36 || y < 2 || y > 4));
             }),
       2, 2, 6, 1.0},
  };
  for (const auto &c : cases) {
    touching_pairs pairs = touching(c.b);
    EXPECT_EQ(pairs.side_by_side, c.side_by_side) << c.name;
    EXPECT_EQ(pairs.one_above, c.one_above) << c.name;
    EXPECT_EQ(pairs.dots, c.dots) << c.name;
    EXPECT_EQ(dash_index(pairs), c.dash) << c.name;
  }
  // 3 pairs side by side and 1 one above the other among the dashes' 7
  // dots.
  touching_pairs pairs = touching(drawn(dashes));
  EXPECT_DOUBLE_EQ(per_dot(pairs, pairs.side_by_side), 3.0 / 7);
  EXPECT_DOUBLE_EQ(per_dot(pairs, pairs.one_above), 1.0 / 7);
  EXPECT_EQ(per_dot(touching(drawn({"..##", "..##"})), 0), 0.0);
}

struct stripe_case {
  const char *name;
  bitmap b;
  double stripe;
};

// 32 x 4 fields of black with white dots (or the reverse), one dot in four
// at most in any column: every dot is a minority dot. Each phase's dots
// are counted per column at that phase.
TEST(BitmapTexture, TheColumnStripeIndex) {
  const stripe_case cases[] = {
      // Phase 0 holds all 8 dots, 4 a column; the mean of the 16 is 1/4.
      {"all at x mod 16 = 0", field(32, 4, false, [](int x, int) { return x % 16 == 0; }),
       16.0},
      {"black, all at x mod 16 = 5",
       field(32, 4, true, [](int x, int) { return x % 16 == 5; }), 16.0},
      // Phases 0 and 8: 4 a column each, a mean of 1/2.
      {"at 0 and 8", field(32, 4, false, [](int x, int) { return x % 8 == 0; }), 8.0},
      // One dot in every column, on a diagonal.
      {"even", field(32, 4, false, [](int x, int y) { return x % 4 == y; }), 1.0},
      // 24 columns, one dot in each: phases 0 to 7 have two columns and
      // two dots, 8 to 15 one and one; per column, all alike.
      {"even, a width of 24",
       field(24, 4, false, [](int x, int y) { return x % 4 == y; }), 1.0},
      // Phase 0's two columns hold 2 dots, phase 8's one column holds 2:
      // 1 and 2 a column, a mean of 3/16.
      {"a width of 24, at 0 and 8",
       field(24, 4, false,
             [](int x, int y) {
               return (x % 16 == 0 && y == 0) || (x == 8 && y % 2 == 0);
             }),
       32.0 / 3},
      {"no minority dots", field(32, 4, false, [](int, int) { return false; }), 1.0},
  };
  for (const auto &c : cases)
    EXPECT_DOUBLE_EQ(stripe_index(c.b), c.stripe) << c.name;
}

TEST(BitmapTexture, TheShareOfWhiteInARectangle) {
  bitmap b = drawn({"....", "..##", "####", "#..#"});
  EXPECT_DOUBLE_EQ(white_share(b, 0, 0, 4, 1), 1.0);
  EXPECT_DOUBLE_EQ(white_share(b, 0, 0, 4, 2), 6.0 / 8);
  EXPECT_DOUBLE_EQ(white_share(b, 0, 0, 1, 4), 2.0 / 4);
  EXPECT_DOUBLE_EQ(white_share(b, 1, 1, 2, 2), 1.0 / 4);
  // Cut at the edges: the top left 2 x 2, and the bottom row's right half.
  EXPECT_DOUBLE_EQ(white_share(b, -2, -2, 4, 4), 1.0);
  EXPECT_DOUBLE_EQ(white_share(b, 2, 3, 8, 8), 1.0 / 2);
  EXPECT_EQ(white_share(b, 4, 0, 2, 2), 0.0);
}

} // namespace
