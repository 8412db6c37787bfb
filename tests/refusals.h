// Inputs that pbm2bitgraph refuses, for the tests of both layers: what the
// PBM reader reports (test_pbm_read.cc) and the one line that the built
// program prints with status 1 (test_hostile.cc).
#ifndef REFUSALS_H
#define REFUSALS_H

#include "pbm/pbm_read.h"

#include <cstdio>
#include <string>

// One refused input with what both layers of tests expect of it. The table below fills the fields
// by position, so their order matters: a new field belongs at the end with a default, as fixture
// has, or the existing entries would shift.
struct pbm_refusal {
  // Says what is wrong with the input. No two entries share a name, so a name picks out one entry.
  const char *name;
  // A std::string because some inputs hold NUL bytes: "P4 1\0 1\n"s keeps all 8 bytes, where a C
  // string would end after 4.
  std::string input;
  // What the reader reports: the error, the byte and, for a raster error,
  // the row. none: an input that the reader test does not read (a row too
  // large to allocate there, or a file).
  pbm_error error;
  // An int, so that it can hold EOF as well as the bytes 0 to 255; 0x80 is expected as 128, not as
  // a negative char. It is the byte at which reading stopped making sense: '8' for "P8", EOF for a
  // lone "P", and for a number that is too large the digit that takes it past the limit.
  int byte;
  // Counted from 1, and 0 for errors before the raster. With "P4 8 40" a row is one byte, so 16
  // bytes fill 16 rows and the error is in row 17.
  long row;
  // The program's message after "pbm2bitgraph: "; empty: any one line (a
  // row that some systems can allocate and others cannot).
  std::string message;
  // The entries that name a file leave input empty and error none, since their bytes are not in
  // this table.
  const char *fixture = nullptr; // the input is this file of tests/fixtures
};

namespace refusal_table {

using namespace std::string_literals;

// A format that img2bitgraph does not read.
inline std::string turn_into_pbm(const char *format) {
  // format brings its own article, as in "a PAM image", because it is pasted into the sentence
  // unchanged. The table uses this text for PAM, SVG and PDF.
  return std::string("not a PBM image but ") + format +
         ": turn it into PBM first (see \"From a photo to the screen\" in "
         "pbm2bitgraph(1))";
}

// A format that img2bitgraph reads.
inline std::string use_img2bitgraph(const char *format) {
  // The table uses this text for PNG, PGM and PPM. The choice between the two helpers has to agree
  // with img2bitgraph_reads in signatures.h.
  return std::string("not a PBM image but ") + format +
         ": img2bitgraph converts it in one step (or turn it into PBM first: see "
         "\"From a photo to the screen\" in pbm2bitgraph(1))";
}

// This string and those after it stand before the table because its entries are built from them
// when the program starts, and they must be initialized first.
inline const std::string not_pbm = "not a PBM image: it must start with P1 or P4";
// Left open at the end: each entry adds what was found, which is a quoted character such as '+', a
// byte in hexadecimal such as byte 0x00, or the end of the input.
inline const std::string bad_width = "header: bad width: expected decimal digits, found ";
inline const std::string bad_height =
    "header: bad height: expected decimal digits, found ";
// The limit is 2^31 - 1. The table tries 2^31, the first value past it, and 2^32, which would wrap
// to 0 in 32-bit arithmetic and so look like an empty image. 2147483647 itself passes the header
// and is used in the entries with huge widths.
inline const std::string width_too_large = "header: width is larger than 2147483647";
inline const std::string height_too_large = "header: height is larger than 2147483647";
// Starts with a space because it follows the offending byte, as in "row 2 of 2: 'x' is not a pixel
// (0 or 1)".
inline const std::string not_a_pixel = " is not a pixel (0 or 1)";

// Ordered by how far reading gets: the magic, the width, the height, then the raster. Inputs with
// a NUL need the s suffix to keep their full length. "plain NUL" is split into two literals
// because \0 followed directly by the digit 0 would be read as one octal escape, losing a pixel.
// In "plain ends in a comment" the 0 belongs to the comment, so the second pixel is missing and
// row 1 ends early.
inline const pbm_refusal pbm_refusals[] = {
    {"empty", ""s, pbm_error::empty_input, EOF, 0, "not a PBM image: the input is empty"},
    {"png", "\x89PNG\r\n\x1a\n"s, pbm_error::not_pbm, 0x89, 0,
     use_img2bitgraph("a PNG image")},
    {"png file", "", pbm_error::none, 0, 0, use_img2bitgraph("a PNG image"),
     "not_pbm_png.pbm"},
    {"pam file", "", pbm_error::none, 0, 0, turn_into_pbm("a PAM image"),
     "not_pbm_pam.pnm"},
    {"one byte", "P"s, pbm_error::not_pbm, EOF, 0, not_pbm},
    {"other magic", "P8 1 1\n"s, pbm_error::not_pbm, '8', 0, not_pbm},
    {"lower case", "p4 1 1\n"s, pbm_error::not_pbm, 'p', 0, not_pbm},
    {"neither PBM nor a known format", "<html><svg>"s, pbm_error::not_pbm, '<', 0,
     not_pbm},
    {"svg after a declaration and a comment",
     "<?xml version=\"1.0\"?>\n<!-- a drawing -->\n<svg width=\"8\" height=\"8\"/>\n"s,
     pbm_error::not_pbm, '<', 0, turn_into_pbm("an SVG image")},
    {"pdf", "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n"s, pbm_error::not_pbm, '%', 0,
     turn_into_pbm("a PDF document")},
    {"NUL before the magic", "\0P4 8 1\n\x80"s, pbm_error::not_pbm, 0, 0, not_pbm},
    {"magic runs into digits", "P41 1\n\x80"s, pbm_error::not_pbm, '1', 0, not_pbm},
    {"plain graymap", "P2 1 1 1\n"s, pbm_error::not_pbm, '2', 0,
     use_img2bitgraph("a PGM image")},
    {"graymap", "P2\n2 1\n255\n0 255\n"s, pbm_error::not_pbm, '2', 0,
     use_img2bitgraph("a PGM image")},
    {"pixmap", "P6 1 1 255\n\0\0\0"s, pbm_error::not_pbm, '6', 0,
     use_img2bitgraph("a PPM image")},
    {"pam", "P7\nWIDTH 1\n"s, pbm_error::not_pbm, '7', 0, turn_into_pbm("a PAM image")},
    {"no width", "P4\n"s, pbm_error::bad_width, EOF, 0,
     bad_width + "the end of the input"},
    {"comment that never ends", "P1\n# this comment has no line feed"s,
     pbm_error::bad_width, EOF, 0, bad_width + "the end of the input"},
    {"signed width", "P4 +1 1\n"s, pbm_error::bad_width, '+', 0, bad_width + "'+'"},
    {"negative width", "P4 -1 1\n"s, pbm_error::bad_width, '-', 0, bad_width + "'-'"},
    {"sign in a plain width", "P1 -3 1\n101\n"s, pbm_error::bad_width, '-', 0,
     bad_width + "'-'"},
    {"width runs into letters", "P4 12abc 1\n"s, pbm_error::bad_width, 'a', 0,
     bad_width + "'a'"},
    {"NUL in the header", "P4 1\0 1\n"s, pbm_error::bad_width, 0, 0,
     bad_width + "byte 0x00"},
    {"NUL in the header before a raster", "P4 8\0 1\n\x80"s, pbm_error::bad_width, 0, 0,
     bad_width + "byte 0x00"},
    {"width 2^31", "P4 2147483648 1\n"s, pbm_error::width_too_large, '8', 0,
     width_too_large},
    {"width 2^31 before a raster", "P4 2147483648 1\n\x80"s, pbm_error::width_too_large,
     '8', 0, width_too_large},
    {"width 2^32", "P4 4294967296 1\n"s, pbm_error::width_too_large, '6', 0,
     width_too_large},
    {"width 2^32 before a raster", "P4 4294967296 1\n\x80"s, pbm_error::width_too_large,
     '6', 0, width_too_large},
    {"huge digits", "P4 " + std::string(5000, '9') + " 1\n", pbm_error::width_too_large,
     '9', 0, width_too_large},
    {"no height", "P4 1\n"s, pbm_error::bad_height, EOF, 0,
     bad_height + "the end of the input"},
    {"comment never ends", "P4 1 # and so on"s, pbm_error::bad_height, EOF, 0,
     bad_height + "the end of the input"},
    {"comment swallowing the height", "P4 8 # 1\n"s, pbm_error::bad_height, EOF, 0,
     bad_height + "the end of the input"},
    {"signed height", "P1 1 -1\n"s, pbm_error::bad_height, '-', 0, bad_height + "'-'"},
    {"height 2^31", "P1 1 2147483648\n"s, pbm_error::height_too_large, '8', 0,
     height_too_large},
    {"height 2^32", "P1 1 4294967296\n1"s, pbm_error::height_too_large, '6', 0,
     height_too_large},
    {"raw height runs into raster", "P4 8 1\x80"s, pbm_error::bad_height, 0x80, 0,
     bad_height + "byte 0x80"},
    {"raw ends in first row", "P4 16 2\n\xFF"s, pbm_error::ended_early, EOF, 1,
     "row 1 of 2: input ended early"},
    {"raw ends in row 17", "P4 8 40\n" + std::string(16, '\0'), pbm_error::ended_early,
     EOF, 17, "row 17 of 40: input ended early"},
    {"raw ends in last row", "P4 8 3\n\xFF\x00"s, pbm_error::ended_early, EOF, 3,
     "row 3 of 3: input ended early"},
    {"raw no raster", "P4 8 3"s, pbm_error::ended_early, EOF, 1,
     "row 1 of 3: input ended early"},
    {"huge raw width with little data", "P4 2147483647 1\n\xFF\xFF"s, pbm_error::none, 0,
     0, ""},
    {"plain ends early", "P1 2 2\n1 0\n1"s, pbm_error::ended_early, EOF, 2,
     "row 2 of 2: input ended early"},
    {"plain ends in a comment", "P1 2 1\n1 # 0\n"s, pbm_error::ended_early, EOF, 1,
     "row 1 of 1: input ended early"},
    {"plain ends in a long comment", "P1 2 1\n1 #"s + std::string(100000, 'c'),
     pbm_error::ended_early, EOF, 1, "row 1 of 1: input ended early"},
    {"huge plain width with little data", "P1 2147483647 2\n0101"s, pbm_error::none, 0, 0,
     ""},
    {"plain stray letter", "P1 2 2\n1 0\n1 x"s, pbm_error::bad_raster_byte, 'x', 2,
     "row 2 of 2: 'x'" + not_a_pixel},
    {"plain stray letter without spaces", "P1 2 2\n10\n1z"s, pbm_error::bad_raster_byte,
     'z', 2, "row 2 of 2: 'z'" + not_a_pixel},
    {"plain stray letter at the end", "P1 3 1\n1 0 y\n"s, pbm_error::bad_raster_byte, 'y',
     1, "row 1 of 1: 'y'" + not_a_pixel},
    {"plain 2", "P1 3 1\n102"s, pbm_error::bad_raster_byte, '2', 1,
     "row 1 of 1: '2'" + not_a_pixel},
    {"plain raster of 2s", "P1 3 1\n222\n"s, pbm_error::bad_raster_byte, '2', 1,
     "row 1 of 1: '2'" + not_a_pixel},
    {"plain NUL",
     "P1 3 1\n1\0"s
     "0"s,
     pbm_error::bad_raster_byte, 0, 1, "row 1 of 1: byte 0x00" + not_a_pixel},
    {"plain stray after long white space",
     "P1 2 2\n1 0 1"s + std::string(100000, ' ') + "x", pbm_error::bad_raster_byte, 'x',
     2, "row 2 of 2: 'x'" + not_a_pixel},
    {"plain stray in a long run", "P1 40 1\n1111111111111111111101111111111111111x11"s,
     pbm_error::bad_raster_byte, 'x', 1, "row 1 of 1: 'x'" + not_a_pixel},
};

} // namespace refusal_table

using refusal_table::pbm_refusals;

#endif
