// Pictures for img2bitgraph's tests, made with libvips in the test itself
// and saved in a temporary folder that lasts for the test program's run.
#ifndef PICTURE_FILES_H
#define PICTURE_FILES_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <vips/vips8>

// A picture of width x height pixels of bands bands (uchar, or ushort when
// sixteen_bits), each sample given by sample(x, y, band) in 0 to 1 (scaled
// to 255 or 65535). Its interpretation is libvips's guess for its bands,
// unless interpretation is given.
vips::VImage make_picture(int width, int height, int bands,
                          const std::function<double(int x, int y, int band)> &sample,
                          bool sixteen_bits = false,
                          VipsInterpretation interpretation = VIPS_INTERPRETATION_ERROR);

// The path of name in the tests' temporary folder.
std::string picture_path(const std::string &name);

// Saves picture as name in the temporary folder (the format by its suffix;
// options in libvips's [brackets] may follow it) and returns its path.
std::string save_picture(const vips::VImage &picture, const std::string &name);

// Writes bytes as name in the temporary folder and returns its path.
std::string save_bytes(const std::string &bytes, const std::string &name);

// ICC colour profiles made for the tests: an RGB profile of colourants and
// curves, version 2 (its description ASCII) or 4 (UTF-16).
struct test_profile {
  int version = 2;
  std::string description = "sRGB IEC61966-2.1";
  // Red, green and blue as XYZ under D50: sRGB's unless given.
  double colourants[3][3] = {
      {0.4361, 0.2225, 0.0139}, {0.3851, 0.7169, 0.0971}, {0.1431, 0.0606, 0.7141}};
  // The data of each of the curve tags, red, green and blue (see the curve
  // makers below).
  std::string curves[3];
  const char *connection_space = "XYZ ";
  const char *colour_space = "RGB ";
  bool device_table = false; // an A2B0 tag too (its data the red curve's)
};

// The profile's bytes.
std::string icc_profile(const test_profile &profile);

// Curve tags: a table of entries values of sRGB's transfer function at even
// steps; a table of entries values of light(value); a power (curv's one
// entry, 8.8 fixed point); the identity (curv with no entry); a parametric
// curve of function type kind with its parameters.
std::string srgb_table_curve(int entries);
std::string table_curve(int entries, const std::function<double(double)> &light);
std::string power_curve(double gamma);
std::string identity_curve();
std::string parametric_curve(int kind, const std::vector<double> &parameters);

// libvips's own sRGB profile.
std::string libvips_srgb_profile();

// picture with profile embedded.
vips::VImage with_profile(const vips::VImage &picture, const std::string &profile);

#endif
