// Parsing core of the PBM input layer. It reads from a stdio stream and
// reports every problem to its caller; it never prints and never exits.
#ifndef PBM_READ_H
#define PBM_READ_H

#include "format/signature.h"

#include <cstddef>
#include <cstdio>

// The format value: the two magic bytes, as in "P1" and "P4".
constexpr int pbm_plain_format = 'P' * 256 + '1';
constexpr int pbm_raw_format = 'P' * 256 + '4';

enum class pbm_error {
  none,
  empty_input,     // no byte at all
  not_pbm,         // the magic is not P1 or P4 (format: what the input starts like)
  bad_width,       // not decimal digits, or digits run into another character
  width_too_large, // more than 2147483647
  bad_height,
  height_too_large,
  bad_raster_byte, // plain raster: a byte that is not 0, 1, white space or a comment
  ended_early,     // the raster ends before the last row
  read_error,      // the stream reported an error
};

struct pbm_failure {
  pbm_error error = pbm_error::none;
  int byte = EOF;       // the offending byte, EOF for the end of the input
  int system_error = 0; // errno of a read error
  long row = 0;         // 1-based row of a raster error, filled by the caller
  long rows = 0;        // the image's row count, filled by the caller
  file_format format = file_format::none; // not_pbm: what the input starts like
};

struct pbm_header {
  int cols = 0;
  int rows = 0;
  int format = 0;
};

// Reads the magic, the width and the height, and the white-space byte or the
// comment that ends the height (for raw images, the one before the raster).
bool pbm_read_header(std::FILE *in, pbm_header *header, pbm_failure *failure);

// Bytes to allocate for a row of cols pixels: one per pixel, plus room the raw
// reader uses to hold the packed row while it unpacks it.
std::size_t pbm_row_buffer_size(int cols);

// Reads the next row into row[0, cols): 1 for black, 0 for white. The buffer
// must hold pbm_row_buffer_size(cols) bytes.
bool pbm_read_row(std::FILE *in, unsigned char *row, int cols, int format,
                  pbm_failure *failure);

// One line, without the program name or a line feed: what was found.
void pbm_describe(const pbm_failure &failure, char *text, std::size_t size);

#endif
