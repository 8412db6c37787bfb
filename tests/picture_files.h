// Pictures for img2bitgraph's tests, made with libvips in the test itself
// and saved in a temporary folder that lasts for the test program's run.
#ifndef PICTURE_FILES_H
#define PICTURE_FILES_H

#include <cstdint>
#include <functional>
#include <string>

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

#endif
