#include "format/signature.h"

#include <algorithm>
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
// An SVG is an XML document whose first element is "svg": its row's bytes
// start that element, after the document's prolog (after_prolog), and a
// byte that ends the element's name follows them.
struct signature {
  file_format format;
  const char *name;
  std::size_t offset;
  std::string_view bytes;
  bool after_prolog = false;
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
    {file_format::svg, "an SVG image", 0, "<svg"sv, true},
    {file_format::pdf, "a PDF document", 0, "%PDF-"sv},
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

// Past the part of an XML prolog that starts at at in text (a processing
// instruction, a comment or the document type), its closing bytes included;
// 0 when none starts there, or when text ends before it closes. A document
// type's internal subset, in brackets, may hold '>' itself.
std::size_t past_prolog_part(std::string_view text, std::size_t at) {
  constexpr struct {
    std::string_view open, close;
  } parts[] = {{"<?", "?>"}, {"<!--", "-->"}, {"<!DOCTYPE", ">"}};
  for (const auto &part : parts) {
    if (text.substr(at, part.open.size()) != part.open)
      continue;
    std::size_t from = at + part.open.size();
    if (part.close == ">") {
      std::size_t bracket = text.find_first_of("[>", from);
      if (bracket != std::string_view::npos && text[bracket] == '[')
        from = text.find(']', bracket);
    }
    std::size_t close =
        from == std::string_view::npos ? from : text.find(part.close, from);
    return close == std::string_view::npos ? 0 : close + part.close.size();
  }
  return 0;
}

// Where an XML document's first element starts in text: past a UTF-8 byte
// order mark, then white space, processing instructions (the XML declaration
// among them), comments and the document type, in any order. The end of text
// when it ends before.
std::size_t first_element(std::string_view text) {
  std::size_t at = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  for (;;) {
    at = std::min(text.find_first_not_of(" \t\r\n", at), text.size());
    std::size_t past = past_prolog_part(text, at);
    if (past == 0)
      return at;
    at = past;
  }
}

bool matches(const signature &s, const unsigned char *bytes, std::size_t size) {
  if (s.after_prolog) {
    std::string_view text(reinterpret_cast<const char *>(bytes), size);
    std::size_t at = first_element(text);
    std::size_t end = at + s.bytes.size();
    return text.substr(at, s.bytes.size()) == s.bytes && end < size &&
           std::string_view(" \t\r\n/>").find(text[end]) != std::string_view::npos;
  }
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
