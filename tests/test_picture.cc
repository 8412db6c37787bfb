// End-to-end runs of the built img2bitgraph on pictures that each test makes
// with libvips: orientation, the kinds of pictures, the fitting rules, the
// tone of each dithering, the --pbm identity, failures, several files and
// standard input.
#include "picture/resample.h"
#include "picture_files.h"
#include "picture_run.h"
#include "run_program.h"
#include "signatures.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

using vips::VImage;
using namespace std::string_literals;

const std::string program = IMG2BITGRAPH_PATH;
const std::string converter = PBM2BITGRAPH_PATH;

// ---- orientation

// The upright test picture: white with a black block in its top left
// corner, a quarter of each side, which no turn or mirror leaves in place.
VImage upright_picture(int width, int height) {
  return make_picture(width, height, 1, [=](int x, int y, int) {
    return x < width / 4 && y < height / 4 ? 0.0 : 1.0;
  });
}

// Each tag, on a small picture kept at its size and on pictures large
// enough to be resampled, JPEG and PNG: the picture is read from the top
// down as stored, so that a tag that turns it upside down must not ask for
// its last rows first.
TEST(Picture, EveryOrientationTagTurnsThePictureUpright) {
  const struct {
    int width, height;
    const char *format;
    int margin; // of the block's edges left out of the checks, once fitted
  } sizes[] = {
      {64, 32, ".jpg[Q=98]", 0}, {1200, 800, ".jpg[Q=98]", 4}, {1200, 800, ".png", 4}};
  for (const auto &size : sizes) {
    VImage upright = upright_picture(size.width, size.height);
    // What a camera stores for each tag: the upright picture turned the
    // other way (the tag says how to turn the stored one to show it).
    const struct {
      int tag;
      VImage stored;
    } cases[] = {
        {1, upright},
        {2, upright.fliphor()},
        {3, upright.rot180()},
        {4, upright.flipver()},
        {5, upright.rot90().fliphor()},  // transposed
        {6, upright.rot270()},           // to be turned 90 degrees clockwise
        {7, upright.rot270().fliphor()}, // transversed
        {8, upright.rot90()},            // to be turned 90 degrees anticlockwise
    };
    for (const auto &c : cases) {
      VImage tagged = c.stored.copy();
      tagged.set("orientation", c.tag);
      std::string name = "orientation" + std::to_string(c.tag) + "-" +
                         std::to_string(size.width) + size.format;
      // libvips writes the tag into a PNG only as EXIF data read from
      // elsewhere: a JPEG's, here.
      if (std::string(size.format) == ".png")
        tagged = VImage::new_from_file(save_picture(tagged, name + ".jpg[Q=98]").c_str());
      bitmap b = convert(save_picture(tagged, name), {"--dither", "threshold"});
      std::string label = name + ", tag " + std::to_string(c.tag);
      // Fitted within 768 x 1024, the proportions kept.
      int width = std::min(size.width, 768);
      int height = size.height * width / size.width;
      ASSERT_EQ(b.width, width) << label;
      ASSERT_EQ(b.height, height) << label;
      int m = size.margin;
      EXPECT_EQ(b.white(0, 0, width / 4 - m, height / 4 - m), 0) << label;
      EXPECT_EQ(b.white(width / 4 + m, 0, width, height), 1) << label;
      EXPECT_EQ(b.white(0, height / 4 + m, width / 4 + m, height), 1) << label;
    }
  }
}

// ---- kinds of pictures

// A picture whose left half is black and right half white, as each kind
// holds it, must come out so; and a flat half-transparent or mid-grey area
// must keep its tone.
TEST(Picture, KindsOfPictures) {
  auto halves = [](int x, int, int) { return x < 32 ? 0.0 : 1.0; };
  auto halves_opaque = [](int x, int, int band) {
    return band == 3 ? 1.0 : (x < 32 ? 0.0 : 1.0);
  };
  // CMYK: ink on the left, none on the right.
  auto halves_cmyk = [](int x, int, int band) { return band == 3 && x < 32 ? 1.0 : 0.0; };
  // Floats in linear light, opaque at 1.
  VImage floats =
      (make_picture(64, 16, 4, halves_opaque).cast(VIPS_FORMAT_FLOAT) / 255)
          .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_scRGB));
  const struct {
    const char *name;
    VImage picture;
  } cases[] = {
      {"grey.png", make_picture(64, 16, 1, halves)},
      {"grey16.png", make_picture(64, 16, 1, halves, true)},
      {"rgb16.png", make_picture(64, 16, 3, halves, true)},
      {"rgba.png", make_picture(64, 16, 4, halves_opaque)},
      {"palette.png[palette]", make_picture(64, 16, 3, halves)},
      {"cmyk.jpg[Q=98]",
       make_picture(64, 16, 4, halves_cmyk, false, VIPS_INTERPRETATION_CMYK)},
      {"rgb.tif", make_picture(64, 16, 3, halves)},
      {"float-rgba.tif", floats},
      {"rgb.webp[Q=100]", make_picture(64, 16, 3, halves)},
  };
  for (const auto &c : cases) {
    std::string path = save_picture(c.picture, c.name);
    bitmap b = convert(path, {"--dither", "threshold"});
    ASSERT_EQ(b.width, 64) << c.name;
    ASSERT_EQ(b.height, 16) << c.name;
    EXPECT_LT(b.white(0, 0, 30, 16), 0.02) << c.name;
    EXPECT_GT(b.white(34, 0, 64, 16), 0.98) << c.name;
  }
}

// A picture with a colour profile is read through it: a Display P3 copy of
// an sRGB picture, and the picture with sRGB's own profile embedded, give
// the tones of the picture without one, for colours whose values differ
// between the two spaces.
TEST(Picture, ColourProfilesAreReadThroughThem) {
  const double colours[][3] = {
      {0, 0.8, 0}, {0.8, 0.1, 0.1}, {0.2, 0.3, 0.9}, {0.9, 0.7, 0.2}};
  auto through = [](const VImage &picture, const char *profile) {
    return picture.icc_transform(
        profile, VImage::option()->set("input_profile", "srgb")->set("embedded", false));
  };
  const std::vector<std::string> ordered = {"--dither", "ordered", "--gamma", "1"};
  for (const auto &c : colours) {
    VImage plain = make_picture(128, 128, 3, [&](int, int, int band) { return c[band]; });
    std::string name = std::to_string(c[0]) + std::to_string(c[1]) + std::to_string(c[2]);
    double tone =
        convert(save_picture(plain, name + ".png"), ordered).white(0, 0, 128, 128);
    for (const char *profile : {"p3", "srgb"}) {
      std::string path = save_picture(through(plain, profile), name + profile + ".png");
      double read = convert(path, ordered).white(0, 0, 128, 128);
      EXPECT_NEAR(read, tone, 0.004) << name << " in " << profile;
    }
  }
}

// A profile is known by what it holds, not by its name. A linear-light
// profile named "Linear sRGB" (or libvips's sRGB with straight curves) gives
// the light of its values, 128 as 50.2% white, in PNG and JPEG alike; and
// sRGB's common profiles, whatever their names, give the bytes of the
// picture without one.
TEST(Picture, ColourProfilesAreKnownByWhatTheyHold) {
  auto made = [](int version, const char *description, const std::string &curve) {
    test_profile profile;
    profile.version = version;
    profile.description = description;
    for (std::string &c : profile.curves)
      c = curve;
    return icc_profile(profile);
  };
  std::string libvips_linear = libvips_srgb_profile();
  for (std::size_t at = libvips_linear.find("curv"); at != std::string::npos;
       at = libvips_linear.find("curv", at + 1))
    for (int i = 0; i < 1024; ++i) {
      int value = (i * 65535 + 511) / 1023;
      libvips_linear[at + 12 + 2 * i] = static_cast<char>(value >> 8);
      libvips_linear[at + 13 + 2 * i] = static_cast<char>(value & 0xFF);
    }
  const struct {
    const char *name;
    std::string profile;
  } linear[] = {
      {"Linear sRGB", made(2, "Linear sRGB", identity_curve())},
      {"Linear", made(2, "Linear", identity_curve())},
      {"Linear sRGB v4", made(4, "Linear sRGB", identity_curve())},
      {"libvips's sRGB, straight", libvips_linear},
  };
  // Every file in one run, whose streams must all be the same.
  auto repeated = [](const std::string &out, std::size_t times) {
    std::string one = out.substr(0, out.size() / times);
    std::string all;
    for (std::size_t i = 0; i < times; ++i)
      all += one;
    return all;
  };
  VImage grey = make_picture(128, 128, 3, [](int, int, int) { return 128 / 255.0; });
  std::vector<std::string> files = {"--dither", "ordered", "--gamma", "1"};
  for (const auto &c : linear)
    for (const char *format : {".png", ".jpg[Q=100]"})
      files.push_back(save_picture(with_profile(grey, c.profile),
                                   std::string("linear-") + c.name + format));
  program_run run = picture(files);
  ASSERT_EQ(run.status, 0) << run.err;
  std::size_t count = files.size() - 4;
  ASSERT_TRUE(run.out == repeated(run.out, count)) << "streams differ";
  EXPECT_NEAR(decode(run.out.substr(0, run.out.size() / count)).white(0, 0, 128, 128),
              128 / 255.0, 0.005);
  // A picture of every value in each colour, and noise, so that the least
  // change of light shows in the dithered bytes.
  VImage varied = make_picture(256, 96, 3, [](int x, int y, int band) {
    std::uint32_t h = static_cast<std::uint32_t>(x * 7919 + y * 104729 + band * 31);
    h = (h ^ (h >> 13)) * 2654435761u;
    return y < 48 ? x / 255.0 : ((h >> 8) & 0xFF) / 255.0;
  });
  const struct {
    const char *name;
    std::string profile;
  } srgb[] = {
      {"libvips's sRGB", libvips_srgb_profile()},
      {"sRGB IEC61966-2.1", made(2, "sRGB IEC61966-2.1", srgb_table_curve(1024))},
      {"compact v2", made(2, "c2", srgb_table_curve(26))},
      {"compact v4",
       made(4, "sRGB",
            parametric_curve(3, {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045}))},
      {"sRGB named Linear", made(2, "Linear", srgb_table_curve(1024))},
  };
  for (const char *format : {".png", ".jpg[Q=95]"}) {
    program_run without = picture({save_picture(varied, std::string("varied") + format)});
    ASSERT_EQ(without.status, 0) << without.err;
    std::vector<std::string> with_srgb;
    for (const auto &c : srgb)
      with_srgb.push_back(save_picture(with_profile(varied, c.profile),
                                       std::string("varied-") + c.name + format));
    program_run with = picture(with_srgb);
    EXPECT_EQ(with.status, 0) << with.err;
    std::size_t size = without.out.size();
    ASSERT_EQ(with.out.size(), size * with_srgb.size()) << format;
    for (std::size_t i = 0; i < with_srgb.size(); ++i)
      EXPECT_EQ(with.out.compare(i * size, size, without.out), 0)
          << srgb[i].name << format;
  }
}

TEST(Picture, SixteenBitGreyKeepsItsTone) {
  // sRGB 0.5 in 16 bits: 21.4% of white in linear light.
  std::string path =
      save_picture(make_picture(
                       256, 256, 1, [](int, int, int) { return 0.5; }, true),
                   "mid16.png");
  EXPECT_NEAR(convert(path, {"--gamma", "1"}).white(0, 0, 256, 256), light_of(0.5), 0.01);
}

TEST(Picture, TransparencyGoesOnWhiteOrBlack) {
  // Left: transparent black; middle: black at half opacity; right: opaque
  // white.
  auto sample = [](int x, int, int band) {
    if (band < 3)
      return x < 128 ? 0.0 : 1.0;
    return x < 64 ? 0.0 : (x < 128 ? 128.0 / 255 : 1.0);
  };
  std::string path = save_picture(make_picture(192, 64, 4, sample), "alpha.png");
  bitmap on_white = convert(path, {"--gamma", "1"});
  EXPECT_EQ(on_white.white(0, 0, 64, 64), 1);
  EXPECT_NEAR(on_white.white(64, 0, 128, 64), 1 - 128.0 / 255, 0.02);
  EXPECT_EQ(on_white.white(128, 0, 192, 64), 1);
  bitmap on_black = convert(path, {"--background", "black", "--gamma", "1"});
  EXPECT_EQ(on_black.white(0, 0, 64, 64), 0);
  EXPECT_NEAR(on_black.white(64, 0, 128, 64), 0, 0.01);
  EXPECT_EQ(on_black.white(128, 0, 192, 64), 1);
  // Grey and alpha, two bands.
  auto grey_alpha = [](int x, int, int band) {
    return band == 0 ? 0.0 : (x < 32 ? 0 : 1);
  };
  bitmap grey =
      convert(save_picture(make_picture(64, 8, 2, grey_alpha), "greyalpha.png"));
  EXPECT_EQ(grey.white(0, 0, 32, 8), 1);
  EXPECT_EQ(grey.white(32, 0, 64, 8), 0);
}

// A picture of several frames or pages, an animated GIF or WebP or a TIFF
// of two pages, gives its first, at its own size.
TEST(Picture, ManyFramesGiveTheFirst) {
  // Two frames of 32 x 32, one above the other: white, then black.
  VImage frames =
      make_picture(32, 64, 1, [](int, int y, int) { return y < 32 ? 1.0 : 0.0; });
  frames.set("page-height", 32);
  int delays[] = {100, 100};
  frames.set("delay", delays, 2);
  for (const char *name : {"animated.gif", "animated.webp[lossless]", "pages.tif"}) {
    std::string path = save_picture(frames, name);
    ASSERT_EQ(VImage::new_from_file((path + "[n=-1]").c_str()).height(), 64) << name;
    bitmap b = convert(path);
    ASSERT_EQ(b.width, 32) << name;
    ASSERT_EQ(b.height, 32) << name;
    EXPECT_EQ(b.white(0, 0, 32, 32), 1) << name;
  }
}

// ---- fitting

TEST(Picture, FittingRules) {
  const struct {
    int width, height;
    const char *suffix;
    std::vector<std::string> args;
    int fitted_width, fitted_height;
  } cases[] = {
      {100, 50, ".png", {}, 100, 50},                 // smaller: kept
      {100, 50, ".png", {"--enlarge"}, 768, 384},     // enlarged
      {768, 1024, ".png", {}, 768, 1024},             // the screen exactly
      {2000, 1000, ".png", {}, 768, 384},             // wide: the width limits
      {1000, 2000, ".png", {}, 512, 1024},            // tall: the height limits
      {100, 50, ".png", {"--size", "50x50"}, 50, 25}, // another screen
      {100, 50, ".png", {"--size=40x10"}, 20, 10},    // the = form
      {1, 1000, ".png", {"--size", "10x10"}, 1, 10},  // never below 1 pixel
      {1000, 1, ".png", {"--size", "10x10"}, 10, 1},
      {3, 2, ".png", {"--size", "8192x8192", "--enlarge"}, 8192, 5461},
      {4000, 3000, ".jpg", {}, 768, 576},                   // decoded at 1/2
      {4000, 3000, ".jpg", {"--size", "100x100"}, 100, 75}, // decoded at 1/8
      {999, 333, ".jpg", {"--size", "100x100"}, 100, 33},
  };
  for (const auto &c : cases) {
    std::string name =
        "fit" + std::to_string(c.width) + "x" + std::to_string(c.height) + c.suffix;
    std::string path = save_picture(
        make_picture(c.width, c.height, 1, [](int x, int, int) { return (x % 7) / 6.0; }),
        name);
    std::vector<std::string> args = c.args;
    args.push_back(path);
    program_run run = picture(args);
    ASSERT_EQ(run.status, 0) << name << ": " << run.err;
    std::string header = "\33P:3;" + std::to_string(c.fitted_width) + ";" +
                         std::to_string(c.fitted_height) + "s\n";
    EXPECT_EQ(run.out.substr(0, header.size()), header) << name;
  }
}

// A stretched picture must resample in linear light: black and white
// stripes one pixel wide, halved, give the mean of their light (50% white),
// not of their sRGB values (which would show as 21%).
TEST(Picture, ResamplesInLinearLight) {
  std::string path = save_picture(
      make_picture(512, 512, 1, [](int x, int, int) { return x % 2 ? 1.0 : 0.0; }),
      "stripes.png");
  bitmap b = convert(path, {"--size", "256x256", "--gamma", "1"});
  EXPECT_NEAR(b.white(8, 8, 248, 248), 0.5, 0.02);
}

// The resampler alone, on rows of its own: a flat picture stays flat to its
// edges (the weights and each box, the last one short too, sum to one), and
// a ramp stays the same ramp (each output pixel's centre lands where it
// should, through a box average and the filter, to a twentieth of an input
// pixel), away from the edges, which repeat the outermost pixel.
TEST(Resample, FlatStaysFlatAndARampStaysInPlace) {
  const struct {
    int in_width, in_height, out_width, out_height;
  } cases[] = {
      {2000, 1500, 768, 576}, // the filter alone, by 2.6
      {2048, 64, 128, 4},     // boxes of 8, then by 2
      {2051, 700, 100, 97},   // boxes of 10 and 3, the last one short
      {40, 30, 120, 90},      // enlarged 3 times
      {33, 17, 33, 17},       // the same size
  };
  for (const auto &c : cases) {
    for (bool ramp : {false, true}) {
      resampler r;
      std::vector<float> out;
      resample_start(&r, c.in_width, c.in_height, c.out_width, c.out_height, &out);
      std::vector<float> row(static_cast<std::size_t>(c.in_width));
      for (int y = 0; y < c.in_height; ++y) {
        for (int x = 0; x < c.in_width; ++x)
          row[static_cast<std::size_t>(x)] = ramp ? static_cast<float>(x + 3 * y) : 0.25f;
        resample_row(&r, row.data());
      }
      ASSERT_EQ(out.size(), static_cast<std::size_t>(c.out_width) * c.out_height);
      double sx = static_cast<double>(c.in_width) / c.out_width;
      double sy = static_cast<double>(c.in_height) / c.out_height;
      // Far enough from the edges for the filter's reach, in output pixels.
      int margin_x = ramp ? static_cast<int>(4 + 8 / sx) : 0;
      int margin_y = ramp ? static_cast<int>(4 + 8 / sy) : 0;
      for (int y = margin_y; y < c.out_height - margin_y; ++y)
        for (int x = margin_x; x < c.out_width - margin_x; ++x) {
          double want = ramp ? ((x + 0.5) * sx - 0.5) + 3 * ((y + 0.5) * sy - 0.5) : 0.25;
          ASSERT_NEAR(out[static_cast<std::size_t>(y) * c.out_width + x], want,
                      ramp ? 0.05 * (1 + 3) : 1e-5)
              << c.in_width << "x" << c.in_height << " at " << x << "," << y;
        }
    }
  }
}

// ---- dithering

// A ramp of 16 bands of sRGB greys from 0 to 1, each 32 x 256 pixels: the
// share of white pixels of each band against its luminance in linear light,
// raised to 1 / gamma.
TEST(Picture, ToneOfEachDitherMethodOnARamp) {
  constexpr int bands = 16;
  auto band_srgb = [](int band) { return band / (bands - 1.0); };
  std::string path =
      save_picture(make_picture(32 * bands, 256, 1,
                                [&](int x, int, int) { return band_srgb(x / 32); }),
                   "ramp.png");
  const struct {
    const char *method;
    const char *gamma;
    double tolerance;
  } cases[] = {
      {"floyd-steinberg", "1", 0.03}, // true to the light
      {"ordered", "1", 0.01},         // steps of 1/256
      {"atkinson", "1", 0.12},        // its loss of a quarter of the error
      {"floyd-steinberg", "2", 0.03}, // the square root of the light
      {"floyd-steinberg", "0.5", 0.03}, {"ordered", "1.5", 0.01},
  };
  for (const auto &c : cases) {
    bitmap b = convert(path, {"--dither", c.method, "--gamma", c.gamma});
    for (int band = 0; band < bands; ++band) {
      double light = light_of(std::round(band_srgb(band) * 255) / 255);
      double tone = std::pow(light, 1 / std::stod(c.gamma));
      EXPECT_NEAR(b.white(band * 32 + 2, 2, band * 32 + 30, 254), tone, c.tolerance)
          << c.method << " --gamma " << c.gamma << ", band " << band;
    }
  }
  bitmap fs = convert(path);
  bitmap named = convert(path, {"--dither", "floyd-steinberg", "--gamma", "auto"});
  EXPECT_EQ(fs.pixels, named.pixels) << "the default is floyd-steinberg, gamma auto";
  // A ramp is not mostly black: its gamma is 1.5.
  EXPECT_EQ(fs.pixels, convert(path, {"--gamma", "1.5"}).pixels);
  // Threshold: white where the tone is at least one half.
  bitmap threshold = convert(path, {"--dither", "threshold", "--gamma", "1"});
  for (int band = 0; band < bands; ++band) {
    double light = light_of(std::round(band_srgb(band) * 255) / 255);
    EXPECT_EQ(threshold.white(band * 32, 0, band * 32 + 32, 256), light >= 0.5 ? 1 : 0)
        << "band " << band;
  }
}

// A gamma that starts with its point is taken, and is not 1; auto after
// another gamma is the default.
TEST(Picture, GammaGivenAsWritten) {
  std::string path =
      save_picture(make_picture(64, 64, 1, [](int x, int, int) { return x / 63.0; }),
                   "small-ramp.png");
  EXPECT_NE(convert(path, {"--gamma", ".8"}).pixels,
            convert(path, {"--gamma", "1"}).pixels);
  EXPECT_EQ(convert(path, {"--gamma", "2", "--gamma", "auto"}).pixels,
            convert(path).pixels);
}

// The default tone: gamma 1.5, down to 1 for a picture mostly black (a
// night sky: black with a few stars). Each share of black pixels is drawn as
// a black part of a picture whose other part is a mid grey.
TEST(Picture, TheDefaultGammaByTheShareOfBlack) {
  const struct {
    int black_rows; // of 100
    const char *gamma;
  } cases[] = {
      {0, "1.5"}, {50, "1.5"}, {60, "1.3"}, {75, "1"}, {95, "1"},
  };
  for (const auto &c : cases) {
    std::string path = save_picture(
        make_picture(100, 100, 1,
                     [&](int, int y, int) { return y < c.black_rows ? 0.0 : 0.5; }),
        "black-" + std::to_string(c.black_rows) + ".png");
    EXPECT_EQ(convert(path).pixels, convert(path, {"--gamma", c.gamma}).pixels)
        << c.black_rows << "% black";
  }
}

TEST(Picture, MidGreyGivesItsLinearLuminance) {
  std::string path =
      save_picture(make_picture(300, 300, 3, [](int, int, int) { return 128 / 255.0; }),
                   "mid.jpg[Q=100]");
  EXPECT_NEAR(convert(path, {"--gamma", "1"}).white(0, 0, 300, 300),
              light_of(128 / 255.0), 0.01);
}

// Ordered dithering gives each pixel by its light and place alone: a
// picture changed in one corner keeps every dot elsewhere.
TEST(Picture, OrderedDotsStayFromOneFrameToTheNext) {
  auto frame = [](bool changed) {
    return make_picture(128, 128, 1, [changed](int x, int y, int) {
      return changed && x < 32 && y < 32 ? 0.9 : (x + y) / 256.0;
    });
  };
  bitmap a = convert(save_picture(frame(false), "frame1.png"), {"--dither", "ordered"});
  bitmap b = convert(save_picture(frame(true), "frame2.png"), {"--dither", "ordered"});
  int differing_outside = 0;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x)
      if (!(x < 32 && y < 32))
        differing_outside += a.at(x, y) != b.at(x, y);
  EXPECT_EQ(differing_outside, 0);
  EXPECT_NE(a.pixels, b.pixels);
}

// ---- the stream

// --pbm writes the dithered bitmap; pbm2bitgraph's stream of it is
// img2bitgraph's, byte for byte, with the same code and lead-in.
TEST(Picture, PbmThroughPbm2bitgraphIsTheStream) {
  std::string path =
      save_picture(make_picture(333, 251, 3,
                                [](int x, int y, int band) {
                                  return ((x * 7 + y * 3 + band * 50) % 256) / 255.0;
                                }),
                   "identity.jpg");
  const struct {
    std::vector<std::string> options;
    std::vector<std::string> converter_args;
  } cases[] = {
      {{}, {}},
      {{"--code", "7"}, {"7"}},
      {{"--lead-in", "-2,5"}, {"-2", "5"}},
      {{"--code=9", "--lead-in=1,2", "--dither", "atkinson"}, {"9", "1", "2"}},
      // the ends of the numbers' range
      {{"--code", "-2147483648", "--lead-in", "2147483647,-2147483648"},
       {"-2147483648", "2147483647", "-2147483648"}},
  };
  for (const auto &c : cases) {
    std::vector<std::string> pbm_args = c.options;
    pbm_args.insert(pbm_args.end(), {"--pbm", path});
    program_run pbm = picture(pbm_args);
    ASSERT_EQ(pbm.status, 0) << pbm.err;
    ASSERT_EQ(pbm.out.substr(0, 3), "P4\n");
    program_run through = run_program(converter, c.converter_args, pbm.out);
    std::vector<std::string> stream_args = c.options;
    stream_args.push_back(path);
    program_run stream = picture(stream_args);
    ASSERT_EQ(stream.status, 0) << stream.err;
    EXPECT_EQ(stream.out, through.out) << c.converter_args.size();
  }
}

// ---- several files, failures and standard input

std::string jpeg_bytes() {
  static const std::string bytes =
      read_file(save_picture(make_picture(400, 300, 3,
                                          [](int x, int y, int b) {
                                            return ((x + y * 2 + b * 40) % 200) / 199.0;
                                          }),
                             "good.jpg"));
  return bytes;
}

std::string png_bytes() {
  static const std::string bytes = read_file(save_picture(
      make_picture(300, 200, 1, [](int x, int y, int) { return ((x * y) % 97) / 96.0; }),
      "good.png"));
  return bytes;
}

TEST(Picture, SeveralFilesOneStreamEachInOrderAndOneBad) {
  std::string a = save_bytes(jpeg_bytes(), "a.jpg");
  std::string b = save_bytes(png_bytes(), "b.png");
  std::string alone_a = picture({a}).out;
  std::string alone_b = picture({b}).out;
  program_run run = picture({a, picture_path("missing.png"), b, a});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, alone_a + alone_b + alone_a);
  EXPECT_EQ(run.err, "img2bitgraph: " + picture_path("missing.png") + ": not found\n");
  program_run good = picture({b, a});
  EXPECT_EQ(good.status, 0);
  EXPECT_EQ(good.err, "");
  EXPECT_EQ(good.out, alone_b + alone_a);
}

// A PNG whose header says width x height, grey or, interlaced, RGBA, then a
// few bytes of pixel data and its end, each chunk with a correct checksum.
std::string png_header_of(unsigned width, unsigned height, bool interlaced = false) {
  auto crc32 = [](const std::string &bytes) {
    unsigned long crc = 0xFFFFFFFF;
    for (unsigned char c : bytes) {
      crc ^= c;
      for (int k = 0; k < 8; ++k)
        crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return crc ^ 0xFFFFFFFF;
  };
  auto big_endian = [](unsigned long v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
      s[i] = static_cast<char>(v >> (24 - 8 * i));
    return s;
  };
  auto chunk = [&](const std::string &type, const std::string &data) {
    return big_endian(data.size()) + type + data + big_endian(crc32(type + data));
  };
  return "\x89PNG\r\n\x1a\n"s +
         chunk("IHDR",
               big_endian(width) + big_endian(height) +
                   (interlaced ? "\x08\x06\x00\x00\x01"s : "\x08\x00\x00\x00\x00"s)) +
         chunk("IDAT", "\x78\x9c\x01\x02\x03"s) + chunk("IEND", "");
}

// A GIF of one frame of width x height, of which its data draws one pixel.
std::string gif_screen_of(unsigned width, unsigned height) {
  auto little_endian = [](unsigned v) {
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
  };
  std::string size = little_endian(width) + little_endian(height);
  return "GIF89a"s + size + "\x80\0\0\0\0\0\xFF\xFF\xFF,\0\0\0\0"s + size +
         "\0\x02\x02\x44\x01\0;"s;
}

// A small progressive JPEG whose frame header says width x height.
std::string progressive_jpeg_of(unsigned width, unsigned height) {
  VImage grey = make_picture(16, 16, 1, [](int x, int, int) { return x / 15.0; });
  std::string jpeg = read_file(save_picture(grey, "small.jpg[interlace]"));
  // FF C2, the segment's length (2 bytes), the precision, then the height
  // and the width (2 bytes each, big-endian)
  std::size_t frame = jpeg.find("\xFF\xC2"s);
  EXPECT_NE(frame, std::string::npos);
  const unsigned sides[] = {height, width};
  for (int i = 0; i < 2; ++i) {
    jpeg[frame + 5 + 2 * i] = static_cast<char>(sides[i] >> 8);
    jpeg[frame + 6 + 2 * i] = static_cast<char>(sides[i] & 0xFF);
  }
  return jpeg;
}

// A WebP of the simple lossy layout ("VP8 ") whose frame header says width
// x height, with a few bytes of data after it.
std::string lossy_webp_of(unsigned width, unsigned height) {
  std::string frame = "\x50\x02\x00\x9d\x01\x2a"s; // a key frame, its start code
  frame += static_cast<char>(width & 0xFF);
  frame += static_cast<char>(width >> 8);
  frame += static_cast<char>(height & 0xFF);
  frame += static_cast<char>(height >> 8);
  frame += std::string(22, '\0');
  auto little_endian = [](std::size_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
      s[i] = static_cast<char>(v >> (8 * i));
    return s;
  };
  std::string chunk = "VP8 " + little_endian(frame.size()) + frame;
  return "RIFF" + little_endian(4 + chunk.size()) + "WEBP" + chunk;
}

// A lossless WebP ("VP8L") whose header says width x height, with a few
// bytes of data after it.
std::string lossless_webp_of(unsigned width, unsigned height) {
  unsigned long bits = (width - 1) | static_cast<unsigned long>(height - 1) << 14;
  std::string frame = "\x2f"s;
  for (int i = 0; i < 4; ++i)
    frame += static_cast<char>(bits >> (8 * i));
  frame += std::string(11, '\0');
  std::string chunk = "VP8L"s + static_cast<char>(frame.size()) + "\0\0\0"s + frame;
  return "RIFF"s + static_cast<char>(4 + chunk.size()) + "\0\0\0WEBP"s + chunk;
}

// A tiled TIFF, 8-bit RGB, whose directory says width x height in tiles of
// tile_width x tile_height, as many tiles as its 64 x 64 pixels in tiles of
// 16 x 16 have: 16. Its tiles' data are those of the small picture.
std::string tiled_tiff_of(unsigned width, unsigned height, unsigned tile_width,
                          unsigned tile_height) {
  VImage small = make_picture(64, 64, 3, [](int x, int, int) { return x / 63.0; });
  std::string tiff =
      read_file(save_picture(small, "tiles.tif[tile,tile-width=16,tile-height=16]"));
  EXPECT_EQ(tiff.substr(0, 4), "II*\0"s);
  auto number = [&](std::size_t at, int size) {
    unsigned long value = 0;
    for (int i = size - 1; i >= 0; --i)
      value = value << 8 | static_cast<unsigned char>(tiff[at + i]);
    return value;
  };
  std::size_t directory = number(4, 4);
  for (unsigned long i = 0; i < number(directory, 2); ++i) {
    std::size_t entry = directory + 2 + 12 * i;
    unsigned long tag = number(entry, 2);
    unsigned value = tag == 256   ? width
                     : tag == 257 ? height
                     : tag == 322 ? tile_width
                     : tag == 323 ? tile_height
                                  : 0;
    if (value == 0)
      continue;
    int size = number(entry + 2, 2) == 3 ? 2 : 4; // SHORT or LONG
    for (int k = 0; k < size; ++k)
      tiff[entry + 8 + k] = static_cast<char>(value >> (8 * k));
  }
  return tiff;
}

// A sequential JPEG (SOF0) of three components whose first scan holds only
// the first, so that the loader decodes it whole, as a progressive one;
// its frame header says width x height. Only its header is whole.
std::string several_scans_jpeg_of(unsigned width, unsigned height) {
  VImage colour =
      make_picture(16, 16, 3, [](int x, int, int band) { return band * x / 45.0; });
  std::string jpeg = read_file(save_picture(colour, "sequential.jpg"));
  std::size_t frame = jpeg.find("\xFF\xC0"s);
  std::size_t scan = jpeg.find("\xFF\xDA"s);
  EXPECT_NE(frame, std::string::npos);
  EXPECT_NE(scan, std::string::npos);
  const unsigned sides[] = {height, width};
  for (int i = 0; i < 2; ++i) {
    jpeg[frame + 5 + 2 * i] = static_cast<char>(sides[i] >> 8);
    jpeg[frame + 6 + 2 * i] = static_cast<char>(sides[i] & 0xFF);
  }
  // FF DA, its length, one component (the first's id and tables), the
  // spectral range 0 to 63 and no approximation
  std::string one =
      "\xFF\xDA\x00\x08\x01"s + jpeg[scan + 5] + jpeg[scan + 6] + "\x00\x3F\x00"s;
  return jpeg.substr(0, scan) + one + std::string(64, '\x55') + "\xFF\xD9"s;
}

TEST(Picture, EachFailureIsOneLineAndWritesNothing) {
  std::string jpeg = jpeg_bytes();
  std::string png = png_bytes();
  VImage halves =
      make_picture(64, 16, 3, [](int x, int, int) { return x < 32 ? 0.0 : 1.0; });
  std::string tiff = read_file(save_picture(halves, "whole.tif"));
  std::string gif = read_file(save_picture(halves, "whole.gif"));
  // A folder where a file is expected.
  std::string folder = picture_path("folder");
  mkdir(folder.c_str(), 0700);
  const struct {
    const char *name;
    std::string path;
    std::vector<std::string> options;
    std::string message; // after "img2bitgraph: PATH: "
  } cases[] = {
      {"not found", picture_path("nothing.jpg"), {}, "not found"},
      // named whole, past the 255 bytes of a file name
      {"a long name",
       picture_path(std::string(200, 'd') + "/" + std::string(200, 'n')),
       {},
       "not found\n"},
      {"a folder", folder, {}, "a folder, not a picture"},
      {"empty", save_bytes("", "empty.png"), {}, "empty, not a picture"},
      {"text",
       save_bytes("hello, world\n", "notes.txt"),
       {},
       "not a picture (in none of the formats read: JPEG, PNG, GIF, WebP, TIFF, HEIF, "
       "AVIF, PBM, PGM or PPM)\n"},
      {"zero bytes",
       save_bytes(std::string(1000, '\0'), "zeros.png"),
       {},
       "not a picture ("},
      {"a stream",
       save_bytes("\33P:3;1;1s\n0\33\\\n", "x.bg"),
       {},
       "a BitGraph stream already, not a picture (bitgraph2pbm reads it)\n"},
      {"a format not read",
       save_bytes("BM\x3A\0\0\0\0\0\0\0\x36\0\0\0"s + std::string(40, '\0'), "a.bmp"),
       {},
       "a BMP image, a format img2bitgraph does not read (JPEG, PNG, GIF, WebP, TIFF, "
       "HEIF, AVIF, PBM, PGM or PPM): convert it to PNG first\n"},
      // As an editor writes it: its first element after 1000 bytes of prolog.
      {"an SVG drawing",
       save_bytes("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- " +
                      std::string(900, 'x') +
                      " -->\n<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
                      "\"svg11.dtd\">\n<svg width=\"8\" height=\"8\"/>\n",
                  "drawing.svg"),
       {},
       "an SVG image, a format img2bitgraph does not read (JPEG, PNG, GIF, WebP, TIFF, "
       "HEIF, AVIF, PBM, PGM or PPM): convert it to PNG first\n"},
      {"a PDF document",
       save_bytes("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n1 0 obj\n", "page.pdf"),
       {},
       "a PDF document, a format img2bitgraph does not read (JPEG, PNG, GIF, WebP, TIFF, "
       "HEIF, AVIF, PBM, PGM or PPM): convert it to PNG first\n"},
      {"cut-short JPEG",
       save_bytes(jpeg.substr(0, jpeg.size() / 2), "cut.jpg"),
       {},
       "a JPEG image cut short\n"},
      // Its data stops halfway, and its end marker follows: the decoder
      // would give the rest of its rows flat grey.
      {"JPEG cut, then ended",
       save_bytes(jpeg.substr(0, jpeg.size() / 2) + "\xFF\xD9", "ended.jpg"),
       {},
       "a damaged JPEG image: its data breaks off before its last row\n"},
      // Whole, but a marker where its data should go on.
      {"JPEG damaged inside",
       save_bytes(jpeg.substr(0, jpeg.size() / 2) + "\xFF\xE0" +
                      jpeg.substr(jpeg.size() / 2 + 2),
                  "damaged.jpg"),
       {},
       "a damaged JPEG image: its data breaks off before its last row\n"},
      {"cut-short PNG",
       save_bytes(png.substr(0, png.size() - 20), "cut.png"),
       {},
       "a PNG image cut short\n"},
      {"TIFF cut at its header",
       save_bytes(tiff.substr(0, 8), "header.tif"),
       {},
       "a TIFF image cut short\n"},
      {"TIFF without its last byte",
       save_bytes(tiff.substr(0, tiff.size() - 1), "last.tif"),
       {},
       "a TIFF image cut short\n"},
      // Its one field's type is an 8-byte number, which only a BigTIFF's
      // 8-byte fields hold: read as one here, it would reach past the field.
      {"TIFF with an 8-byte number in a 4-byte field",
       save_bytes("II*\0\x08\0\0\0\x01\0\x42\x01\x10\0\x01\0\0\0\0\x10\0\0\0\0\0\0"s,
                  "long8.tif"),
       {},
       "a TIFF image cut short\n"},
      {"GIF cut short",
       save_bytes(gif.substr(0, gif.size() / 2), "cut.gif"),
       {},
       "a GIF image cut short"},
      {"above --max-pixels",
       save_bytes(jpeg, "large.jpg"),
       {"--max-pixels", "119999"},
       "too large: a JPEG image of 400 x 300 pixels, more than 119999 (--max-pixels)\n"},
      {"above the default limit",
       save_bytes(png_header_of(20000, 20000), "bomb.png"),
       {},
       "too large: a PNG image of 20000 x 20000 pixels, more than 268435456 "
       "(--max-pixels)\n"},
      // Formats that are decoded whole, under the pixel limit but above what
      // they may take while decoding.
      {"an interlaced PNG bomb",
       save_bytes(png_header_of(16000, 16000, true), "interlaced.png"),
       {},
       "too large to decode: a PNG image of 16000 x 16000 pixels, interlaced, is decoded "
       "whole, and img2bitgraph takes at most "},
      {"a progressive JPEG bomb",
       save_bytes(progressive_jpeg_of(16384, 16384), "progressive.jpg"),
       {},
       "too large to decode: a JPEG image of 16384 x 16384 pixels, progressive, is "
       "decoded "
       "whole, and img2bitgraph takes at most "},
      {"a side libvips does not take",
       save_bytes(png_header_of(268435456, 1), "wide.png"),
       {},
       "too large: a PNG image of 268435456 x 1 pixels, a side more than the 10000000 "
       "pixels that libvips reads\n"},
      // libvips's loader would take a side of 0 for 1
      {"a PPM of no pixels",
       save_bytes("P6\n0 0\n255\n", "none.ppm"),
       {},
       "a damaged PPM image: its width is 0\n"},
      {"a raw PGM with a comment before its pixels",
       save_bytes("P5 2 1 255#\nab", "comment.pgm"),
       {},
       "a damaged PGM image: its largest sample value is not a number\n"},
      {"a PBM cut in its header",
       save_bytes("P1\n# a picture\n12", "header.pbm"),
       {},
       "a PBM image cut short\n"},
      {"a GIF bomb",
       save_bytes(gif_screen_of(16000, 16000), "bomb.gif"),
       {},
       "too large to decode: a GIF image of 16000 x 16000 pixels is decoded whole, and "
       "img2bitgraph takes at most "},
  };
  for (const auto &c : cases) {
    std::vector<std::string> args = c.options;
    args.push_back(c.path);
    program_run run = picture(args);
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_TRUE(run.out.empty()) << c.name;
    std::string prefix = "img2bitgraph: " + c.path + ": " + c.message;
    EXPECT_EQ(run.err.substr(0, prefix.size()), prefix) << c.name;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << c.name << ": " << run.err;
  }
  // At the limit itself, the picture is read.
  EXPECT_EQ(picture({"--max-pixels", "120000", save_bytes(jpeg, "large.jpg")}).status, 0);
}

// The filters point a picture of the formats in img2bitgraph_reads to
// img2bitgraph: it reads each of them (the shortest input of each format is
// refused as cut short or damaged, or for want of libvips's module), and
// refuses every other format by name.
TEST(Picture, ReadsTheFormatsTheFiltersPointTo) {
  const std::string not_read = ", a format img2bitgraph does not read (";
  for (const auto &sig : signatures) {
    if (sig.format == file_format::bitgraph)
      continue; // not a picture
    program_run run = picture({}, sig.shortest);
    EXPECT_EQ(run.status, 1) << sig.name;
    EXPECT_EQ(run.out, "") << sig.name;
    std::string name = sig.name;
    name = name.substr(name.find(' ') + 1); // "PNG image", after "a" or "an"
    EXPECT_EQ(run.err.find("img2bitgraph: standard input: "), 0) << sig.name;
    EXPECT_NE(run.err.find(name), std::string::npos) << sig.name << ": " << run.err;
    EXPECT_EQ(run.err.find(not_read) == std::string::npos, img2bitgraph_reads(sig.format))
        << sig.name << ": " << run.err;
  }
}

TEST(Picture, RefusedOptionsEndTheRunAtOnce) {
  const std::string lead_in =
      "img2bitgraph: --lead-in takes A,B, each a whole number from "
      "-2147483648 to 2147483647, not '";
  const std::string code =
      "img2bitgraph: --code takes a whole number from -2147483648 to 2147483647, not '";
  const std::string gamma =
      "img2bitgraph: --gamma takes auto or a number from 0.2 to 5, not '";
  const std::string usage = "' (img2bitgraph --help shows the usage)\n";
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--size", "0x5"},
       "img2bitgraph: --size takes WIDTHxHEIGHT, each from 1 to 8192, not '0x5' "
       "(img2bitgraph --help shows the usage)\n"},
      {{"--size", "8193x5"},
       "img2bitgraph: --size takes WIDTHxHEIGHT, each from 1 to 8192, not '8193x5' "
       "(img2bitgraph --help shows the usage)\n"},
      {{"--dither", "random"},
       "img2bitgraph: --dither takes floyd-steinberg, atkinson, ordered or threshold, "
       "not 'random' (img2bitgraph --help shows the usage)\n"},
      {{"--background", "grey"},
       "img2bitgraph: --background takes white or black, not 'grey' (img2bitgraph "
       "--help shows the usage)\n"},
      {{"--lead-in", "5"}, lead_in + "5" + usage},
      {{"--lead-in", "a,b"}, lead_in + "a,b" + usage},
      // numbers are whole numbers, not text that starts with one
      {{"--lead-in", "1,2x"}, lead_in + "1,2x" + usage},
      {{"--lead-in", "1;2"}, lead_in + "1;2" + usage},
      {{"--lead-in", "1,2147483648"}, lead_in + "1,2147483648" + usage},
      // a file name taken for the code by mistake
      {{"--code", "x.jpg"}, code + "x.jpg" + usage},
      {{"--code", "3x"}, code + "3x" + usage},
      {{"--code", "-2147483649"}, code + "-2147483649" + usage},
      {{"--code", "+3"}, code + "+3" + usage},
      {{"--max-pixels", "-1"},
       "img2bitgraph: --max-pixels takes a whole number of pixels, from 1 to "
       "1099511627776, not '-1' (img2bitgraph --help shows the usage)\n"},
      {{"--gamma", "0"}, gamma + "0" + usage},
      {{"--gamma", "-1"}, gamma + "-1" + usage},
      {{"--gamma", "5.1"}, gamma + "5.1" + usage},
      {{"--gamma", "1.5x"}, gamma + "1.5x" + usage},
      {{"--gamma", "nan"}, gamma + "nan" + usage},
      {{"--gamma", "Auto"}, gamma + "Auto" + usage},
      {{"--gamma", ""}, gamma + usage},
      {{"--colour"},
       "img2bitgraph: no option --colour (img2bitgraph --help shows the usage)\n"},
      {{"--size"},
       "img2bitgraph: --size needs a value (img2bitgraph --help shows the usage)\n"},
  };
  std::string good = save_bytes(png_bytes(), "options.png");
  for (const auto &c : cases) {
    std::vector<std::string> args = c.args;
    if (c.args.size() > 1)
      args.push_back(good);
    program_run run = picture(args);
    EXPECT_EQ(run.status, 1) << c.err;
    EXPECT_EQ(run.out, "") << c.err;
    EXPECT_EQ(run.err, c.err);
  }
  program_run help = picture({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.substr(0, 20), "Usage: img2bitgraph ");
  EXPECT_EQ(picture({"--version"}).out, "img2bitgraph " PROJECT_VERSION "\n");
}

// An unknown option gets its message in one of three forms: with the option
// meant (options.h's meant_option), with the pointer to --help alone when
// that is --help, or with no option meant.
TEST(Picture, UnknownOptionsNameTheOneMeant) {
  const struct {
    const char *argument;
    std::string err;
  } cases[] = {
      {"-h", "img2bitgraph: no option -h: img2bitgraph --help shows the usage\n"},
      {"--method=atkinson", "img2bitgraph: no option --method=atkinson; did you mean "
                            "--dither? (img2bitgraph --help shows the usage)\n"},
      {"--colour", "img2bitgraph: no option --colour (img2bitgraph --help shows the "
                   "usage)\n"},
  };
  for (const auto &c : cases) {
    program_run run = picture({c.argument, "x.png"});
    EXPECT_EQ(run.status, 1) << c.argument;
    EXPECT_EQ(run.err, c.err);
  }
}

TEST(Picture, StandardInput) {
  std::string jpeg = jpeg_bytes();
  std::string path = save_bytes(jpeg, "stdin.jpg");
  program_run from_file = picture({path});
  ASSERT_EQ(from_file.status, 0);
  // From a pipe: decoded at 1/2 as from a file, which needs the header read
  // twice.
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  pid_t writer = fork();
  if (writer == 0) {
    close(pipe_fds[0]);
    std::size_t done = 0;
    while (done < jpeg.size()) {
      ssize_t n = write(pipe_fds[1], jpeg.data() + done, jpeg.size() - done);
      if (n <= 0)
        _exit(1);
      done += static_cast<std::size_t>(n);
    }
    _exit(0);
  }
  close(pipe_fds[1]);
  program_run piped = run_program_on(program, {"--size", "100x100"}, pipe_fds[0]);
  close(pipe_fds[0]);
  waitpid(writer, nullptr, 0);
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, picture({"--size", "100x100", path}).out);
  // From a FIFO named as a file, which can be read only once.
  std::string fifo = picture_path("picture.fifo");
  std::remove(fifo.c_str());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  writer = fork();
  if (writer == 0) {
    std::FILE *out = std::fopen(fifo.c_str(), "wb");
    _exit(out != nullptr &&
                  std::fwrite(jpeg.data(), 1, jpeg.size(), out) == jpeg.size() &&
                  std::fclose(out) == 0
              ? 0
              : 1);
  }
  // (A run that opened it again would wait for a writer: ended after 10 s.)
  program_run named =
      run_program(program, {"--size", "100x100", fifo}, "", nullptr, [] { alarm(10); });
  waitpid(writer, nullptr, 0);
  EXPECT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(named.out, piped.out);
  std::remove(fifo.c_str());
  // From a file on standard input, with and without "-", and "-" among files.
  EXPECT_EQ(picture({}, jpeg).out, from_file.out);
  EXPECT_EQ(picture({"-"}, jpeg).out, from_file.out);
  EXPECT_EQ(picture({path, "-", path}, jpeg).out,
            from_file.out + from_file.out + from_file.out);
  program_run empty = picture({}, "");
  EXPECT_EQ(empty.status, 1);
  EXPECT_EQ(empty.err, "img2bitgraph: standard input: empty, not a picture\n");
  // Named twice, it is refused before anything is read or written.
  for (const std::vector<std::string> &twice :
       {std::vector<std::string>{"-", "-"}, std::vector<std::string>{"-", path, "-"}}) {
    program_run run = picture(twice, jpeg);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "img2bitgraph: standard input (-) is named more than once: it can be "
              "read only once (img2bitgraph --help shows the usage)\n");
  }
}

// A run on standard input from a writer that writes start, then fill until
// length bytes in all (-1: until the run closes the pipe).
program_run picture_of_endless(const std::vector<std::string> &args,
                               const std::string &start, char fill,
                               long long length = -1) {
  int pipe_fds[2];
  EXPECT_EQ(pipe(pipe_fds), 0);
  pid_t writer = fork();
  if (writer == 0) {
    close(pipe_fds[0]);
    signal(SIGPIPE, SIG_DFL);
    std::string more(65536, fill);
    if (write(pipe_fds[1], start.data(), start.size()) < 0)
      _exit(0);
    long long left = length - static_cast<long long>(start.size());
    while (length < 0 || left > 0) {
      std::size_t size = length < 0 ? more.size()
                                    : static_cast<std::size_t>(std::min<long long>(
                                          left, static_cast<long long>(more.size())));
      ssize_t put = write(pipe_fds[1], more.data(), size);
      if (put <= 0)
        break;
      left -= put;
    }
    _exit(0);
  }
  close(pipe_fds[1]);
  // (A run that did not end would be ended after 20 s by SIGALRM.)
  program_run run =
      run_program_on(program, args, pipe_fds[0], nullptr, [] { alarm(20); });
  close(pipe_fds[0]);
  kill(writer, SIGKILL);
  waitpid(writer, nullptr, 0);
  return run;
}

// Input that never ends, or that brings no line end for a format's sniffing
// to stop at, is refused by its first bytes; a picture's data through a pipe
// is read up to 256 MiB.
TEST(Picture, EndlessInputEndsWithOneLine) {
  std::string not_a_picture =
      "not a picture (in none of the formats read: JPEG, PNG, GIF, "
      "WebP, TIFF, HEIF, AVIF, PBM, PGM or PPM)\n";
  program_run device =
      run_program(program, {"/dev/zero"}, "", nullptr, [] { alarm(20); });
  EXPECT_EQ(device.status, 1);
  EXPECT_EQ(device.err, "img2bitgraph: /dev/zero: " + not_a_picture);
  program_run zeros = picture_of_endless({}, "", '\0');
  EXPECT_EQ(zeros.status, 1);
  EXPECT_EQ(zeros.err, "img2bitgraph: standard input: " + not_a_picture);
  // A TIFF whose directory lies 2 GiB in: a pipe cannot seek there.
  program_run far = picture_of_endless({}, "II*\0\xF0\xFF\xFF\x7F"s, '\0');
  EXPECT_EQ(far.status, 1);
  EXPECT_EQ(far.out, "");
  EXPECT_EQ(far.err,
            "img2bitgraph: standard input: more than 256 MiB through a pipe: give "
            "the picture as a file\n");
}

// Pictures whose decoding would hold more than the 320 MiB that a run may
// take are refused before they are decoded, each message quoting the most
// pixels of that format and kind that fit (320 MiB over its bytes per
// pixel), in full; --max-pixels lifts that limit.
TEST(Picture, DecodeBudgetQuotesTheLimitOfEachFormat) {
  const std::string whole = " is decoded whole, and img2bitgraph takes at most ";
  const std::string lifts = " pixels of it (--max-pixels sets the limit)\n";
  std::string tiled = tiled_tiff_of(16384, 16384, 4096, 4096);
  const struct {
    const char *name;
    std::string bytes;
    std::vector<std::string> options;
    std::string message; // after "img2bitgraph: PATH: "
  } cases[] = {
      // 6 bytes a pixel: 335544320 / 6
      {"GIF",
       gif_screen_of(16000, 16000),
       {},
       "too large to decode: a GIF image of 16000 x 16000 pixels" + whole + "55924053" +
           lifts},
      // RGBA: 1.1 x 4 bytes a pixel
      {"interlaced PNG",
       png_header_of(16000, 16000, true),
       {},
       "too large to decode: a PNG image of 16000 x 16000 pixels, interlaced," + whole +
           "76260072" + lifts},
      // grey: 2 x 1 bytes a pixel
      {"progressive JPEG",
       progressive_jpeg_of(16384, 16384),
       {},
       "too large to decode: a JPEG image of 16384 x 16384 pixels, progressive," + whole +
           "167772160" + lifts},
      // colour: 2 x 3 bytes a pixel
      {"JPEG in several scans",
       several_scans_jpeg_of(16384, 16384),
       {},
       "too large to decode: a JPEG image of 16384 x 16384 pixels, in several scans," +
           whole + "55924053" + lifts},
      // 5 bytes a pixel (335544320 / 5, less a rounding)
      {"lossless WebP",
       lossless_webp_of(16383, 16383),
       {},
       "too large to decode: a WebP image of 16383 x 16383 pixels" + whole + "67108863" +
           lifts},
      // not shrunk for this size: libvips's frame, 4 bytes a pixel
      {"plain lossy WebP at its full size",
       lossy_webp_of(16383, 16383),
       {"--size", "8192x8192", "--enlarge"},
       "too large to decode: a WebP image of 16383 x 16383 pixels" + whole + "83886080" +
           lifts},
      // 3 bytes a pixel of 3 rows of tiles and 2 tiles more: a row of at
      // most (335544320 / 3 - 2 x 4096 x 4096) / 3 pixels
      {"tiled TIFF",
       tiled,
       {},
       "too large to decode: a TIFF image of 16384 x 16384 pixels in tiles of 4096 x "
       "4096 is decoded a row of tiles at a time, and img2bitgraph takes rows of at "
       "most 26097891" +
           lifts},
      // With --max-pixels, the pixels are its only limit: decoded, and
      // found damaged.
      {"lossless WebP, --max-pixels",
       lossless_webp_of(16383, 16383),
       {"--max-pixels", "268435456"},
       "a damaged WebP image"},
      // Shrunk by 10 as it is decoded, it holds 4 bytes a pixel of 1638 x
      // 1638: decoded, and
      // found damaged.
      {"plain lossy WebP shrunk",
       lossy_webp_of(16383, 16383),
       {},
       "a damaged WebP image"},
  };
  for (const auto &c : cases) {
    std::string path = save_bytes(c.bytes, "budget");
    std::vector<std::string> args = c.options;
    args.push_back(path);
    program_run run = picture(args);
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_EQ(run.out, "") << c.name;
    std::string expected = "img2bitgraph: " + path + ": " + c.message;
    EXPECT_EQ(run.err.substr(0, expected.size()), expected) << c.name;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << c.name << ": " << run.err;
  }
  // Through a pipe, a TIFF is held whole as well, which leaves less for
  // its tiles: (335544320 - its bytes) / 3 ...
  long long rows =
      ((335544320.0 - static_cast<double>(tiled.size())) / 3 - 2 * 4096.0 * 4096) / 3;
  program_run piped =
      picture_of_endless({}, tiled, '\0', static_cast<long long>(tiled.size()));
  EXPECT_EQ(piped.err, "img2bitgraph: standard input: too large to decode: a TIFF image "
                       "of 16384 x 16384 pixels in tiles of 4096 x 4096 is decoded a "
                       "row of tiles at a time, and img2bitgraph takes rows of at most " +
                           std::to_string(rows) + lifts);
}

// A raw PGM of 4416 x 60787 pixels whose header, padded by a comment, makes
// it 256 MiB (the most read through a pipe) and longer bytes.
std::string pgm_header_to_bound(int longer) {
  return "P5\n#" + std::string(44 + longer, 'x') + "\n4416 60787 255\n";
}

// A pipe or standard input is read up to 256 MiB and not a byte more: a
// picture of exactly that is read; one a byte longer passes the bound on
// its last row, while it is being rendered, and is refused.
TEST(Picture, PipeInputOfExactlyTheBoundIsRead) {
  const long long bound = 256LL * 1024 * 1024;
  program_run run = picture_of_endless({}, pgm_header_to_bound(0), '\0', bound);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
}

TEST(Picture, PipeInputPastTheBoundWhileRenderedIsRefused) {
  const long long bound = 256LL * 1024 * 1024;
  program_run run = picture_of_endless({}, pgm_header_to_bound(1), '\0', bound + 1);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "img2bitgraph: standard input: more than 256 MiB through a pipe: "
                     "give the picture as a file\n");
}

// A PNG chunk of type holding data, with its length and checksum.
std::string png_chunk(const std::string &type, const std::string &data) {
  unsigned long table[256];
  for (unsigned long n = 0; n < 256; ++n) {
    unsigned long c = n;
    for (int k = 0; k < 8; ++k)
      c = (c >> 1) ^ (0xEDB88320 & (0 - (c & 1)));
    table[n] = c;
  }
  unsigned long crc = 0xFFFFFFFF;
  for (unsigned char c : type + data)
    crc = table[(crc ^ c) & 0xFF] ^ (crc >> 8);
  crc ^= 0xFFFFFFFF;
  auto big_endian = [](unsigned long v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
      s[i] = static_cast<char>(v >> (24 - 8 * i));
    return s;
  };
  return big_endian(data.size()) + type + data + big_endian(crc);
}

// A PNG or a JPEG that brings more than 16 MiB of metadata before its
// pixels (EXIF, text, colour profiles: its loader holds them whole) is
// refused before it is loaded; metadata that it does not read, after a
// PNG's pixels, costs nothing and is not counted.
TEST(Picture, MetadataBeyondWhatIsReadIsRefused) {
  const long long limit = 16 * 1024 * 1024;
  VImage halves =
      make_picture(64, 16, 3, [](int x, int, int) { return x < 32 ? 0.0 : 1.0; });
  std::string plain_png = save_picture(halves, "plain.png");
  std::string png = read_file(plain_png);
  std::size_t pixels = png.find("IDAT") - 4;
  std::size_t end = png.find("IEND") - 4;
  auto png_with = [&](const std::string &chunks, std::size_t at) {
    return png.substr(0, at) + chunks + png.substr(at);
  };
  std::string exif = "MM\0*\0\0\0\x08"s;
  std::string plain_jpeg = save_picture(halves, "plain.jpg");
  std::string jpeg = read_file(plain_jpeg);
  // Its own application segments (a JFIF header, say): their lengths.
  long long own = 0;
  for (std::size_t at = 2; static_cast<unsigned char>(jpeg[at + 1]) != 0xDA;) {
    long long length = static_cast<unsigned char>(jpeg[at + 2]) << 8 |
                       static_cast<unsigned char>(jpeg[at + 3]);
    if ((static_cast<unsigned char>(jpeg[at + 1]) & 0xF0) == 0xE0)
      own += length;
    at += 2 + length;
  }
  // JPEG segments of APP15 up to bytes, each at most 65535 long with its
  // length's 2 bytes.
  auto jpeg_with = [&](long long bytes) {
    std::string segments;
    for (long long left = bytes - own; left > 0;) {
      long long length = std::min(left, 65535LL);
      segments += "\xFF\xEF"s + static_cast<char>(length >> 8) +
                  static_cast<char>(length & 0xFF) + std::string(length - 2, 'x');
      left -= length;
    }
    return jpeg.substr(0, 2) + segments + jpeg.substr(2);
  };
  auto refusal = [&](const char *format) {
    return std::string(": too much metadata: ") + format + " brings more than " +
           std::to_string(limit) +
           " bytes of EXIF, text or colour profiles before its pixels, which "
           "img2bitgraph "
           "does not read: remove its metadata first\n";
  };
  const struct {
    const char *name;
    std::string bytes;
    std::string refused; // "": converted
  } cases[] = {
      {"an eXIf chunk past the limit",
       png_with(png_chunk("eXIf", exif + std::string(limit + 1 - 8, '\0')), pixels),
       refusal("a PNG image")},
      {"text past the limit in two chunks",
       png_with(png_chunk("tEXt", "a\0"s + std::string(limit / 2 - 2, 'a')) +
                    png_chunk("iTXt", "b\0\0\0\0\0"s + std::string(limit / 2 - 5, 'b')),
                pixels),
       refusal("a PNG image")},
      {"an eXIf chunk past the limit after the pixels",
       png_with(png_chunk("eXIf", exif + std::string(limit + 1 - 8, '\0')), end), ""},
      {"a JPEG at the limit", jpeg_with(limit), ""},
      {"a JPEG past the limit", jpeg_with(limit + 1), refusal("a JPEG image")},
  };
  for (const auto &c : cases) {
    std::string path = save_bytes(c.bytes, "metadata");
    program_run run = picture({path});
    EXPECT_EQ(run.status, c.refused.empty() ? 0 : 1) << c.name;
    EXPECT_EQ(run.err, c.refused.empty() ? "" : "img2bitgraph: " + path + c.refused)
        << c.name;
    if (c.refused.empty()) {
      EXPECT_EQ(run.out, picture({c.bytes[0] == '\xFF' ? plain_jpeg : plain_png}).out)
          << c.name;
    }
  }
  // Through a pipe, no further than just past the limit is read.
  program_run piped = picture_of_endless({}, jpeg_with(limit + 1), 'x');
  EXPECT_EQ(piped.err, "img2bitgraph: standard input" + refusal("a JPEG image"));
}

// A lossy WebP turned by its orientation tag and shrunk as it is decoded:
// its stored 400 x 100 pixels (left half black) turned a quarter clockwise
// to 100 x 400, fitted to 25 x 100 (so shrunk by 2, to 200 x 50 as
// stored): the black half on top.
TEST(Picture, TurnedWebPShrunkAsDecoded) {
  VImage halves =
      make_picture(400, 100, 3, [](int x, int, int) { return x < 200 ? 0.0 : 1.0; });
  halves.set(VIPS_META_ORIENTATION, 6);
  bitmap b = convert(save_picture(halves, "turned.webp[Q=95]"), {"--size", "25x100"});
  ASSERT_EQ(b.width, 25);
  ASSERT_EQ(b.height, 100);
  EXPECT_LT(b.white(0, 0, 25, 48), 0.02);
  EXPECT_GT(b.white(0, 52, 25, 100), 0.98);
}

// The picture fuzzer's seeds, a small file of each format and kind read
// (after the fuzzer's three bytes of options), each converted by the
// program with nothing on standard error.
TEST(Picture, EveryKindOfFileInTheFuzzSeedsIsRead) {
  int seeds = 0;
  for (const auto &entry :
       std::filesystem::directory_iterator(FUZZ_DIR "/corpus/fuzz_picture")) {
    std::string file = read_file(entry.path()).substr(3);
    program_run run = picture({save_bytes(file, entry.path().filename())});
    EXPECT_EQ(run.status, 0) << entry.path() << ": " << run.err;
    EXPECT_EQ(run.err, "") << entry.path();
    EXPECT_EQ(run.out.substr(0, 3), "\33P:") << entry.path();
    ++seeds;
  }
  EXPECT_GT(seeds, 0);
}

// PBM, PGM and PPM, raw and plain, give the picture as a PNG of it does.
TEST(Picture, PnmFormatsReadAsPng) {
  VImage grey = make_picture(48, 20, 1, [](int x, int, int) { return x / 47.0; });
  VImage colour = make_picture(48, 20, 3, [](int x, int y, int band) {
    return band == 0 ? x / 47.0 : band == 1 ? y / 19.0 : 0.5;
  });
  VImage bits =
      make_picture(48, 20, 1, [](int x, int y, int) { return (x + y) % 3 == 0; });
  const struct {
    VImage picture;
    const char *name;
    char signature; // its second byte
  } cases[] = {
      {bits, "bits.pbm", '4'},     {bits, "plain.pbm[ascii]", '1'},
      {grey, "grey.pgm", '5'},     {grey, "plain.pgm[ascii]", '2'},
      {colour, "colour.ppm", '6'}, {colour, "plain.ppm[ascii]", '3'},
  };
  for (const auto &c : cases) {
    std::string path = save_picture(c.picture, c.name);
    path = path.substr(0, path.find('['));
    EXPECT_EQ(read_file(path).substr(0, 2), "P"s + c.signature) << c.name;
    std::string png = save_picture(c.picture, path.substr(path.rfind('/') + 1) + ".png");
    program_run run = picture({"--dither", "ordered", path});
    EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;
    EXPECT_TRUE(run.out == picture({"--dither", "ordered", png}).out) << c.name;
  }
}

// A pseudo-terminal's slave side, for standard input or output; the master
// side in *master.
int open_terminal(int *master) {
  *master = posix_openpt(O_RDWR | O_NOCTTY);
  EXPECT_GE(*master, 0);
  EXPECT_EQ(grantpt(*master), 0);
  EXPECT_EQ(unlockpt(*master), 0);
  return open(ptsname(*master), O_RDWR | O_NOCTTY);
}

// libvips reads some formats (AVIF, ImageMagick's) through modules, which
// the program loads only when a picture needs them: an AVIF after a PNG in
// one run, or on standard input, reads as the PNG does; a BMP, which only
// ImageMagick's loader would read, is refused by its signature.
TEST(Picture, FormatsFromLibvipsModulesAreLoadedWhenNeeded) {
  VImage halves =
      make_picture(64, 16, 3, [](int x, int, int) { return x < 32 ? 0.0 : 1.0; });
  std::string png = save_picture(halves, "halves.png");
  std::string avif;
  try {
    avif = save_picture(halves, "halves.avif[Q=100]");
  } catch (const vips::VError &) {
    GTEST_SKIP() << "this libvips writes no AVIF";
  }
  const std::vector<std::string> threshold = {"--dither", "threshold"};
  program_run alone = picture({"--dither", "threshold", png});
  program_run both = picture({"--dither", "threshold", png, avif});
  EXPECT_EQ(both.status, 0) << both.err;
  EXPECT_EQ(both.out, alone.out + alone.out);
  program_run piped = picture(threshold, read_file(avif));
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, alone.out);
  std::string bmp;
  try {
    bmp = save_picture(halves, "halves.bmp");
  } catch (const vips::VError &) {
    GTEST_SKIP() << "this libvips writes no BMP";
  }
  program_run blocked = picture({png, avif, bmp});
  EXPECT_EQ(blocked.status, 1);
  EXPECT_EQ(blocked.err,
            "img2bitgraph: " + bmp +
                ": a BMP image, a format img2bitgraph does not read (JPEG, "
                "PNG, GIF, WebP, TIFF, HEIF, AVIF, PBM, PGM or PPM): convert "
                "it to PNG first\n");
}

// A VIPSHOME of the user's own names where the modules are: in the folder
// named as libvips's folder of libraries is, under that prefix.
TEST(Picture, ModulesUnderTheUsersVipshome) {
  std::string avif;
  try {
    avif = save_picture(make_picture(64, 16, 3, [](int, int, int) { return 1.0; }),
                        "white.avif");
  } catch (const vips::VError &) {
    GTEST_SKIP() << "this libvips writes no AVIF";
  }
  std::string libdir = VIPS_LIBDIR;
  std::string modules = "vips-modules-" + std::to_string(vips_version(0)) + "." +
                        std::to_string(vips_version(1));
  std::string prefix = picture_path("prefix");
  std::string folder = prefix + libdir.substr(libdir.rfind('/'));
  mkdir(prefix.c_str(), 0700);
  mkdir(folder.c_str(), 0700);
  ASSERT_EQ(symlink((libdir + "/" + modules).c_str(), (folder + "/" + modules).c_str()),
            0)
      << std::strerror(errno);
  std::string empty = picture_path("empty-prefix");
  mkdir(empty.c_str(), 0700);
  const char *kept = std::getenv("VIPSHOME"); // libvips sets it in this process
  std::string kept_home = kept != nullptr ? kept : "";
  setenv("VIPSHOME", prefix.c_str(), 1);
  program_run found = picture({avif});
  setenv("VIPSHOME", empty.c_str(), 1);
  program_run none = picture({avif});
  if (kept != nullptr)
    setenv("VIPSHOME", kept_home.c_str(), 1);
  else
    unsetenv("VIPSHOME");
  EXPECT_EQ(found.status, 0) << found.err;
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, "img2bitgraph: " + avif +
                          ": an AVIF image, which this libvips does not read: its module "
                          "for the format is not installed\n");
}

TEST(Picture, StandardInputOnATerminalIsRefusedAtOnce) {
  int master = 0;
  int slave = open_terminal(&master);
  for (const std::vector<std::string> &args :
       {std::vector<std::string>{},
        std::vector<std::string>{save_bytes(png_bytes(), "t.png"), "-"}}) {
    // One that waits for the terminal is ended by SIGALRM instead.
    program_run run = run_program_on(program, args, slave, nullptr, [] { alarm(10); });
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "img2bitgraph: the picture is read from standard input, which is "
                       "a terminal here: img2bitgraph < photo.jpg\n");
  }
  close(slave);
  close(master);
}

// A terminal named as a file is refused the same way, before any picture
// is read or written, and what was typed there is left for the shell.
TEST(Picture, TerminalNamedAsAFileIsRefusedAtOnce) {
  int master = 0;
  int slave = open_terminal(&master);
  std::string name = ptsname(master);
  const std::string typed = "typed\n";
  ASSERT_EQ(write(master, typed.data(), typed.size()),
            static_cast<ssize_t>(typed.size()));
  std::string png = save_bytes(png_bytes(), "before.png");
  for (const std::vector<std::string> &args :
       {std::vector<std::string>{name}, std::vector<std::string>{png, name, "-"},
        std::vector<std::string>{"--pbm", png, "--", name}}) {
    // One that waits for the terminal is ended by SIGALRM instead.
    program_run run = run_program(program, args, "", nullptr, [] { alarm(10); });
    EXPECT_EQ(run.status, 1) << name;
    EXPECT_EQ(run.out.size(), 0u) << name;
    EXPECT_EQ(run.err, "img2bitgraph: " + name +
                           ": a terminal, from which a picture would only come as typed: "
                           "name the picture's file (img2bitgraph photo.jpg)\n");
  }
  char line[64] = {};
  int flags = fcntl(slave, F_GETFL);
  fcntl(slave, F_SETFL, flags | O_NONBLOCK);
  EXPECT_EQ(read(slave, line, sizeof line), static_cast<ssize_t>(typed.size()));
  EXPECT_EQ(std::string(line), typed);
  // Other devices are read as ever.
  EXPECT_EQ(picture({"/dev/null"}).err,
            "img2bitgraph: /dev/null: empty, not a picture\n");
  close(slave);
  close(master);
}

// On a terminal, each stream arrives byte for byte (no line feed made CR
// LF), the message of a picture that failed between two streams reads as
// usual (its line feed as CR LF, standard error being the same terminal),
// and the terminal's settings are put back at the end.
TEST(Picture, OnATerminalTheStreamArrivesByteForByte) {
  std::string path = save_bytes(png_bytes(), "tty.png");
  std::string missing = picture_path("tty-missing.png");
  std::string stream = picture({path}).out;
  std::string expected = stream + "img2bitgraph: " + missing + ": not found\r\n" + stream;
  int master = 0;
  int slave = open_terminal(&master);
  termios before;
  tcgetattr(slave, &before);
  ASSERT_TRUE(before.c_oflag & OPOST);
  pid_t pid = fork();
  if (pid == 0) {
    close(master);
    dup2(slave, 1);
    dup2(slave, 2);
    close(slave);
    alarm(10); // kept across exec
    exec_command(program_command(program, {path, missing, path}));
  }
  // Read until the child's side is closed (Linux reports EIO then).
  close(slave);
  std::string screen;
  char chunk[4096];
  for (;;) {
    ssize_t n = read(master, chunk, sizeof chunk);
    if (n > 0)
      screen.append(chunk, static_cast<std::size_t>(n));
    else if (n == 0 || errno != EINTR)
      break;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(screen, expected);
  // The settings stay with the terminal while its master side is open.
  slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  termios after;
  tcgetattr(slave, &after);
  EXPECT_TRUE(after.c_oflag & OPOST);
  close(slave);
  close(master);
}

// A failed write ends the run at once, as in the other programs.
TEST(Picture, AFailedWriteEndsTheRun) {
  std::string path = save_bytes(png_bytes(), "full.png");
  program_run run = run_program(program, {path, path}, "", "/dev/full");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "img2bitgraph: cannot write to standard output: No space left on device\n");
}

TEST(Picture, RawPbmIsRefusedOnATerminal) {
  int master = 0;
  int slave = open_terminal(&master);
  program_run run = run_program(program, {"--pbm", save_bytes(png_bytes(), "p.png")}, "",
                                ptsname(master));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err.substr(0, 58),
            "img2bitgraph: will not write a raw PBM image to a terminal");
  close(slave);
  close(master);
}

} // namespace

int main(int argc, char **argv) {
  if (VIPS_INIT(argv[0]) != 0)
    return 1;
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
