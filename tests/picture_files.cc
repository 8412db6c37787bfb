/*
 * Makes the pictures and ICC profiles that tests feed in. Pictures come from a sample function and
 * are saved in a temporary folder that is created on first use and removed at exit. Profiles are
 * put together byte by byte: the curve functions return finished tag data, a test_profile carries
 * it into icc_profile, and with_profile attaches the result to a picture.
 */
#include "picture_files.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

using vips::VImage;

vips::VImage make_picture(int width, int height, int bands,
                          const std::function<double(int x, int y, int band)> &sample,
                          bool sixteen_bits, VipsInterpretation interpretation) {
  std::size_t count = static_cast<std::size_t>(width) * height * bands;
  // Samples run from 0 to 1 and must stay there to fit the integer type. Adding 0.5 before the
  // truncating cast rounds to nearest: at 8 bits, 0.5 becomes 127.5 + 0.5 = 128, and 1 becomes
  // 255.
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
  // VIPS_INTERPRETATION_ERROR means the caller chose none: one or two bands are then taken as
  // grey, more as RGB, at the depth of the samples.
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
    // A function given to atexit can capture nothing, hence the static string. It is constructed
    // before the handler is registered, so at exit the handler runs before the string is
    // destroyed.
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

// The name may end in libvips save options, as in "a.tif[compression=lzw]". They are passed on for
// writing and cut off the path returned, which names the file itself.
std::string save_picture(const vips::VImage &picture, const std::string &name) {
  std::string path = picture_path(name);
  picture.write_to_file(path.c_str());
  std::size_t bracket = path.find('[');
  return bracket == std::string::npos ? path : path.substr(0, bracket);
}

// The stream closes on return, so the file is complete when the caller gets its path.
std::string save_bytes(const std::string &bytes, const std::string &name) {
  std::string path = picture_path(name);
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return path;
}

namespace {

void put_u32(std::string &bytes, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    bytes += static_cast<char>(value >> shift & 0xFF);
}

void put_u16(std::string &bytes, unsigned value) {
  bytes += static_cast<char>(value >> 8 & 0xFF);
  bytes += static_cast<char>(value & 0xFF);
}

// Signed fixed point with 16 fraction bits: 0.9642 becomes 63190, or 0x0000F6D6. Going through
// int32_t gives negative values their two's complement form.
void put_s15_16(std::string &bytes, double value) {
  put_u32(bytes, static_cast<std::uint32_t>(
                     static_cast<std::int32_t>(std::lround(value * 65536))));
}

std::string xyz_tag(const double xyz[3]) {
  std::string tag = "XYZ ";
  put_u32(tag, 0);
  for (int i = 0; i < 3; ++i)
    put_s15_16(tag, xyz[i]);
  return tag;
}

// Version 2's description: ASCII, then empty Unicode and ScriptCode parts.
std::string ascii_description(const std::string &text) {
  std::string tag = "desc";
  put_u32(tag, 0);
  // The length counts the closing NUL.
  put_u32(tag, static_cast<std::uint32_t>(text.size() + 1));
  tag += text;
  tag += '\0';
  put_u32(tag, 0);
  put_u32(tag, 0);
  tag += std::string(3 + 67, '\0');
  return tag;
}

// Version 4's: one record of UTF-16 (big-endian) in English.
std::string unicode_description(const std::string &text) {
  std::string tag = "mluc";
  put_u32(tag, 0);
  put_u32(tag, 1);
  // The size of one record: language and country, length, offset. The text's length is in bytes,
  // two per character, and its offset of 28 is the 16 bytes before the record plus these 12.
  put_u32(tag, 12);
  tag += "enUS";
  put_u32(tag, static_cast<std::uint32_t>(2 * text.size()));
  put_u32(tag, 28);
  // One UTF-16 unit per char, which is right for ASCII text.
  for (char c : text)
    put_u16(tag, static_cast<unsigned char>(c));
  return tag;
}

double srgb_to_light(double value) {
  return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

} // namespace

std::string icc_profile(const test_profile &profile) {
  static const double d50[3] = {0.9642, 1.0, 0.8249};
  struct tag {
    const char *signature;
    std::string data;
  };
  std::vector<tag> tags = {
      {"desc", profile.version == 4 ? unicode_description(profile.description)
                                    : ascii_description(profile.description)},
      {"wtpt", xyz_tag(d50)},
      {"rXYZ", xyz_tag(profile.colourants[0])},
      {"gXYZ", xyz_tag(profile.colourants[1])},
      {"bXYZ", xyz_tag(profile.colourants[2])},
      {"rTRC", profile.curves[0]},
      {"gTRC", profile.curves[1]},
      {"bTRC", profile.curves[2]},
  };
  if (profile.device_table)
    tags.push_back({"A2B0", profile.curves[0]});
  // The tags' data after the table, each at a multiple of four.
  std::string table;
  std::string data;
  // Offsets count from the profile's start: the header, the tag count and 12 bytes per table entry
  // come first. Eight tags put the data at 128 + 4 + 96 = 228, and a ninth at 240, both multiples
  // of four.
  std::size_t start = 128 + 4 + 12 * tags.size();
  put_u32(table, static_cast<std::uint32_t>(tags.size()));
  for (const tag &t : tags) {
    table += t.signature;
    put_u32(table, static_cast<std::uint32_t>(start + data.size()));
    put_u32(table, static_cast<std::uint32_t>(t.data.size()));
    data += t.data;
    // Padded only after the size has gone into the table, which thus gives the true length: a
    // power curve is listed with 14 bytes and takes up 16.
    data.resize((data.size() + 3) / 4 * 4, '\0');
  }
  std::string header;
  // The header is built last because it opens with the size of the whole profile.
  put_u32(header, static_cast<std::uint32_t>(start + data.size()));
  put_u32(header, 0);
  put_u32(header, profile.version == 4 ? 0x04300000 : 0x02100000);
  header += "mntr";
  // Both signatures must be four characters long, or the fields after them leave their fixed
  // offsets; "acsp" belongs at 36 and the illuminant at 68.
  header += profile.colour_space;
  header += profile.connection_space;
  header += std::string(12, '\0'); // the date
  header += "acsp";
  header += std::string(68 - header.size(), '\0');
  for (double v : d50)
    put_s15_16(header, v);
  header.resize(128, '\0');
  return header + table + data;
}

// Needs at least 2 entries, since the inputs are spaced by entries - 1: three entries sample light
// at 0, 0.5 and 1. Results must lie within 0 to 1, as put_u16 keeps only the low 16 bits.
std::string table_curve(int entries, const std::function<double(double)> &light) {
  std::string tag = "curv";
  put_u32(tag, 0);
  put_u32(tag, static_cast<std::uint32_t>(entries));
  for (int i = 0; i < entries; ++i)
    put_u16(tag, static_cast<unsigned>(std::lround(light(i / (entries - 1.0)) * 65535)));
  return tag;
}

std::string srgb_table_curve(int entries) {
  return table_curve(entries, srgb_to_light);
}

std::string power_curve(double gamma) {
  std::string tag = "curv";
  put_u32(tag, 0);
  // With a count of 1 the entry is an exponent with 8 fraction bits, not a sample: 2.2 is stored
  // as 563.
  put_u32(tag, 1);
  put_u16(tag, static_cast<unsigned>(std::lround(gamma * 256)));
  return tag;
}

std::string identity_curve() {
  std::string tag = "curv";
  put_u32(tag, 0);
  // A curve with no entries is the identity.
  put_u32(tag, 0);
  return tag;
}

// The kind fixes how many parameters a reader expects; the list is written as given, so the caller
// must match them.
std::string parametric_curve(int kind, const std::vector<double> &parameters) {
  std::string tag = "para";
  put_u32(tag, 0);
  put_u16(tag, static_cast<unsigned>(kind));
  put_u16(tag, 0);
  for (double p : parameters)
    put_s15_16(tag, p);
  return tag;
}

std::string libvips_srgb_profile() {
  VipsBlob *blob = nullptr;
  if (vips_profile_load("srgb", &blob, nullptr) != 0)
    return "";
  std::size_t size = 0;
  const void *data = vips_blob_get(blob, &size);
  // Copied before the reference to the blob is given up, since that may free the data.
  std::string bytes(static_cast<const char *>(data), size);
  vips_area_unref(VIPS_AREA(blob));
  return bytes;
}

vips::VImage with_profile(const vips::VImage &picture, const std::string &profile) {
  // The profile goes on a copy, so the caller's picture keeps its own metadata.
  vips::VImage copy = picture.copy();
  vips_image_set_blob_copy(copy.get_image(), VIPS_META_ICC_NAME, profile.data(),
                           profile.size());
  return copy;
}
