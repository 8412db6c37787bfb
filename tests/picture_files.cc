#include "picture_files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

using vips::VImage;

vips::VImage make_picture(int width, int height, int bands,
                          const std::function<double(int x, int y, int band)> &sample,
                          bool sixteen_bits, VipsInterpretation interpretation) {
  std::size_t count = static_cast<std::size_t>(width) * height * bands;
  double top = sixteen_bits ? 65535 : 255;
  std::vector<std::uint16_t> wide(sixteen_bits ? count : 0);
  std::vector<std::uint8_t> narrow(sixteen_bits ? 0 : count);
  std::size_t i = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int b = 0; b < bands; ++b, ++i) {
        double value = sample(x, y, b) * top + 0.5;
        if (sixteen_bits)
          wide[i] = static_cast<std::uint16_t>(value);
        else
          narrow[i] = static_cast<std::uint8_t>(value);
      }
  // A copy of the samples, which the image owns.
  VipsImage *copied =
      sixteen_bits ? vips_image_new_from_memory_copy(wide.data(), count * 2, width,
                                                     height, bands, VIPS_FORMAT_USHORT)
                   : vips_image_new_from_memory_copy(narrow.data(), count, width, height,
                                                     bands, VIPS_FORMAT_UCHAR);
  VImage picture(copied);
  if (interpretation == VIPS_INTERPRETATION_ERROR) {
    bool grey = bands <= 2;
    interpretation = sixteen_bits
                         ? (grey ? VIPS_INTERPRETATION_GREY16 : VIPS_INTERPRETATION_RGB16)
                         : (grey ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB);
  }
  return picture.copy(VImage::option()->set("interpretation", interpretation));
}

static const std::string &folder() {
  static const std::string path = [] {
    char name[] = "/tmp/img2bitgraph-test-XXXXXX";
    std::string made = mkdtemp(name);
    // Removed when the test program ends.
    static std::string to_remove;
    to_remove = made;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(to_remove, ignored);
    });
    return made;
  }();
  return path;
}

std::string picture_path(const std::string &name) {
  return folder() + "/" + name;
}

std::string save_picture(const vips::VImage &picture, const std::string &name) {
  std::string path = picture_path(name);
  picture.write_to_file(path.c_str());
  std::size_t bracket = path.find('[');
  return bracket == std::string::npos ? path : path.substr(0, bracket);
}

std::string save_bytes(const std::string &bytes, const std::string &name) {
  std::string path = picture_path(name);
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return path;
}
