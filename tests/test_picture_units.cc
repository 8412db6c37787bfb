// img2bitgraph's arithmetic called directly, on small hand-made inputs whose
// results are worked out by hand: the dithering's weights, order, levels and
// clamping, the fitted size, and the resampler's
// short last box and leftover taps; the command line (an option given
// twice, the option an unknown one is taken to mean); the tone's gamma by
// the share of black; what libvips's messages mean, whether a colour
// profile is sRGB's, and the check of a PNM header.
#include "picture/dither.h"
#include "picture/fit.h"
#include "picture/options.h"
#include "picture/pnm_header.h"
#include "picture/profile.h"
#include "picture/reason.h"
#include "picture/resample.h"
#include "picture/tone.h"
#include "picture_files.h"
#include "run/message.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// ---- dithering

// The bitmap of light, width x height, as text: '#' black, '.' white, the
// rows separated by spaces.
std::string dithered(dither_method method, const std::vector<float> &light, int width,
                     int height) {
  std::vector<unsigned char> bitmap(light.size(), 7);
  dither(method, light.data(), width, height, bitmap.data());
  std::string text;
  for (int y = 0; y < height; ++y) {
    if (y > 0)
      text += ' ';
    for (int x = 0; x < width; ++x) {
      unsigned char pixel = bitmap[static_cast<std::size_t>(y) * width + x];
      text += pixel == 1 ? '#' : (pixel == 0 ? '.' : '?');
    }
  }
  return text;
}

// Every value below is a sum of powers of two that a float holds exactly,
// so that a pixel that reaches one half reaches it exactly.
constexpr float half = 0.5f;
constexpr float eighth = 1.0f / 128; // a margin below one half
// A pixel of 1/4 is black and passes on an error of 1/4: Floyd-Steinberg's
// shares of it are 7/64, 3/64, 5/64 and 1/64, Atkinson's 1/32 each.
constexpr float source = 0.25f;
// A pixel that reaches exactly 0 or 1 with what it is given passes on no
// error: such fillers keep a case to the one share it is about.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

struct dither_case {
  const char *name;
  dither_method method;
  int width, height;
  std::vector<float> light;
  const char *expected;
};

// Each share of Floyd-Steinberg is pinned by a probe pixel that it lifts to
// exactly one half (white), and by one 1/128 lower that it leaves below
// (black): the weight w must be at least the right one and below it plus
// 1/32. Odd rows go right to left: a row's 7/16 goes to the pixel on the
// left, and the row after goes left to right again.
TEST(Dither, FloydSteinbergWeightsAndSerpentineOrder) {
  using enum dither_method;
  const float fs7 = 7.0f / 64, fs5 = 5.0f / 64, fs3 = 3.0f / 64, fs1 = 1.0f / 64;
  const dither_case cases[] = {
      // 7/16 to the right: 1/4 + (1/2 - 7/64).
      {"7/16 reaches", floyd_steinberg, 2, 1, {source, half - fs7}, "#."},
      {"7/16 no more", floyd_steinberg, 2, 1, {source, half - fs7 - eighth}, "##"},
      // 5/16 below.
      {"5/16 reaches", floyd_steinberg, 1, 2, {source, half - fs5}, "# ."},
      {"5/16 no more", floyd_steinberg, 1, 2, {source, half - fs5 - eighth}, "# #"},
      // 3/16 below on the left; the pixel below the source, taken first on
      // the odd row, reaches exactly 1 with its 5/64.
      {"3/16 reaches", floyd_steinberg, 2, 2, {0, source, half - fs3, 1 - fs5}, "## .."},
      {"3/16 no more",
       floyd_steinberg,
       2,
       2,
       {0, source, half - fs3 - eighth, 1 - fs5},
       "## #."},
      // 1/16 below on the right; the right neighbour reaches exactly 1 with
      // its 7/64. The probe, taken first on the odd row, passes 7/16 of its
      // error to the pixel on its left, which stays black either way
      // (5/64 - 7/32, or 5/64 + 7/16 x 63/128).
      {"1/16 reaches", floyd_steinberg, 2, 2, {source, 1 - fs7, 0, half - fs1}, "#. #."},
      {"1/16 no more",
       floyd_steinberg,
       2,
       2,
       {source, 1 - fs7, 0, half - fs1 - eighth},
       "#. ##"},
      // Row 1 right to left: the source on its right end is taken first.
      {"odd row leftwards", floyd_steinberg, 2, 2, {0, 0, half - fs7, source}, "## .#"},
      // Row 2 left to right again, rows 0 and 1 passing on nothing.
      {"even row rightwards",
       floyd_steinberg,
       2,
       3,
       {0, 0, 1, 1, source, half - fs7},
       "## .. #."},
  };
  for (const auto &c : cases)
    EXPECT_EQ(dithered(c.method, c.light, c.width, c.height), c.expected) << c.name;
}

// Atkinson passes 1/8 of the error to each of six neighbours: the next two
// on the row, three on the row below (left, under, right) and the one two
// rows below. The source sits at (1, 0) of a 4 x 3 picture; one neighbour
// is the probe, the five others are fillers at 31/32, which reach exactly
// 1 with their 1/32 and pass on nothing. Every other pixel is 0, and gets
// at most a little of the probe's error: black.
TEST(Dither, AtkinsonSpreadsAnEighthToItsSixNeighbours) {
  const struct {
    int dx, dy;
  } neighbours[] = {{1, 0}, {2, 0}, {-1, 1}, {0, 1}, {1, 1}, {0, 2}};
  const float share = 1.0f / 32;
  for (const auto &probe : neighbours)
    for (bool reaches : {true, false}) {
      std::vector<float> light(12, 0.0f);
      std::string expected = "#### #### ####";
      auto at = [](int x, int y) { return static_cast<std::size_t>(y * 4 + x); };
      auto text_at = [](int x, int y) { return static_cast<std::size_t>(y * 5 + x); };
      light[at(1, 0)] = source;
      for (const auto &n : neighbours) {
        int x = 1 + n.dx, y = n.dy;
        bool is_probe = n.dx == probe.dx && n.dy == probe.dy;
        light[at(x, y)] = is_probe ? half - share - (reaches ? 0 : eighth) : 1 - share;
        if (!is_probe || reaches)
          expected[text_at(x, y)] = '.';
      }
      EXPECT_EQ(dithered(dither_method::atkinson, light, 4, 3), expected)
          << "neighbour (" << probe.dx << ", " << probe.dy << ")"
          << (reaches ? ", reaches one half" : ", 1/128 short of it");
    }
  // Every row left to right: on row 1 the source on the left is taken
  // first.
  EXPECT_EQ(dithered(dither_method::atkinson, {0, 0, source, half - share}, 2, 2),
            "## #.");
}

// White where the light is at least one half: exactly one half is white,
// the float just below it black, whatever the method.
TEST(Dither, ExactlyOneHalfIsWhite) {
  const float below = std::nextafter(half, 0.0f);
  for (dither_method method : {dither_method::threshold, dither_method::floyd_steinberg,
                               dither_method::atkinson}) {
    EXPECT_EQ(dithered(method, {half}, 1, 1), ".") << static_cast<int>(method);
    EXPECT_EQ(dithered(method, {below}, 1, 1), "#") << static_cast<int>(method);
  }
  EXPECT_EQ(dithered(dither_method::threshold, {0, below, half, 1, 0.75f}, 5, 1),
            "##...");
}

// The ordered method's 256 levels sit half a step above each rank:
// (rank + 1/2) / 256. A flat 16 x 16 square of k/256 has exactly k white
// pixels; pure black has none and pure white all. Rank 0 is the top left
// place, rank 255 the bottom left.
TEST(Dither, OrderedLevelsSitHalfAStepAboveEachRank) {
  const struct {
    float light;
    int whites;
  } cases[] = {
      {0.0f, 0},           {std::nextafter(0.5f / 256, 0.0f), 0},
      {0.5f / 256, 1},     {1.0f / 256, 1},
      {1.25f / 256, 1},    {1.5f / 256, 2},
      {1.75f / 256, 2},    {128.0f / 256, 128},
      {255.0f / 256, 255}, {std::nextafter(255.5f / 256, 0.0f), 255},
      {255.5f / 256, 256}, {1.0f, 256},
  };
  for (const auto &c : cases) {
    std::vector<float> light(256, c.light);
    std::vector<unsigned char> bitmap(256, 7);
    dither(dither_method::ordered, light.data(), 16, 16, bitmap.data());
    int whites = 0;
    for (unsigned char pixel : bitmap)
      whites += pixel == 0;
    EXPECT_EQ(whites, c.whites) << c.light * 256 << "/256";
    if (c.whites == 1) {
      EXPECT_EQ(bitmap[0], 0) << "rank 0 is the top left place";
    }
    if (c.whites == 255) {
      EXPECT_EQ(bitmap[15 * 16], 1) << "rank 255 is the bottom left place";
    }
  }
}

// Resampling may overshoot: a value above 1 counts as 1, below 0 as 0, NaN
// as 0. An error diffusion passes on no error from such a pixel, which its
// neighbour shows: given an error of +1 or -1, or NaN, it would turn.
TEST(Dither, ValuesOutsideTheRangeCountAsTheNearerEnd) {
  using enum dither_method;
  const float probe_low = half - eighth; // black unless given some light
  const dither_case cases[] = {
      {"2 is white, passes nothing", floyd_steinberg, 2, 1, {2, probe_low}, ".#"},
      {"+inf likewise", floyd_steinberg, 2, 1, {inf, probe_low}, ".#"},
      {"-1 is black, passes nothing", floyd_steinberg, 2, 1, {-1, half}, "#."},
      {"-inf likewise", floyd_steinberg, 2, 1, {-inf, half}, "#."},
      {"NaN is black, passes nothing", floyd_steinberg, 2, 1, {nan, 1}, "#."},
      {"NaN's row below", floyd_steinberg, 1, 2, {nan, 1}, "# ."},
      {"2 is white, passes nothing", atkinson, 2, 1, {2, probe_low}, ".#"},
      {"+inf likewise", atkinson, 2, 1, {inf, probe_low}, ".#"},
      {"-1 is black, passes nothing", atkinson, 2, 1, {-1, half}, "#."},
      {"-inf likewise", atkinson, 2, 1, {-inf, half}, "#."},
      {"NaN is black, passes nothing", atkinson, 2, 1, {nan, 1}, "#."},
      {"NaN's row below", atkinson, 1, 2, {nan, 1}, "# ."},
      {"each alone", threshold, 6, 1, {2, -1, nan, inf, -inf, 1.5f}, ".##.#."},
      {"each alone", ordered, 6, 1, {2, -1, nan, inf, -inf, 1.5f}, ".##.#."},
  };
  for (const auto &c : cases)
    EXPECT_EQ(dithered(c.method, c.light, c.width, c.height), c.expected)
        << static_cast<int>(c.method) << ": " << c.name;
}

// ---- fitting

TEST(Fit, FittedSizeIsRoundedToTheNearestPixel) {
  const struct {
    picture_size picture, box;
    bool enlarge;
    picture_size fitted;
  } cases[] = {
      {{300, 200}, {100, 100}, false, {100, 67}}, // 66.67
      {{200, 300}, {100, 100}, false, {67, 100}},
      {{999, 333}, {100, 100}, false, {100, 33}}, // 33.33
      {{4, 3}, {2, 2}, false, {2, 2}},            // 1.5 rounds up
      {{8, 5}, {4, 4}, false, {4, 3}},            // 2.5 rounds up
      {{5, 8}, {4, 4}, false, {3, 4}},
      {{3, 2}, {8192, 8192}, true, {8192, 5461}}, // 5461.33
      {{2, 3}, {8192, 8192}, true, {5461, 8192}},
      {{1000, 1}, {10, 10}, false, {10, 1}}, // never below 1
      {{1, 1000}, {10, 10}, false, {1, 10}},
      {{200, 200}, {100, 100}, false, {100, 100}},
      {{100, 100}, {200, 50}, false, {50, 50}},   // the height limits
      {{100, 50}, {768, 1024}, false, {100, 50}}, // fits: kept
      {{100, 50}, {768, 1024}, true, {768, 384}}, // enlarged
      {{768, 1024}, {768, 1024}, true, {768, 1024}},
  };
  for (const auto &c : cases) {
    picture_size fitted = fit_within(c.picture, c.box, c.enlarge);
    EXPECT_EQ(fitted.width, c.fitted.width)
        << c.picture.width << "x" << c.picture.height << " in " << c.box.width << "x"
        << c.box.height;
    EXPECT_EQ(fitted.height, c.fitted.height)
        << c.picture.width << "x" << c.picture.height << " in " << c.box.width << "x"
        << c.box.height;
  }
}

// ---- resampling

// in_width x in_height rows of row(x, y) resampled to out_width x
// out_height.
template <typename Row>
std::vector<float> resampled(int in_width, int in_height, int out_width, int out_height,
                             Row row) {
  resampler r;
  std::vector<float> out;
  resample_start(&r, in_width, in_height, out_width, out_height, &out);
  std::vector<float> values(static_cast<std::size_t>(in_width));
  for (int y = 0; y < in_height; ++y) {
    for (int x = 0; x < in_width; ++x)
      values[static_cast<std::size_t>(x)] = row(x, y);
    resample_row(&r, values.data());
  }
  return out;
}

// Sizes where the box factor does not divide the side, so that the last
// box holds fewer pixels: a flat picture stays flat there too, the last box
// is the mean of all it holds, whatever they are, and it is not left out.
// (The resampler's sums hold exactly its boxes, so that under
// AddressSanitizer a box summed past them is seen too.)
TEST(Resample, TheShortLastBoxIsAveragedOverWhatItHolds) {
  const struct {
    int in_width, in_height, out_width, out_height;
  } cases[] = {
      {9, 1, 2, 1},   // boxes of 2: 2 2 2 2 1
      {11, 1, 1, 1},  // boxes of 5: 5 5 1
      {23, 1, 2, 1},  // boxes of 5: 5 5 5 5 3
      {1, 9, 1, 2},   // down: boxes of 2 rows, the last of 1
      {1, 23, 1, 2},  // down: boxes of 5 rows, the last of 3
      {23, 23, 2, 2}, // both
  };
  for (const auto &c : cases) {
    std::string label = std::to_string(c.in_width) + "x" + std::to_string(c.in_height) +
                        " to " + std::to_string(c.out_width) + "x" +
                        std::to_string(c.out_height);
    std::vector<float> flat = resampled(c.in_width, c.in_height, c.out_width,
                                        c.out_height, [](int, int) { return 0.75f; });
    for (float value : flat)
      EXPECT_NEAR(value, 0.75f, 1e-5) << label;
    // The last box's pixels (or rows) alternately 0 and 1, against each of
    // them at their mean; every other pixel flat.
    bool across = c.in_width > 1;
    int side = across ? c.in_width : c.in_height;
    int box = side / (2 * (across ? c.out_width : c.out_height));
    int last_start = (side - 1) / box * box;
    int count = side - last_start;
    float mean = static_cast<float>(count / 2) / static_cast<float>(count);
    auto varied = [&](int x, int y) {
      int i = across ? x : y;
      return i < last_start ? 0.75f : static_cast<float>((i - last_start) % 2);
    };
    auto averaged = [&](int x, int y) {
      int i = across ? x : y;
      return i < last_start ? 0.75f : mean;
    };
    std::vector<float> a =
        resampled(c.in_width, c.in_height, c.out_width, c.out_height, varied);
    std::vector<float> b =
        resampled(c.in_width, c.in_height, c.out_width, c.out_height, averaged);
    for (std::size_t i = 0; i < a.size(); ++i)
      EXPECT_NEAR(a[i], b[i], 1e-6) << label << ", output " << i;
    // And the last box counts: all 1 rather than all 0, it lifts the last
    // output pixel (or row) by its weight there, at least a tenth.
    auto last_box = [&](float value) {
      return [=](int x, int y) {
        int i = across ? x : y;
        return i < last_start ? 0.75f : value;
      };
    };
    std::vector<float> bright =
        resampled(c.in_width, c.in_height, c.out_width, c.out_height, last_box(1));
    std::vector<float> dark =
        resampled(c.in_width, c.in_height, c.out_width, c.out_height, last_box(0));
    EXPECT_GT(bright.back() - dark.back(), 0.1f) << label;
  }
}

// Rows too short for the filter's taps to come in fours, halved without a
// box (fewer than four pixels per output pixel): the taps are as many as
// the pixels (3, 5, 6, 7), and those after the last four must count. The
// filter is symmetric about the middle of the row, so one bright pixel at
// the left end gives the first output pixel what one at the right end,
// a leftover tap, gives the last; and a flat row stays flat.
TEST(Resample, TapsLeftOverAfterTheFoursCount) {
  for (int width : {3, 5, 6, 7}) {
    std::vector<float> flat = resampled(width, 1, 2, 1, [](int, int) { return 0.75f; });
    EXPECT_NEAR(flat[0], 0.75f, 1e-6) << width << " pixels";
    EXPECT_NEAR(flat[1], 0.75f, 1e-6) << width << " pixels";
    std::vector<float> left =
        resampled(width, 1, 2, 1, [](int x, int) { return x == 0 ? 1.0f : 0.0f; });
    std::vector<float> right = resampled(
        width, 1, 2, 1, [=](int x, int) { return x == width - 1 ? 1.0f : 0.0f; });
    EXPECT_GT(left[0], 0.1f) << width << " pixels";
    EXPECT_NEAR(right[1], left[0], 1e-6) << width << " pixels";
    EXPECT_NEAR(right[0], left[1], 1e-6) << width << " pixels";
  }
}

// ---- colour profiles

// sRGB's transfer function as a parametric curve's parameters: g, a, b, c,
// d of function type 3, and e, f of type 4, zero.
const std::vector<double> srgb_parameters = {
    2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045, 0, 0};

// A profile of sRGB's primaries, version 2 or 4, named description, with
// curve as each of its three curves.
test_profile made(int version, const char *description, const std::string &curve) {
  test_profile profile;
  profile.version = version;
  profile.description = description;
  for (std::string &c : profile.curves)
    c = curve;
  return profile;
}

// The tag signature's data in profile's bytes.
char *tag_data_of(std::string &profile, const char *signature) {
  auto u32 = [&](std::size_t at) {
    return static_cast<std::size_t>(static_cast<unsigned char>(profile[at])) << 24 |
           static_cast<std::size_t>(static_cast<unsigned char>(profile[at + 1])) << 16 |
           static_cast<std::size_t>(static_cast<unsigned char>(profile[at + 2])) << 8 |
           static_cast<unsigned char>(profile[at + 3]);
  };
  for (std::size_t i = 0; i < u32(128); ++i)
    if (profile.compare(132 + 12 * i, 4, signature) == 0)
      return profile.data() + u32(132 + 12 * i + 4);
  return nullptr;
}

// libvips's sRGB profile with its names changed to "Line" (same length), or
// with curves in a straight line, its names kept.
std::string libvips_srgb_renamed() {
  std::string profile = libvips_srgb_profile();
  for (std::size_t at = profile.find("sRGB"); at != std::string::npos;
       at = profile.find("sRGB", at))
    profile.replace(at, 4, "Line");
  return profile;
}

std::string libvips_srgb_linear() {
  std::string profile = libvips_srgb_profile();
  for (const char *signature : {"rTRC", "gTRC", "bTRC"}) {
    char *curve = tag_data_of(profile, signature);
    EXPECT_EQ(std::memcmp(curve, "curv\0\0\0\0\0\0\x04\0", 12), 0) << signature;
    for (int i = 0; i < 1024; ++i) {
      int value = (i * 65535 + 511) / 1023;
      curve[12 + 2 * i] = static_cast<char>(value >> 8);
      curve[13 + 2 * i] = static_cast<char>(value & 0xFF);
    }
  }
  return profile;
}

// A profile is taken for sRGB's by its colourants and curves, whatever its
// name: sRGB's common profiles are (libvips's own, the 1024-entry tables of
// the long-standing one, the short tables of compact ones, version 4's
// parametric curves), and a profile named sRGB whose light or primaries
// differ is not, nor one that a colour engine reads by a lookup table, nor
// one cut short.
TEST(Profile, SrgbIsKnownByWhatTheProfileHolds) {
  test_profile v2 = made(2, "sRGB IEC61966-2.1", srgb_table_curve(1024));
  test_profile v4 =
      made(4, "sRGB",
           parametric_curve(3, {srgb_parameters.begin(), srgb_parameters.begin() + 5}));
  auto changed = [](test_profile profile, auto change) {
    change(profile);
    return icc_profile(profile);
  };
  std::string libvips_srgb = libvips_srgb_profile();
  ASSERT_GT(libvips_srgb.size(), 3000u);
  const struct {
    const char *name;
    std::string profile;
    bool srgb;
  } cases[] = {
      {"libvips's sRGB", libvips_srgb, true},
      {"libvips's sRGB, renamed", libvips_srgb_renamed(), true},
      {"libvips's sRGB with straight curves", libvips_srgb_linear(), false},
      {"v2, 1024 entries", icc_profile(v2), true},
      {"v2, 26 entries", icc_profile(made(2, "sRGB", srgb_table_curve(26))), true},
      {"v2, 16 entries", icc_profile(made(2, "sRGB", srgb_table_curve(16))), true},
      {"v2, 8 entries", icc_profile(made(2, "sRGB", srgb_table_curve(8))), false},
      {"v4, parametric 3", icc_profile(v4), true},
      {"v4, parametric 4",
       icc_profile(made(4, "sRGB", parametric_curve(4, srgb_parameters))), true},
      {"v2 named Linear", icc_profile(made(2, "Linear", srgb_table_curve(1024))), true},
      {"v2 Linear sRGB", icc_profile(made(2, "Linear sRGB", identity_curve())), false},
      {"v4 Linear sRGB", icc_profile(made(4, "Linear sRGB", identity_curve())), false},
      {"linear table",
       icc_profile(made(2, "sRGB", table_curve(1024, [](double x) { return x; }))),
       false},
      {"power 2.2", icc_profile(made(2, "sRGB", power_curve(2.2))), false},
      {"parametric power 2.4", icc_profile(made(4, "sRGB", parametric_curve(0, {2.4}))),
       false},
      {"green alone straight",
       changed(v2, [](test_profile &p) { p.curves[1] = identity_curve(); }), false},
      {"blue alone a power",
       changed(v4, [](test_profile &p) { p.curves[2] = power_curve(2.2); }), false},
      {"Display P3's primaries",
       changed(v2,
               [](test_profile &p) {
                 const double p3[3][3] = {{0.5151, 0.2412, -0.0011},
                                          {0.2920, 0.6922, 0.0419},
                                          {0.1571, 0.0666, 0.7841}};
                 std::memcpy(p.colourants, p3, sizeof p3);
               }),
       false},
      {"red's X 0.0015 off",
       changed(v2, [](test_profile &p) { p.colourants[0][0] += 0.0015; }), true},
      {"red's X 0.003 off",
       changed(v2, [](test_profile &p) { p.colourants[0][0] += 0.003; }), false},
      {"blue's Z 0.003 off",
       changed(v4, [](test_profile &p) { p.colourants[2][2] -= 0.003; }), false},
      {"a lookup table too", changed(v2, [](test_profile &p) { p.device_table = true; }),
       false},
      {"Lab connection space",
       changed(v2, [](test_profile &p) { p.connection_space = "Lab "; }), false},
      {"grey", changed(v2, [](test_profile &p) { p.colour_space = "GRAY"; }), false},
      {"a curve of another type",
       changed(v2, [](test_profile &p) { p.curves[0].replace(0, 4, "sf32"); }), false},
      {"a parametric type past 4",
       changed(v4, [](test_profile &p) { p.curves[0][9] = 5; }), false},
      {"a table longer than its tag",
       changed(v2, [](test_profile &p) { p.curves[0].resize(12 + 2 * 1000); }), false},
      {"parameters cut short",
       changed(v4, [](test_profile &p) { p.curves[0].resize(12 + 4 * 4); }), false},
      {"cut short", libvips_srgb.substr(0, 4000), false},
      {"the header alone", libvips_srgb.substr(0, 132), false},
      {"less than a header", libvips_srgb.substr(0, 100), false},
  };
  for (const auto &c : cases) {
    const auto *bytes = reinterpret_cast<const unsigned char *>(c.profile.data());
    // A copy of the bytes alone, so that a read past them is seen (with
    // AddressSanitizer).
    std::vector<unsigned char> alone(bytes, bytes + c.profile.size());
    EXPECT_EQ(srgb_profile(alone.data(), alone.size()), c.srgb) << c.name;
  }
}

// What libvips says of a picture, as the message names it: cut short or
// damaged, with the reason in a user's words and no name of libvips's parts.
// ---- the command line

// An unknown option names the one meant: a synonym's, or the nearest within
// an edit distance of 2 (a swap of neighbours counting 1), or one that it
// starts or that starts it.
TEST(Options, TheOptionMeant) {
  const struct {
    const char *argument;
    const char *meant; // "" for none
  } cases[] = {
      {"-h", "--help"},
      {"--hlep", "--help"},
      {"-v", "--version"},
      {"--method", "--dither"},
      {"--method=atkinson", "--dither"},
      {"--dihter", "--dither"}, // a swap
      {"--idhter", "--dither"}, // two swaps
      {"--bakcgorund", "--background"},
      {"--idhtr", ""},         // two swaps and a deletion
      {"--dithr", "--dither"}, // a deletion
      {"--gammma", "--gamma"}, // an insertion
      {"--sise", "--size"},    // a change
      {"--sizzz", "--size"},   // a change and an insertion
      {"--sizzzz", ""},        // three
      {"--lead_in", "--lead-in"},
      {"-gamma", "--gamma"},
      {"--siz", "--size"},         // a prefix
      {"--d", "--dither"},         // a prefix, far shorter
      {"--dithering", "--dither"}, // starts with one
      {"--size3x3", "--size"},
      {"--pbm=1", "--pbm"},
      {"--mode", "--code"},
      {"--colour", ""},
      {"-x", ""},
  };
  for (const auto &c : cases)
    EXPECT_EQ(meant_option(c.argument), c.meant) << c.argument;
}

// A refused command line's message, thrown where the run would end.
struct options_refused {
  std::string err;
};

[[noreturn]] void throw_refusal(int, const char *err) {
  throw options_refused{err != nullptr ? err : ""};
}

// The options that argument list gives, every field shown, the files too;
// or the message that refuses it.
std::string options_of(std::vector<std::string> arguments) {
  std::vector<char *> argv = {const_cast<char *>("img2bitgraph")};
  for (std::string &argument : arguments)
    argv.push_back(argument.data());
  argv.push_back(nullptr);
  picture_options o;
  set_run_end(throw_refusal);
  try {
    o = read_picture_options(static_cast<int>(argv.size()) - 1, argv.data());
  } catch (const options_refused &refused) {
    set_run_end(nullptr);
    return "refused: " + refused.err;
  }
  set_run_end(nullptr);
  std::string text =
      std::to_string(o.box.width) + "x" + std::to_string(o.box.height) +
      " enlarge=" + std::to_string(o.enlarge) +
      " method=" + std::to_string(static_cast<int>(o.method)) +
      " gamma=" + (o.gamma_given ? std::to_string(o.gamma) : "auto") +
      " black=" + std::to_string(o.black_background) +
      " code=" + std::to_string(o.header_code) + " lead-in=" +
      (o.has_lead_in ? std::to_string(o.lead_in[0]) + "," + std::to_string(o.lead_in[1])
                     : "none") +
      " pbm=" + std::to_string(o.pbm) + " max=" + std::to_string(o.max_pixels) +
      (o.max_pixels_given ? " given" : "") + " files=";
  for (const char *file : o.files)
    text += std::string(file) + ";";
  return text;
}

// An option given twice takes its later value, whatever the earlier one,
// in both forms (--name VALUE, --name=VALUE); "auto" takes the gamma back to
// the default, as if none had been given.
TEST(Options, TheLaterOfTwoCounts) {
  const struct {
    std::vector<std::string> twice;
    std::vector<std::string> later;
  } cases[] = {
      {{"--gamma", "2", "--gamma", "auto"}, {}},
      {{"--gamma=0.5", "--gamma", "auto"}, {"--gamma", "auto"}},
      {{"--gamma", "auto", "--gamma", "2"}, {"--gamma", "2"}},
      {{"--gamma", "3", "--gamma=.8"}, {"--gamma", "0.8"}},
      {{"--size", "10x20", "--size=768x1024"}, {}},
      {{"--size", "10x20", "--size", "30x40"}, {"--size", "30x40"}},
      {{"--dither", "atkinson", "--dither", "floyd-steinberg"}, {}},
      {{"--dither=ordered", "--dither=threshold"}, {"--dither", "threshold"}},
      {{"--background", "black", "--background", "white"}, {}},
      {{"--code", "7", "--code", "3"}, {}},
      {{"--lead-in", "1,2", "--lead-in=3,4"}, {"--lead-in", "3,4"}},
      {{"--max-pixels", "5", "--max-pixels", "9"}, {"--max-pixels", "9"}},
  };
  for (const auto &c : cases) {
    std::vector<std::string> twice = c.twice;
    twice.push_back("a.png");
    std::vector<std::string> later = c.later;
    later.push_back("a.png");
    EXPECT_EQ(options_of(twice), options_of(later)) << testing::PrintToString(c.twice);
  }
  // A gamma that starts with its point is a number like any other.
  EXPECT_EQ(options_of({"--gamma", ".8"}), options_of({"--gamma", "0.8"}));
  EXPECT_NE(options_of({"--gamma", ".8"}), options_of({"--gamma", "1"}));
  EXPECT_EQ(options_of({}), options_of({"-"}));
}

// ---- the tone

// A picture of 1000 pixels, black of them (light 0) and the rest at light.
grey_picture with_black(int black, float light = 0.2f) {
  grey_picture grey;
  grey.width = 1000;
  grey.height = 1;
  grey.light.assign(1000, light);
  std::fill(grey.light.begin(), grey.light.begin() + black, 0.0f);
  return grey;
}

// The default gamma: 1.5 up to half the pixels black, 1 from three
// quarters, straight between; at each end of that range and on each side
// of it, so that moving either end, or the slope, fails.
TEST(Tone, TheGammaByTheShareOfBlack) {
  const struct {
    int black; // of 1000 pixels
    double gamma;
  } cases[] = {
      {0, 1.5},     {499, 1.5}, {500, 1.5}, {501, 1.498}, {625, 1.25},
      {749, 1.002}, {750, 1.0}, {751, 1.0}, {1000, 1.0},
  };
  for (const auto &c : cases)
    EXPECT_NEAR(chosen_gamma(with_black(c.black)), c.gamma, 1e-9) << c.black;
  // Black to the eye is below L* 4.5, a light of 0.005; what the resampling
  // leaves just below 0 is black too.
  EXPECT_NEAR(chosen_gamma(with_black(0, 0.00499f)), 1.0, 1e-9);
  EXPECT_NEAR(chosen_gamma(with_black(0, 0.005f)), 1.5, 1e-9);
  EXPECT_NEAR(chosen_gamma(with_black(0, -0.001f)), 1.0, 1e-9);
  EXPECT_NEAR(chosen_gamma(grey_picture{}), 1.5, 1e-9);
}

TEST(Reason, LibvipsMessagesInAUsersWords) {
  const struct {
    const char *format;
    const char *message;
    const char *warnings;
    const char *said;
  } cases[] = {
      {"a JPEG image", "VipsJpeg: Premature end of input file", "",
       "a JPEG image cut short"},
      {"a JPEG image", "VipsJpeg: Corrupt JPEG data: premature end of data segment", "",
       "a damaged JPEG image: its data breaks off before its last row"},
      {"a JPEG image", "VipsJpeg: Corrupt JPEG data: bad Huffman code", "",
       "a damaged JPEG image: its data is corrupt"},
      {"a GIF image", "gifload_source: Unexpected end of GIF source data", "",
       "a GIF image cut short"},
      {"a TIFF image", "tiff2vips: bad seek to 48000008", "", "a TIFF image cut short"},
      {"a TIFF image", "source input: Cannot read TIFF header", "",
       "a damaged TIFF image: Cannot read TIFF header"},
      {"a PNG image", "vipspng: libpng read error", "", "a damaged PNG image"},
      {"a PNG image", "", "not enough data\n", "a PNG image cut short"},
      {"an AVIF image", "heifload: Invalid input: No 'meta' box (2.104)", "",
       "a damaged AVIF image: Invalid input: No 'meta' box (2.104)"},
      {"a WebP image", "webp2vips: unable to parse image\nmore", "",
       "a damaged WebP image: unable to parse image"},
      {"a PNG image", "", "", "a damaged PNG image"},
      // Phrases as whole words only, "eof" among them.
      {"a TIFF image", "tiff2vips: TIFFFillStrip: Read error on strip 3; got EOF", "",
       "a TIFF image cut short"},
      {"a TIFF image", "", "eof\n", "a TIFF image cut short"},
      {"a TIFF image", "tiff2vips: EOF.", "", "a TIFF image cut short"},
      {"a TIFF image",
       "tiff2vips: MissingRequired: TIFF directory is missing required \"TileOffsets\" "
       "field",
       "",
       "a damaged TIFF image: TIFF directory is missing required \"TileOffsets\" field"},
      {"a TIFF image", "tiff2vips: no eofs, no geof, no eof2", "",
       "a damaged TIFF image: no eofs, no geof, no eof2"},
      {"a PNG image", "", "not enough data-\n", "a PNG image cut short"},
      {"a PNG image", "", "not enough datasets\n", "a damaged PNG image"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(describe_damage(c.format, c.message, c.warnings), c.said) << c.message;
}

// A PNM header that libvips's loader would misread is refused first.
TEST(PnmHeader, FieldsAreCheckedBeforeLibvipsReadsThem) {
  const struct {
    std::string bytes;
    bool whole;
    const char *fault;
  } cases[] = {
      {"P6\n3 2\n255\nabcdefghijklmnopqr", true, ""},
      {"P1 # a comment\n# another\n2 2\n0 1 1 0\n", true, ""},
      {"P4\n8 1\n\x55", true, ""},
      {"P5 2 1 65535 abcd", true, ""},
      {"P6\n0 2\n255\n", true, "its width is 0"},
      {"P5\n2 0\n255\n", true, "its height is 0"},
      {"P2\n2 2\n0\n", true, "its largest sample value is 0"},
      {"P2\n2 2\n65536\n", true, "its largest sample value is more than 65535"},
      {"P3\n10000001 1\n255\n", true, "its width is more than 10000000"},
      // Digits past the limit, as many as may come, name it too.
      {"P3\n100000000 1\n255\n", true, "its width is more than 10000000"},
      {"P6\n1 " + std::string(30, '9') + "\n255\n", true,
       "its height is more than 10000000"},
      {"P2 1 1 000000000000000000000065536 0", true,
       "its largest sample value is more than 65535"},
      {"P2 1 1 000000000000000000000065535 0", true, ""},
      {"P6\n-1 2\n255\n", true, "its width is not a number"},
      {"P6\n10 10#c\n255\n", true, "its height is not a number"},
      {"P6#c\n10 10\n255\n", true, "no white space after its P6"},
      {"P6\n10 10\n255", true, "cut short"},
      {"P6\n# " + std::string(40, 'c'), false, "a header longer than 45 bytes"},
  };
  for (const auto &c : cases) {
    const auto *bytes = reinterpret_cast<const unsigned char *>(c.bytes.data());
    pnm_header header;
    EXPECT_EQ(pnm_header_fault(bytes, c.bytes.size(), c.whole, &header), c.fault)
        << c.bytes;
  }
}

// What a header holds, and where the raster starts: after one byte of white
// space in a raw image, right after the last number in a plain one.
TEST(PnmHeader, TheHeaderIsReturned) {
  const struct {
    std::string bytes;
    pnm_header header;
  } cases[] = {
      {"P5\n# a\n300 2\n1000\r\n", {'5', 300, 2, 1000, 18}},
      {"P4 8 1\n\n", {'4', 8, 1, 1, 7}},
      {"P3 1 2 65535 1 2 3", {'3', 1, 2, 65535, 12}},
      {"P1\n2 2 01\n10", {'1', 2, 2, 1, 6}},
  };
  for (const auto &c : cases) {
    const auto *bytes = reinterpret_cast<const unsigned char *>(c.bytes.data());
    pnm_header got;
    EXPECT_EQ(pnm_header_fault(bytes, c.bytes.size(), true, &got), "") << c.bytes;
    EXPECT_EQ(got.kind, c.header.kind) << c.bytes;
    EXPECT_EQ(got.width, c.header.width) << c.bytes;
    EXPECT_EQ(got.height, c.header.height) << c.bytes;
    EXPECT_EQ(got.maxval, c.header.maxval) << c.bytes;
    EXPECT_EQ(got.raster, c.header.raster) << c.bytes;
  }
}

} // namespace
