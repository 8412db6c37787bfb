#include "picture/profile.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// How far a colourant or a curve's light may be from sRGB's.
constexpr double tolerance = 0.002;

// sRGB's primaries as an ICC profile holds them: XYZ adapted to D50 by
// Bradford's transform, red, green and blue.
constexpr double srgb_colourants[3][3] = {
    {0.4361, 0.2225, 0.0139}, {0.3851, 0.7169, 0.0971}, {0.1431, 0.0606, 0.7141}};

// The profile's bytes, read big-endian with their bounds checked.
struct icc_bytes {
  const unsigned char *data;
  std::size_t size;
};

std::uint32_t u32(const icc_bytes &p, std::size_t at) {
  return static_cast<std::uint32_t>(p.data[at]) << 24 |
         static_cast<std::uint32_t>(p.data[at + 1]) << 16 |
         static_cast<std::uint32_t>(p.data[at + 2]) << 8 | p.data[at + 3];
}

unsigned u16(const icc_bytes &p, std::size_t at) {
  return static_cast<unsigned>(p.data[at]) << 8 | p.data[at + 1];
}

// A signed 15.16 fixed-point number.
double s15_16(const icc_bytes &p, std::size_t at) {
  return static_cast<std::int32_t>(u32(p, at)) / 65536.0;
}

// A tag's data, within the profile.
struct tag_data {
  std::size_t offset = 0;
  std::size_t size = 0;
};

// The tag table, after the 128-byte header: a count, then a signature, an
// offset and a size for each tag.
std::uint32_t tag_count(const icc_bytes &p) {
  std::uint32_t count = u32(p, 128);
  std::size_t room = (p.size - 132) / 12;
  return count < room ? count : static_cast<std::uint32_t>(room);
}

bool find_tag(const icc_bytes &p, const char *signature, tag_data *tag) {
  for (std::uint32_t i = 0; i < tag_count(p); ++i) {
    std::size_t entry = 132 + 12 * static_cast<std::size_t>(i);
    if (std::memcmp(p.data + entry, signature, 4) != 0)
      continue;
    tag->offset = u32(p, entry + 4);
    tag->size = u32(p, entry + 8);
    return tag->offset <= p.size && tag->size <= p.size - tag->offset;
  }
  return false;
}

// Whether the profile has a lookup table from the device to the connection
// space (A2B0 to A2B2, or D2B0 to D2B3 in version 4), which a colour
// engine takes before the colourants and curves.
bool has_device_table(const icc_bytes &p) {
  for (std::uint32_t i = 0; i < tag_count(p); ++i) {
    const unsigned char *signature = p.data + 132 + 12 * static_cast<std::size_t>(i);
    if ((signature[0] == 'A' || signature[0] == 'D') && signature[1] == '2' &&
        signature[2] == 'B')
      return true;
  }
  return false;
}

bool srgb_colourant(const icc_bytes &p, const char *signature, const double xyz[3]) {
  tag_data tag;
  if (!find_tag(p, signature, &tag) || tag.size < 20 ||
      std::memcmp(p.data + tag.offset, "XYZ ", 4) != 0)
    return false;
  for (int i = 0; i < 3; ++i)
    if (std::fabs(s15_16(p, tag.offset + 8 + 4 * i) - xyz[i]) > tolerance)
      return false;
  return true;
}

// The sRGB transfer function, undone: a value of 0 to 1 to its light.
double srgb_light(double value) {
  return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

// The light of value (0 to 1) through a curve of type curv: a table of
// count entries from 0 to 65535 at even steps, read between them in a
// straight line; one entry, a power of 8.8 fixed point; none, the value.
double table_light(const icc_bytes &p, std::size_t entries, std::uint32_t count,
                   double value) {
  if (count == 0)
    return value;
  if (count == 1)
    return std::pow(value, u16(p, entries) / 256.0);
  double at = value * (count - 1);
  std::uint32_t i = static_cast<std::uint32_t>(at);
  if (i >= count - 1)
    return u16(p, entries + 2 * (count - 1)) / 65535.0;
  double low = u16(p, entries + 2 * i);
  double high = u16(p, entries + 2 * (i + 1));
  return (low + (high - low) * (at - i)) / 65535.0;
}

// The light of value through a parametric curve (para) of function type
// kind, with its parameters g, a, b, c, d, e, f in that order.
double parametric_light(int kind, const double q[7], double value) {
  double g = q[0], a = q[1], b = q[2], c = q[3], d = q[4], e = q[5], f = q[6];
  auto power = [&](double x) { return x > 0 ? std::pow(x, g) : 0.0; };
  switch (kind) {
  case 0:
    return power(value);
  case 1:
    return value >= -b / a ? power(a * value + b) : 0;
  case 2:
    return value >= -b / a ? power(a * value + b) + c : c;
  case 3:
    return value >= d ? power(a * value + b) : c * value;
  default:
    return value >= d ? power(a * value + b) + e : c * value + f;
  }
}

// Whether the curve tag signature gives each byte's value sRGB's light.
bool srgb_curve(const icc_bytes &p, const char *signature) {
  tag_data tag;
  if (!find_tag(p, signature, &tag) || tag.size < 12)
    return false;
  const unsigned char *type = p.data + tag.offset;
  double light[256];
  if (std::memcmp(type, "curv", 4) == 0) {
    std::uint32_t count = u32(p, tag.offset + 8);
    if (count > (tag.size - 12) / 2)
      return false;
    for (int v = 0; v < 256; ++v)
      light[v] = table_light(p, tag.offset + 12, count, v / 255.0);
  } else if (std::memcmp(type, "para", 4) == 0) {
    // Parameters per function type.
    static const int parameters[5] = {1, 3, 4, 5, 7};
    int kind = static_cast<int>(u16(p, tag.offset + 8));
    if (kind > 4 || tag.size < 12 + 4 * static_cast<std::size_t>(parameters[kind]))
      return false;
    double q[7] = {0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < parameters[kind]; ++i)
      q[i] = s15_16(p, tag.offset + 12 + 4 * i);
    if (kind >= 1 && kind <= 2 && q[1] == 0)
      return false;
    for (int v = 0; v < 256; ++v)
      light[v] = parametric_light(kind, q, v / 255.0);
  } else {
    return false;
  }
  for (int v = 0; v < 256; ++v)
    if (!(std::fabs(light[v] - srgb_light(v / 255.0)) <= tolerance))
      return false;
  return true;
}

} // namespace

bool srgb_profile(const unsigned char *bytes, std::size_t size) {
  icc_bytes p = {bytes, size};
  // The header: the colour space at 16, the connection space at 20.
  if (size < 132 || std::memcmp(bytes + 16, "RGB ", 4) != 0 ||
      std::memcmp(bytes + 20, "XYZ ", 4) != 0 || has_device_table(p))
    return false;
  return srgb_colourant(p, "rXYZ", srgb_colourants[0]) &&
         srgb_colourant(p, "gXYZ", srgb_colourants[1]) &&
         srgb_colourant(p, "bXYZ", srgb_colourants[2]) && srgb_curve(p, "rTRC") &&
         srgb_curve(p, "gTRC") && srgb_curve(p, "bTRC");
}
