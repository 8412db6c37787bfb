#include "format/signature.h"

#include <cstring>
#include <string_view>

using namespace std::literals;

namespace {

// A row at offset 0 starts a signature; the rows after it, at other offsets,
// belong to it, and every row of a signature must match: its bytes are there
// at its offset (no bytes: the input only has to reach it). "BM" alone starts
// too much ordinary text to name BMP on it, hence the reserved bytes (after
// the file size) and the offset of the pixels after them. HEIF and AVIF
// files open with a box of any size whose type is "ftyp", then their brand.
struct signature {
  file_format format;
  const char *name;
  std::size_t offset;
  std::string_view bytes;
};

constexpr signature signatures[] = {
    {file_format::png, "a PNG image", 0, "\x89PNG\r\n\x1A\n"sv},
    {file_format::jpeg, "a JPEG image", 0, "\xFF\xD8\xFF"sv},
    {file_format::gif, "a GIF image", 0, "GIF87a"sv},
    {file_format::gif, "a GIF image", 0, "GIF89a"sv},
    {file_format::bmp, "a BMP image", 0, "BM"sv},
    {file_format::bmp, "a BMP image", 6, "\0\0\0\0"sv},
    {file_format::bmp, "a BMP image", 14, ""sv},
    {file_format::tiff, "a TIFF image", 0, "II*\0"sv},
    {file_format::tiff, "a TIFF image", 0, "MM\0*"sv},
    {file_format::webp, "a WebP image", 0, "RIFF"sv},
    {file_format::webp, "a WebP image", 8, "WEBP"sv},
    {file_format::heif, "a HEIF image", 0, ""sv},
    {file_format::heif, "a HEIF image", 4, "ftypheic"sv},
    {file_format::heif, "a HEIF image", 0, ""sv},
    {file_format::heif, "a HEIF image", 4, "ftypheix"sv},
    {file_format::heif, "a HEIF image", 0, ""sv},
    {file_format::heif, "a HEIF image", 4, "ftypmif1"sv},
    {file_format::heif, "a HEIF image", 0, ""sv},
    {file_format::heif, "a HEIF image", 4, "ftypmsf1"sv},
    {file_format::avif, "an AVIF image", 0, ""sv},
    {file_format::avif, "an AVIF image", 4, "ftypavif"sv},
    {file_format::avif, "an AVIF image", 0, ""sv},
    {file_format::avif, "an AVIF image", 4, "ftypavis"sv},
    {file_format::jpeg_xl, "a JPEG XL image", 0, "\xFF\x0A"sv},
    {file_format::jpeg_xl, "a JPEG XL image", 0, "\0\0\0\x0CJXL \r\n\x87\n"sv},
    {file_format::jpeg_2000, "a JPEG 2000 image", 0, "\xFF\x4F\xFF\x51"sv},
    {file_format::jpeg_2000, "a JPEG 2000 image", 0, "\0\0\0\x0CjP  \r\n\x87\n"sv},
    {file_format::pbm, "a PBM image", 0, "P1"sv},
    {file_format::pbm, "a PBM image", 0, "P4"sv},
    {file_format::pgm, "a PGM image", 0, "P2"sv},
    {file_format::pgm, "a PGM image", 0, "P5"sv},
    {file_format::ppm, "a PPM image", 0, "P3"sv},
    {file_format::ppm, "a PPM image", 0, "P6"sv},
    {file_format::pam, "a PAM image", 0, "P7"sv},
    {file_format::bitgraph, "a BitGraph stream", 0, "\33P"sv}, // the graphics header
    {file_format::bitgraph, "a BitGraph stream", 0, "\33:"sv}, // a lead-in
};

bool matches(const signature &s, const unsigned char *bytes, std::size_t size) {
  return size >= s.offset + s.bytes.size() &&
         std::memcmp(bytes + s.offset, s.bytes.data(), s.bytes.size()) == 0;
}

} // namespace

file_format recognize_signature(const unsigned char *bytes, std::size_t size) {
  for (std::size_t first = 0, next = 0; first < std::size(signatures); first = next) {
    bool all = true;
    do
      all = matches(signatures[next++], bytes, size) && all;
    while (next < std::size(signatures) && signatures[next].offset != 0);
    if (all)
      return signatures[first].format;
  }
  return file_format::none;
}

const char *file_format_name(file_format format) {
  for (const signature &s : signatures)
    if (s.format == format)
      return s.name;
  return "";
}

bool read_by_img2bitgraph(file_format format) {
  switch (format) {
  case file_format::png:
  case file_format::jpeg:
  case file_format::gif:
  case file_format::tiff:
  case file_format::webp:
  case file_format::heif:
  case file_format::avif:
  case file_format::pbm:
  case file_format::pgm:
  case file_format::ppm:
    return true;
  default:
    return false;
  }
}
