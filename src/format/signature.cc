// The signatures, from the start of the file:
//
//   PNG        89 'P' 'N' 'G' CR LF 1A LF
//   JPEG       FF D8 FF
//   GIF        'G' 'I' 'F' '8' ('7' or '9') 'a'
//   BMP        'B' 'M', the file size (4 bytes), 4 reserved bytes that are 0,
//              the offset of the pixels (4 bytes)
//   TIFF       'I' 'I' 2A 00 (little endian) or 'M' 'M' 00 2A (big endian)
//   WebP       'R' 'I' 'F' 'F', the size (4 bytes), 'W' 'E' 'B' 'P'
//   PBM        'P' '1' (plain) or 'P' '4' (raw)
//   PGM        'P' '2' (plain) or 'P' '5' (raw)
//   PPM        'P' '3' (plain) or 'P' '6' (raw)
//   PAM        'P' '7'
//   BitGraph   ESC 'P' (the graphics header) or ESC ':' (a lead-in)
//
// "BM" alone starts too much ordinary text to name BMP on it, hence the
// reserved bytes.
#include "format/signature.h"

#include <cstring>

// Whether bytes[at, at + n) is there and equals text.
static bool has(const unsigned char *bytes, std::size_t size, std::size_t at,
                const char *text, std::size_t n) {
  return size >= at + n && std::memcmp(bytes + at, text, n) == 0;
}

file_format recognize_signature(const unsigned char *b, std::size_t size) {
  if (has(b, size, 0, "\x89PNG\r\n\x1A\n", 8))
    return file_format::png;
  if (has(b, size, 0, "\xFF\xD8\xFF", 3))
    return file_format::jpeg;
  if (has(b, size, 0, "GIF87a", 6) || has(b, size, 0, "GIF89a", 6))
    return file_format::gif;
  if (has(b, size, 0, "BM", 2) && has(b, size, 6, "\0\0\0\0", 4) && size >= 14)
    return file_format::bmp;
  if (has(b, size, 0, "II*\0", 4) || has(b, size, 0, "MM\0*", 4))
    return file_format::tiff;
  if (has(b, size, 0, "RIFF", 4) && has(b, size, 8, "WEBP", 4))
    return file_format::webp;
  if (has(b, size, 0, "P1", 2) || has(b, size, 0, "P4", 2))
    return file_format::pbm;
  if (has(b, size, 0, "P2", 2) || has(b, size, 0, "P5", 2))
    return file_format::pgm;
  if (has(b, size, 0, "P3", 2) || has(b, size, 0, "P6", 2))
    return file_format::ppm;
  if (has(b, size, 0, "P7", 2))
    return file_format::pam;
  if (has(b, size, 0, "\33P", 2) || has(b, size, 0, "\33:", 2))
    return file_format::bitgraph;
  return file_format::none;
}

const char *file_format_name(file_format format) {
  switch (format) {
  case file_format::none:
    break;
  case file_format::png:
    return "a PNG image";
  case file_format::jpeg:
    return "a JPEG image";
  case file_format::gif:
    return "a GIF image";
  case file_format::bmp:
    return "a BMP image";
  case file_format::tiff:
    return "a TIFF image";
  case file_format::webp:
    return "a WebP image";
  case file_format::pbm:
    return "a PBM image";
  case file_format::pgm:
    return "a PGM image";
  case file_format::ppm:
    return "a PPM image";
  case file_format::pam:
    return "a PAM image";
  case file_format::bitgraph:
    return "a BitGraph stream";
  }
  return "";
}
