// End-to-end runs of the built img2bitgraph on the cases that the other
// tests pass by: the fitted side's rounding, a JPEG's full size, "--",
// the range of --size and --max-pixels, the weights of each colour, 16-bit
// transparency, the linear toe of the sRGB curve, and control bytes of a
// file name in a message.
#include "picture_files.h"
#include "picture_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using vips::VImage;
using namespace std::string_literals;

const std::string usage_hint = " (img2bitgraph --help shows the usage)\n";

// The header of a stream of width x height, with the default code.
std::string header_of(int width, int height) {
  return "\33P:3;" + std::to_string(width) + ";" + std::to_string(height) + "s\n";
}

// ---- fitting

TEST(PictureFaults, FittedSideIsRoundedToTheNearestPixel) {
  const struct {
    int width, height;
    std::vector<std::string> args;
    int fitted_width, fitted_height;
  } cases[] = {
      {300, 200, {"--size", "100x100"}, 100, 67}, // 66.67
      {200, 300, {"--size", "100x100"}, 67, 100},
      {8, 5, {"--size", "4x4"}, 4, 3}, // 2.5
      {5, 8, {"--size", "4x4"}, 3, 4},
  };
  for (const auto &c : cases) {
    std::string name =
        "round" + std::to_string(c.width) + "x" + std::to_string(c.height) + ".png";
    std::string path = save_picture(
        make_picture(c.width, c.height, 1,
                     [](int x, int y, int) { return (x + y) % 2 ? 1.0 : 0.2; }),
        name);
    std::vector<std::string> args = c.args;
    args.push_back(path);
    program_run run = picture(args);
    ASSERT_EQ(run.status, 0) << name << ": " << run.err;
    EXPECT_EQ(run.out.substr(0, run.out.find('\n') + 1),
              header_of(c.fitted_width, c.fitted_height))
        << name;
  }
}

// A JPEG is decoded at its full size, whatever it is fitted to: its stream
// is that of the picture that libvips decodes at full size, saved as a PNG,
// whose pixels are the same, and not that of the picture its decoder
// shrinks by 2, 4 or 8, averaging sRGB values instead of light.
TEST(PictureFaults, JpegIsDecodedAtItsFullSize) {
  const struct {
    int width, height;
    const char *size;
  } cases[] = {
      {400, 100, "50x50"}, // fitted 50 x 13
      {400, 400, "25x25"}, // 1/8 would leave exactly twice
      {392, 400, "50x50"}, // 1/4 would leave 98 x 100
  };
  for (const auto &c : cases) {
    std::string label =
        std::to_string(c.width) + "x" + std::to_string(c.height) + " in " + c.size;
    std::string jpeg = save_picture(
        make_picture(c.width, c.height, 3,
                     [](int x, int y, int band) {
                       return ((x * 37 + y * 91 + band * 53 + (x * y) % 29) % 256) /
                              255.0;
                     }),
        "full" + std::to_string(c.width) + "x" + std::to_string(c.height) + ".jpg[Q=90]");
    std::string stream = picture({"--size", c.size, jpeg}).out;
    ASSERT_NE(stream, "") << label;
    for (int shrink : {1, 2, 4, 8}) {
      VImage decoded =
          VImage::new_from_file(jpeg.c_str(), VImage::option()->set("shrink", shrink));
      std::string png =
          save_picture(decoded, "decoded" + std::to_string(shrink) + ".png");
      std::string png_stream = picture({"--size", c.size, png}).out;
      if (shrink == 1)
        EXPECT_EQ(stream, png_stream) << label << ", decoded at full size";
      else
        EXPECT_NE(stream, png_stream) << label << ", decoded at 1/" << shrink;
    }
  }
}

// Black and white stripes one pixel wide, 4096 x 4096, fitted to 256 x 256:
// half of the light is white, as a JPEG as well as a PNG (its decoder's
// shrink by 8 would give the mean of the sRGB values, 21% in light).
TEST(PictureFaults, BigJpegIsAveragedInLight) {
  VImage stripes =
      make_picture(4096, 4096, 1, [](int x, int, int) { return x % 2 ? 1.0 : 0.0; });
  for (const char *name : {"stripes4096.png", "stripes4096.jpg[Q=100]"}) {
    bitmap b =
        convert(save_picture(stripes, name), {"--size", "256x256", "--gamma", "1"});
    EXPECT_NEAR(b.white(8, 8, 248, 248), 0.5, 0.03) << name;
  }
}

// ---- options

// The folder of the test pictures, where a child run starts: an argument
// there may then be a relative name that begins with '-'.
std::string child_folder;

void start_in_child_folder() {
  if (chdir(child_folder.c_str()) != 0)
    _exit(126);
}

// After "--" every argument is a file, even one named like an option;
// options before it still count.
TEST(PictureFaults, DoubleDashEndsTheOptions) {
  VImage small =
      make_picture(40, 20, 1, [](int x, int, int) { return x < 20 ? 0.0 : 1.0; });
  std::string enlarge = save_picture(small, "--enlarge.png");
  std::string size = save_bytes(read_file(save_picture(small, "small.png")), "--size");
  std::string dash = save_picture(small, "-x.png");
  child_folder = enlarge.substr(0, enlarge.rfind('/'));
  std::string alone = picture({enlarge}).out;
  ASSERT_NE(alone, "");
  ASSERT_EQ(alone.substr(0, alone.find('\n') + 1), header_of(40, 20));
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"--", "--enlarge.png"}, alone},
      {{"--", "--size"}, alone},
      {{"--", "-x.png", "--size"}, alone + alone},
      {{"--size", "20x20", "--", "--enlarge.png"},
       picture({"--size", "20x20", size}).out},
      {{"--enlarge", "--size=80x80", "--", "--size", "--enlarge.png"},
       picture({"--enlarge", "--size=80x80", size, enlarge}).out},
  };
  for (const auto &c : cases) {
    program_run run =
        run_program(IMG2BITGRAPH_PATH, c.args, "", nullptr, start_in_child_folder);
    std::string label = c.args[0] + " " + c.args[1] + " ...";
    EXPECT_EQ(run.status, 0) << label << ": " << run.err;
    EXPECT_EQ(run.err, "") << label;
    EXPECT_EQ(run.out, c.out) << label;
  }
  // Without "--", the same name is the option.
  program_run run =
      run_program(IMG2BITGRAPH_PATH, {"--size"}, "", nullptr, start_in_child_folder);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "img2bitgraph: --size needs a value" + usage_hint);
}

// Each side from 1 to 8192, a plain decimal number: zero, a sign, a
// missing side or anything after it is refused with the usage, at once.
TEST(PictureFaults, SizesOutOfRangeOrSignedAreRefused) {
  std::string good = save_picture(
      make_picture(30, 20, 1, [](int x, int, int) { return x % 2; }), "sizes.png");
  const char *refused[] = {"100x0",
                           "0x100",
                           "0x0",
                           "-5x10",
                           "+5x10",
                           "5x-10",
                           "5x+10",
                           "5x",
                           "x5",
                           "5",
                           "",
                           "5x10x",
                           " 5x10",
                           "5x 10",
                           "8193x10",
                           "10x8193",
                           "-0x10",
                           "99999999999999999999x5",
                           "5x99999999999999999999"};
  for (const char *size : refused) {
    for (bool joined : {false, true}) {
      std::vector<std::string> args =
          joined ? std::vector<std::string>{"--size="s + size, good}
                 : std::vector<std::string>{"--size", size, good};
      program_run run = picture(args);
      EXPECT_EQ(run.status, 1) << "'" << size << "'";
      EXPECT_EQ(run.out, "") << "'" << size << "'";
      EXPECT_EQ(run.err, "img2bitgraph: --size takes WIDTHxHEIGHT, each from 1 to 8192, "
                         "not '"s +
                             size + "'" + usage_hint);
    }
  }
  const struct {
    const char *size;
    int width, height;
  } taken[] = {{"1x1", 1, 1}, {"8192x8192", 30, 20}, {"007x10", 7, 5}, {"15x1", 2, 1}};
  for (const auto &c : taken) {
    program_run run = picture({"--size", c.size, good});
    EXPECT_EQ(run.status, 0) << c.size << ": " << run.err;
    EXPECT_EQ(run.out.substr(0, run.out.find('\n') + 1), header_of(c.width, c.height))
        << c.size;
  }
}

// --max-pixels takes 1 to 2^40; a picture of more pixels than it says is
// refused, one of as many is read.
TEST(PictureFaults, MaxPixelsRange) {
  const char *refused[] = {
      "0",   "-1", "-0", "+5", "1099511627777", "99999999999999999999",
      "1e6", "",   "5x", " 5"};
  std::string one =
      save_picture(make_picture(1, 1, 1, [](int, int, int) { return 1; }), "one.png");
  std::string two =
      save_picture(make_picture(2, 1, 1, [](int, int, int) { return 1; }), "two.png");
  for (const char *value : refused) {
    program_run run = picture({"--max-pixels", value, one});
    EXPECT_EQ(run.status, 1) << "'" << value << "'";
    EXPECT_EQ(run.out, "") << "'" << value << "'";
    EXPECT_EQ(run.err,
              "img2bitgraph: --max-pixels takes a whole number of pixels, from 1 "
              "to 1099511627776, not '"s +
                  value + "'" + usage_hint);
  }
  for (const char *value : {"1", "1099511627776"}) {
    program_run run = picture({"--max-pixels", value, one, two});
    EXPECT_EQ(run.out.substr(0, run.out.find('\n') + 1), header_of(1, 1)) << value;
    if (std::string(value) == "1") {
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.err, "img2bitgraph: " + two +
                             ": too large: a PNG image of 2 x 1 pixels, more than 1 "
                             "(--max-pixels)\n");
    } else {
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(run.out, picture({one, two}).out);
    }
  }
}

// ---- colour

// Ordered dithering is exact: a flat area of light L, in whole 16 x 16
// squares, has in each square the white pixels of the ranks r with
// r + 1/2 <= 256 L.
double ordered_share(double light) {
  double whites = std::floor(256 * light + 0.5);
  return std::min(256.0, std::max(0.0, whites)) / 256;
}

// The share of white pixels of a flat picture, 64 x 64, dithered in order.
double ordered_white(const VImage &flat, const std::string &name,
                     std::vector<std::string> args = {}) {
  args.insert(args.end(), {"--dither", "ordered", "--gamma", "1"});
  bitmap b = convert(save_picture(flat, name), args);
  EXPECT_EQ(b.width, 64) << name;
  EXPECT_EQ(b.height, 64) << name;
  return b.white(0, 0, 64, 64);
}

// Each primary and secondary colour at full strength has the luminance of
// Rec. 709's weights, in 8 bits (sRGB bytes, read as they are) and in 16
// (converted to linear light by libvips).
TEST(PictureFaults, ColoursHaveRec709Luminance) {
  const double weights[3] = {0.2126, 0.7152, 0.0722};
  const struct {
    const char *name;
    bool red, green, blue;
  } colours[] = {{"red", true, false, false},    {"green", false, true, false},
                 {"blue", false, false, true},   {"cyan", false, true, true},
                 {"magenta", true, false, true}, {"yellow", true, true, false}};
  for (const auto &c : colours) {
    bool on[3] = {c.red, c.green, c.blue};
    double light = 0;
    for (int i = 0; i < 3; ++i)
      light += on[i] ? weights[i] : 0;
    for (bool sixteen : {false, true}) {
      VImage flat = make_picture(
          64, 64, 3, [&](int, int, int band) { return on[band] ? 1.0 : 0.0; }, sixteen);
      std::string name = c.name + std::string(sixteen ? "16" : "8") + ".png";
      EXPECT_DOUBLE_EQ(ordered_white(flat, name), ordered_share(light))
          << name << ", luminance " << light;
    }
  }
}

// 16-bit alpha goes to 65535: black or white at half or a quarter of
// opacity, over white or black, in RGBA and in grey and alpha.
TEST(PictureFaults, SixteenBitAlphaOverEachBackground) {
  for (int bands : {4, 2})
    for (double colour : {0.0, 1.0})
      for (double alpha : {0.5, 0.25}) {
        VImage flat = make_picture(
            64, 64, bands,
            [&](int, int, int band) { return band == bands - 1 ? alpha : colour; }, true);
        // The alpha as stored, in 16 bits.
        double stored = std::floor(alpha * 65535 + 0.5) / 65535;
        std::string name = "alpha16-" + std::to_string(bands) + "-" +
                           std::to_string(static_cast<int>(colour)) + "-" +
                           std::to_string(static_cast<int>(alpha * 100)) + ".png";
        for (double background : {1.0, 0.0}) {
          double light = background + (colour - background) * stored;
          std::vector<std::string> args;
          if (background == 0)
            args = {"--background", "black"};
          EXPECT_DOUBLE_EQ(ordered_white(flat, name, args), ordered_share(light))
              << name << " over " << (background == 0 ? "black" : "white");
        }
      }
}

// Below sRGB 0.04045 the curve is a line: v/255 is v/255/12.92 in linear
// light. In ordered dithering 6/255 (0.47/256) gives no white pixel and 7/255
// (0.54/256) and 10/255 one in each 16 x 16 square. Then red's light brings
// the total just below or just above a level, so that green's toe value
// decides one white pixel more or less: at 1/255, where the curve's power
// branch would give three times the light, and at 10/255, where a line 3%
// steeper or shallower would.
TEST(PictureFaults, DarkGreysFollowTheLinearToe) {
  for (int value : {6, 7, 10}) {
    VImage flat = make_picture(64, 64, 1, [=](int, int, int) { return value / 255.0; });
    EXPECT_DOUBLE_EQ(ordered_white(flat, "toe" + std::to_string(value) + ".png"),
                     ordered_share(value / 255.0 / 12.92))
        << value << "/255";
  }
  const struct { int red, green; } cases[] = {{103, 1}, {136, 1}, {36, 10}, {177, 10}};
  for (const auto &c : cases) {
    VImage flat = make_picture(64, 64, 3, [=](int, int, int band) {
      return band == 0 ? c.red / 255.0 : (band == 1 ? c.green / 255.0 : 0.0);
    });
    double light = 0.2126 * light_of(c.red / 255.0) + 0.7152 * (c.green / 255.0 / 12.92);
    std::string name = "toe-" + std::to_string(c.red) + "-" + std::to_string(c.green);
    EXPECT_DOUBLE_EQ(ordered_white(flat, name + ".png"), ordered_share(light)) << name;
  }
}

// ---- messages

// A file name's control bytes reach standard error escaped, \xNN, so that
// the message stays one line and sends the terminal no sequence: C0 and DEL,
// and C1 (0x9B is CSI to a terminal in 8-bit mode), alone or encoded in
// UTF-8 (U+009B); names in UTF-8 are shown as they are.
TEST(PictureFaults, ControlBytesOfAFileNameAreEscaped) {
  const struct {
    std::string name, shown;
  } names[] = {
      {"a\33[2Jb\7c\nd\x7f\te", "a\\x1B[2Jb\\x07c\\x0Ad\\x7F\\x09e"},
      {"b\x9B[31mc\xC2\x9B[0m caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC",
       "b\\x9B[31mc\\xC2\\x9B[0m caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC"},
  };
  std::string png = read_file(save_picture(
      make_picture(64, 64, 1, [](int x, int y, int) { return ((x * y) % 7) / 6.0; }),
      "for-controls.png"));
  for (const auto &n : names) {
    save_bytes("hello\n", n.name + ".txt");
    save_bytes(png.substr(0, png.size() / 2), n.name + ".png");
    const struct {
      const char *what;
      std::string suffix;
      std::string message; // after the name
    } cases[] = {
        {"not found", "-missing.png", ": not found\n"},
        {"not a picture", ".txt", ": not a picture"},
        {"cut short", ".png", ": a PNG image cut short"},
    };
    for (const auto &c : cases) {
      std::string label = n.shown + c.suffix;
      program_run run = picture({picture_path(n.name + c.suffix)});
      EXPECT_EQ(run.status, 1) << label;
      std::string prefix =
          "img2bitgraph: " + picture_path("") + n.shown + c.suffix + c.message;
      EXPECT_EQ(run.err.substr(0, prefix.size()), prefix) << label;
      // One line, and no control byte but its end.
      EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << label << ": " << run.err;
      for (std::size_t i = 0; i + 1 < run.err.size(); ++i) {
        auto byte = static_cast<unsigned char>(run.err[i]);
        EXPECT_TRUE(byte >= 0x20 && byte != 0x7F && byte != 0x9B)
            << label << ": byte " << static_cast<int>(byte) << " at " << i;
      }
    }
  }
  // An option's value, likewise.
  program_run run = picture({"--dither", "\33]0;x\7"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "img2bitgraph: --dither takes floyd-steinberg, atkinson, ordered or "
                     "threshold, not '\\x1B]0;x\\x07'" +
                         usage_hint);
}

// A name made only of control bytes is shown whole: each byte takes the four
// of its escape, the most that a byte can take (200 of them, a message longer
// than 512 bytes).
TEST(PictureFaults, ANameOfControlBytesAloneIsShownWhole) {
  const struct {
    std::string name, shown;
  } cases[] = {
      {"\x01\x1B\x7F\x9B\x9B\x1F", "\\x01\\x1B\\x7F\\x9B\\x9B\\x1F"},
      {"\xC2\x9B", "\\xC2\\x9B"},
      {std::string(200, '\x9B'),
       [] {
         std::string shown;
         for (int i = 0; i < 200; ++i)
           shown += "\\x9B";
         return shown;
       }()},
  };
  for (const auto &c : cases) {
    program_run run = picture({c.name});
    EXPECT_EQ(run.status, 1) << c.shown;
    EXPECT_EQ(run.err, "img2bitgraph: " + c.shown + ": not found\n");
  }
}

} // namespace
