// End-to-end runs of the built img2bitgraph on PBM, PGM and PPM images that
// each test writes byte by byte: samples scaled by the largest sample value,
// samples above it and stray bytes refused, plain images read as their raw
// form, and the header's numbers and comments.
#include "picture_files.h"
#include "picture_run.h"
#include "run_program.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::string_literals;

// img2bitgraph run with args, with bytes (no more than a pipe holds)
// through a pipe on its standard input.
program_run piped(const std::vector<std::string> &args, const std::string &bytes) {
  int ends[2];
  EXPECT_EQ(pipe(ends), 0);
  EXPECT_EQ(write(ends[1], bytes.data(), bytes.size()),
            static_cast<ssize_t>(bytes.size()));
  close(ends[1]);
  program_run run = run_program_on(IMG2BITGRAPH_PATH, args, ends[0]);
  close(ends[0]);
  return run;
}

// A PNM image of kind ('1' to '6'), width x height, with the largest sample
// value maxval (not written for PBM), and the sample of (x, y, band) given
// by sample. Plain samples are parted by spaces, a line per row.
std::string pnm_of(char kind, int width, int height, int maxval,
                   const std::function<int(int x, int y, int band)> &sample) {
  const bool bitmap = kind == '1' || kind == '4';
  const bool plain = kind <= '3';
  const int bands = kind == '3' || kind == '6' ? 3 : 1;
  std::string out =
      "P"s + kind + "\n" + std::to_string(width) + " " + std::to_string(height) + "\n";
  if (!bitmap)
    out += std::to_string(maxval) + "\n";
  for (int y = 0; y < height; ++y) {
    std::string packed((width + 7) / 8, '\0'); // a raw PBM's row
    for (int x = 0; x < width; ++x)
      for (int b = 0; b < bands; ++b) {
        int v = sample(x, y, b);
        if (plain)
          out += std::to_string(v) + " ";
        else if (kind == '4')
          packed[x / 8] = static_cast<char>(packed[x / 8] | (v << (7 - x % 8)));
        else if (maxval > 255)
          out += {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)};
        else
          out += static_cast<char>(v);
      }
    out += kind == '4' ? packed : plain ? "\n" : "";
  }
  return out;
}

// The bitmaps that img2bitgraph --pbm wrote, one raw PBM image (its header
// "P4\nWIDTH HEIGHT\n") per picture, in order.
std::vector<bitmap> bitmaps_of(const std::string &out) {
  std::vector<bitmap> all;
  std::size_t at = 0;
  while (at < out.size()) {
    bitmap b;
    std::size_t end = out.find('\n', out.find('\n', at) + 1) + 1;
    if (std::sscanf(out.c_str() + at, "P4\n%d %d\n", &b.width, &b.height) != 2)
      break;
    const std::size_t row = (static_cast<std::size_t>(b.width) + 7) / 8;
    for (int y = 0; y < b.height; ++y)
      for (int x = 0; x < b.width; ++x)
        b.pixels.push_back((out[end + y * row + x / 8] >> (7 - x % 8)) & 1);
    at = end + row * b.height;
    all.push_back(b);
  }
  return all;
}

// A picture with the largest sample value maxval looks as the same picture
// with 255 does: each case's samples are levels k of 0 to levels, so that
// k * maxval / levels and k * 255 / levels are both whole. A ramp across,
// and for PPM each band a ramp of its own.
TEST(PicturePnm, SamplesAreScaledByTheLargestSampleValue) {
  const struct {
    char kind;
    int maxval;
    int levels;
  } cases[] = {
      {'5', 1, 1},   {'2', 1, 1},     {'6', 1, 1},     {'5', 3, 3},      {'5', 15, 15},
      {'3', 15, 15}, {'5', 100, 5},   {'5', 1000, 5},  {'2', 1000, 5},   {'6', 510, 255},
      {'6', 257, 1}, {'3', 4095, 15}, {'5', 65534, 2}, {'6', 60000, 15},
  };
  const int width = 120, height = 40;
  // Each case's picture and the same at 255, converted in one run.
  std::vector<std::string> args = {"--pbm"};
  for (const auto &c : cases) {
    auto level = [&](int x, int y, int band) {
      int across = band == 1 ? y * width / height : band == 2 ? width - 1 - x : x;
      return across * (c.levels + 1) / width;
    };
    std::string suffix = c.kind == '3' || c.kind == '6' ? ".ppm" : ".pgm";
    std::string name = "P"s + c.kind + "-" + std::to_string(c.maxval);
    args.push_back(save_bytes(
        pnm_of(c.kind, width, height, c.maxval,
               [&](int x, int y, int b) { return level(x, y, b) * c.maxval / c.levels; }),
        name + suffix));
    args.push_back(save_bytes(
        pnm_of(c.kind, width, height, 255,
               [&](int x, int y, int b) { return level(x, y, b) * 255 / c.levels; }),
        name + "-255" + suffix));
  }
  program_run run = picture(args);
  EXPECT_EQ(run.status, 0) << run.err;
  std::vector<bitmap> got = bitmaps_of(run.out);
  ASSERT_EQ(got.size(), 2 * std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const bitmap &scaled = got[2 * i];
    const bitmap &full = got[2 * i + 1];
    std::string name = args[2 * i + 1];
    double share = full.white(0, 0, width, height);
    EXPECT_GT(share, 0.25) << name;
    EXPECT_NEAR(scaled.white(0, 0, width, height), share, 0.01) << name;
    // The dark half alone, where an unscaled picture is darker still.
    EXPECT_NEAR(scaled.white(0, 0, width / 2, height),
                full.white(0, 0, width / 2, height), 0.02)
        << name;
  }
}

// A sample above the largest sample value, a byte of a plain image's raster
// that is no pixel or digit, white space or comment, and a raster that
// ends early are refused, from a file or a pipe alike, in one line
// that names the row.
TEST(PicturePnm, DamagedRastersAreRefused) {
  auto flat = [](int value) { return [=](int, int, int) { return value; }; };
  auto one_at = [](int row, int value) {
    return [=](int x, int y, int) { return x == 2 && y == row - 1 ? value : 0; };
  };
  std::string plain_bits = pnm_of('1', 4, 3, 1, flat(0));
  std::string plain_grey = pnm_of('2', 4, 3, 255, flat(7));
  const struct {
    const char *name;
    std::string bytes;
    std::string message;
  } cases[] = {
      {"a raw PGM of samples above its largest", pnm_of('5', 8, 4, 100, flat(200)),
       "a damaged PGM image: a sample of 200 in row 1, above its largest sample value "
       "100"},
      {"a raw PGM with one sample above", pnm_of('5', 8, 4, 15, one_at(3, 16)),
       "a damaged PGM image: a sample of 16 in row 3, above its largest sample value 15"},
      {"a raw 16-bit PGM", pnm_of('5', 8, 4, 1000, one_at(4, 1001)),
       "a damaged PGM image: a sample of 1001 in row 4, above its largest sample value "
       "1000"},
      {"a raw 16-bit PGM, 65535 above 65534", pnm_of('5', 8, 4, 65534, one_at(2, 65535)),
       "a damaged PGM image: a sample of 65535 in row 2, above its largest sample value "
       "65534"},
      {"a raw PPM of maxval 1", pnm_of('6', 8, 4, 1, one_at(2, 2)),
       "a damaged PPM image: a sample of 2 in row 2, above its largest sample value 1"},
      {"a plain PGM", pnm_of('2', 8, 4, 255, one_at(2, 300)),
       "a damaged PGM image: a sample of 300 in row 2, above its largest sample value "
       "255"},
      {"a plain PPM of 16 bits", pnm_of('3', 8, 4, 1000, one_at(3, 1001)),
       "a damaged PPM image: a sample of 1001 in row 3, above its largest sample value "
       "1000"},
      {"a plain PGM sample of many digits",
       "P2\n2 1\n255\n0 123456789012345678901234567890\n",
       "a damaged PGM image: a sample of more than 65535 in row 1, above its largest "
       "sample value 255"},
      {"a plain PBM with a letter", "P1\n4 3\n0000\n01x0\n0000\n",
       "a damaged PBM image: 'x' in row 2, not a pixel (0 or 1)"},
      {"a plain PBM with a 2", "P1\n4 3\n0 0 0 0\n0 0 0 0\n0 2 0 0\n",
       "a damaged PBM image: '2' in row 3, not a pixel (0 or 1)"},
      {"a plain PBM with a control byte", "P1\n4 1\n01\a10\n",
       "a damaged PBM image: byte 0x07 in row 1, not a pixel (0 or 1)"},
      {"a plain PGM with a minus", "P2\n2 2\n255\n1 2\n-3 4\n",
       "a damaged PGM image: '-' in row 2, not a digit of a sample"},
      {"a plain PGM with a letter after digits", "P2\n2 2\n255\n1 2x\n3 4\n",
       "a damaged PGM image: 'x' in row 1, not a digit of a sample"},
      {"a plain PPM with a plus", "P3\n1 2\n255\n1 2 3\n+4 5 6\n",
       "a damaged PPM image: '+' in row 2, not a digit of a sample"},
      {"a plain PBM cut short", plain_bits.substr(0, plain_bits.size() - 3),
       "a PBM image cut short"},
      {"a plain PGM cut short", plain_grey.substr(0, plain_grey.size() - 4),
       "a PGM image cut short"},
      {"a raw PGM cut short in its raster", pnm_of('5', 8, 4, 255, flat(9)).substr(0, 20),
       "a PGM image cut short"},
      {"a raw 16-bit PPM cut short in its raster",
       pnm_of('6', 8, 4, 4095, flat(9)).substr(0, 100), "a PPM image cut short"},
  };
  // All in one run, each named in its line; a few also through a pipe.
  std::vector<std::string> paths;
  std::string err;
  for (const auto &c : cases) {
    paths.push_back(
        save_bytes(c.bytes, "damaged" + std::to_string(paths.size()) + ".pnm"));
    err += "img2bitgraph: " + paths.back() + ": " + c.message + "\n";
  }
  program_run run = picture(paths);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, err);
  for (std::size_t i : {0, 3, 6, 8, 13, 16}) {
    program_run through = piped({}, cases[i].bytes);
    EXPECT_EQ(through.status, 1) << cases[i].name;
    EXPECT_EQ(through.err, "img2bitgraph: standard input: " + cases[i].message + "\n")
        << cases[i].name;
  }
}

// A raw raster cut short is said every time, over a long run of such
// pictures, of which the loader alone lets one through as a whole picture
// now and then.
TEST(PicturePnm, EveryRasterCutShortIsSaid) {
  std::vector<std::string> paths;
  std::string err;
  for (int i = 0; i < 160; ++i) {
    char kind = "56"[i % 2];
    std::string whole = pnm_of(kind, 4 + i, 3, i % 3 == 0 ? 255 : 4000,
                               [](int x, int y, int) { return x + y; });
    paths.push_back(save_bytes(whole.substr(0, whole.size() - 1 - i % 5),
                               "cut" + std::to_string(i) + ".pnm"));
    err += "img2bitgraph: " + paths.back() + ": a P" + (kind == '6' ? "P" : "G") +
           "M image cut short\n";
  }
  program_run run = picture(paths);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, err);
}

// A plain image gives what its raw form gives, its pixels parted by white
// space or not, with comments anywhere between them, even right after one;
// what follows its last sample is not read.
TEST(PicturePnm, PlainImagesReadAsTheirRawForm) {
  const std::string fixtures = FIXTURE_DIR;
  auto ramp = [](int top) {
    return
        [=](int x, int y, int b) { return (x * 2203 + y * 977 + b * 331) % (top + 1); };
  };
  const struct {
    const char *name;
    std::string plain;
    std::string raw;
  } cases[] = {
      {"a PBM of pixels not parted", read_file(fixtures + "/hopper_plain.pbm"),
       read_file(fixtures + "/hopper_raw.pbm")},
      {"a PBM with comments", "P1\n6 2 # size\n0110#a\n01\n#b\n11 0 0 1 1#c",
       "P4\n6 2\n\x64\xcc"},
      {"a PBM with more after its last pixel", "P1 3 1 101 1x?", "P4 3 1 \xa0"},
      {"a PGM with comments right after numbers", "P2 3 1 255 0#a\n128#b\n255",
       "P5 3 1 255 \x00\x80\xff"s},
      {"a PGM of 16 bits", pnm_of('2', 30, 9, 1000, ramp(1000)),
       pnm_of('5', 30, 9, 1000, ramp(1000))},
      {"a PPM of 16 bits", pnm_of('3', 30, 9, 65535, ramp(65535)),
       pnm_of('6', 30, 9, 65535, ramp(65535))},
      {"a PPM", pnm_of('3', 30, 9, 255, ramp(255)), pnm_of('6', 30, 9, 255, ramp(255))},
  };
  std::vector<std::string> plain = {"--pbm"};
  std::vector<std::string> raw = plain;
  for (const auto &c : cases) {
    plain.push_back(save_bytes(c.plain, "plain" + std::to_string(plain.size()) + ".pnm"));
    raw.push_back(save_bytes(c.raw, "raw" + std::to_string(raw.size()) + ".pnm"));
  }
  program_run from_plain = picture(plain);
  program_run from_raw = picture(raw);
  EXPECT_EQ(from_plain.err, "");
  EXPECT_EQ(from_raw.err, "");
  std::vector<bitmap> got = bitmaps_of(from_plain.out);
  std::vector<bitmap> want = bitmaps_of(from_raw.out);
  ASSERT_EQ(want.size(), std::size(cases));
  ASSERT_EQ(got.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(got[i].width, want[i].width) << cases[i].name;
    EXPECT_TRUE(got[i].pixels == want[i].pixels) << cases[i].name;
  }
  // Through a pipe, the header's bytes are read again from memory.
  for (std::size_t i : {0, 1}) {
    program_run through = piped({"--pbm"}, cases[i].plain);
    EXPECT_EQ(through.err, "") << cases[i].name;
    std::vector<bitmap> one = bitmaps_of(through.out);
    ASSERT_EQ(one.size(), 1u) << cases[i].name;
    EXPECT_TRUE(one[0].pixels == want[i].pixels) << cases[i].name;
  }
}

// A number in the header names its limit whatever its count of digits,
// and a long comment in the header is read as long as the header fits in the
// bytes looked at first.
TEST(PicturePnm, HeaderNumbersAndComments) {
  const struct {
    const char *name;
    std::string bytes;
    std::string message;
  } refused[] = {
      {"a width of 9 digits", "P5\n123456789 1\n255\n",
       "a damaged PGM image: its width is more than 10000000"},
      {"a height of 40 digits", "P6\n1 " + std::string(40, '9') + "\n255\n",
       "a damaged PPM image: its height is more than 10000000"},
      {"a maxval of 20 digits", "P2 1 1 18446744073709551617 0",
       "a damaged PGM image: its largest sample value is more than 65535"},
      {"a comment past the first 1024 bytes",
       "P5\n#" + std::string(1100, 'c') + "\n1 1\n255\n\x01",
       "a damaged PGM image: a header longer than 1024 bytes"},
  };
  std::vector<std::string> paths;
  std::string err;
  for (const auto &c : refused) {
    paths.push_back(
        save_bytes(c.bytes, "header" + std::to_string(paths.size()) + ".pnm"));
    err += "img2bitgraph: " + paths.back() + ": " + c.message + "\n";
  }
  program_run run = picture(paths);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, err);
  auto ramp = [](int x, int y, int) { return (x * 9 + y) % 256; };
  std::string bare = pnm_of('5', 40, 10, 255, ramp);
  std::string commented = bare;
  commented.insert(3, "# " + std::string(600, 'c') + "\n");
  program_run want = picture({save_bytes(bare, "bare.pgm")});
  EXPECT_EQ(want.status, 0) << want.err;
  program_run from_file = picture({save_bytes(commented, "commented.pgm")});
  EXPECT_EQ(from_file.err, "");
  EXPECT_TRUE(from_file.out == want.out);
  program_run through = piped({}, commented);
  EXPECT_EQ(through.err, "");
  EXPECT_TRUE(through.out == want.out);
  // Two comment lines in a row, which libvips's loader would read as other
  // sides (1 x 40 for this PGM), in a PGM and in a raw PBM.
  std::string two = bare;
  two.insert(3, "# made\n# by hand\n");
  program_run two_lines = picture({save_bytes(two, "two-comments.pgm")});
  EXPECT_EQ(two_lines.err, "");
  EXPECT_TRUE(two_lines.out == want.out);
  std::string bits = "P4\n16 2\n\xFF\x00\x0F\xF0"s;
  std::string bits_commented = "P4\n#a\n#b\n16 2\n\xFF\x00\x0F\xF0"s;
  program_run bits_want = picture({save_bytes(bits, "bits.pbm")});
  program_run bits_two = picture({save_bytes(bits_commented, "bits-two.pbm")});
  EXPECT_EQ(bits_two.err, "");
  EXPECT_EQ(bits_two.out, bits_want.out);
}

} // namespace
