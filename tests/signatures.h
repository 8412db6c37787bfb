// The first bytes by which both programs tell what they were given instead
// of their own input, for the tests of both: each signature at its shortest,
// and inputs that start like one but are none.
#ifndef SIGNATURES_H
#define SIGNATURES_H

#include "format/signature.h"

#include <string>

struct signature_case {
  file_format format;
  const char *name;     // as the messages name it
  std::string shortest; // the shortest input that names the format
};

// One line per signature (a format with two has two lines). Without its last
// byte, each shortest input names no format.
inline const signature_case signatures[] = {
    {file_format::png, "a PNG image", std::string("\x89PNG\r\n\x1A\n", 8)},
    {file_format::jpeg, "a JPEG image", "\xFF\xD8\xFF"},
    {file_format::gif, "a GIF image", "GIF87a"},
    {file_format::gif, "a GIF image", "GIF89a"},
    // the file size, 4 reserved bytes that are 0, the offset of the pixels
    {file_format::bmp, "a BMP image", std::string("BM\x3A\0\0\0\0\0\0\0\x36\0\0\0", 14)},
    {file_format::tiff, "a TIFF image", std::string("II*\0", 4)},
    {file_format::tiff, "a TIFF image", std::string("MM\0*", 4)},
    {file_format::webp, "a WebP image", std::string("RIFF\x24\0\0\0WEBP", 12)},
    {file_format::heif, "a HEIF image",
     std::string("\0\0\0\x18"
                 "ftypheic",
                 12)},
    {file_format::heif, "a HEIF image",
     std::string("\0\0\0\x18"
                 "ftypheix",
                 12)},
    {file_format::heif, "a HEIF image",
     std::string("\0\0\0\x18"
                 "ftypmif1",
                 12)},
    {file_format::heif, "a HEIF image",
     std::string("\0\0\0\x18"
                 "ftypmsf1",
                 12)},
    {file_format::avif, "an AVIF image",
     std::string("\0\0\0\x1C"
                 "ftypavif",
                 12)},
    {file_format::avif, "an AVIF image",
     std::string("\0\0\0\x1C"
                 "ftypavis",
                 12)},
    {file_format::jpeg_xl, "a JPEG XL image", "\xFF\x0A"},
    {file_format::jpeg_xl, "a JPEG XL image",
     std::string("\0\0\0\x0CJXL \r\n\x87\n", 12)},
    {file_format::jpeg_2000, "a JPEG 2000 image", "\xFF\x4F\xFF\x51"},
    {file_format::jpeg_2000, "a JPEG 2000 image",
     std::string("\0\0\0\x0CjP  \r\n\x87\n", 12)},
    {file_format::svg, "an SVG image", "<svg>"},
    {file_format::pdf, "a PDF document", "%PDF-"},
    {file_format::pbm, "a PBM image", "P1"},
    {file_format::pbm, "a PBM image", "P4"},
    {file_format::pgm, "a PGM image", "P2"},
    {file_format::pgm, "a PGM image", "P5"},
    {file_format::ppm, "a PPM image", "P3"},
    {file_format::ppm, "a PPM image", "P6"},
    {file_format::pam, "a PAM image", "P7"},
    {file_format::bitgraph, "a BitGraph stream", "\33P"},
    {file_format::bitgraph, "a BitGraph stream", "\33:"},
};

// Inputs that start like a signature but name no format: "BM" starts much
// ordinary text, RIFF holds sound as well as WebP, and an XML document is an
// SVG only when its first element is "svg".
inline const std::string signature_look_alikes[] = {
    "BMW and other cars\n",
    std::string("BM\x3A\0\0\0\0\0\1\0\x36\0\0\0", 14), // a reserved byte that is not 0
    std::string("RIFF\x24\0\0\0WAVEfmt ", 16),
    "GIF88a",
    "P8",
    std::string("\0\0\0\x18"
                "ftypisom",
                12), // a video
    "<svgx>",
    "<html><svg></svg></html>",
    "<?xml version=\"1.0\"?>\n<feed>",
    "<?xml version=\"1.0\" <svg>", // a declaration that does not end
    "<!-- <svg> -->",
    "text <svg>",
};

// SVG documents, whose first element, "svg", follows a prolog.
inline const std::string svg_documents[] = {
    "<svg xmlns=\"http://www.w3.org/2000/svg\"/>",
    "<svg\n  width=\"8\">",
    "\xEF\xBB\xBF<svg>",
    " \r\n\t<svg/>",
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n<svg>",
    "<?xml version=\"1.0\"?>\n<!-- Made by hand -->\n<!DOCTYPE svg PUBLIC "
    "\"-//W3C//DTD SVG 1.1//EN\" "
    "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n<svg version=\"1.1\">",
    "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [\n  <!ENTITY ns "
    "\"http://example.org/>\">\n]>\n"
    "<?xml-stylesheet href=\"a.css\"?><svg>",
};

// The formats that img2bitgraph reads, written out here apart from the
// programs' own list: the filters point a picture of one of them to
// img2bitgraph, and the picture tests check that img2bitgraph reads exactly
// these.
inline bool img2bitgraph_reads(file_format format) {
  const file_format read[] = {file_format::png,  file_format::jpeg, file_format::gif,
                              file_format::tiff, file_format::webp, file_format::heif,
                              file_format::avif, file_format::pbm,  file_format::pgm,
                              file_format::ppm};
  for (file_format f : read)
    if (f == format)
      return true;
  return false;
}

#endif
