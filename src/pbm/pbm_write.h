// Writing PBM images on the output stream (run/streams.h), raw (P4) or
// plain (P1), from rows of 16-pixel words, the leftmost pixel in the top
// bit: the header, then each row's words in order up to its last word, of
// which only the top bits that are pixels are written.
#ifndef PBM_WRITE_H
#define PBM_WRITE_H

#include "pbm/pbm_read.h"

#include <cstddef>
#include <cstdint>

// The magic of format (pbm_raw_format or pbm_plain_format), the width and
// the height.
void pbm_write_header(int format, int cols, int rows);

// Raw PBM: each word as its two bytes, high byte first; the row's last word
// only as many bytes as its pixels need.
void pbm_write_raw_words(const std::uint16_t *words, std::size_t n);
void pbm_write_raw_last_word(unsigned word, int pixels);

// Plain PBM: one '0' or '1' per pixel, on lines of at most 70 characters.
// *line counts the characters on the row's current line: 0 at the row's
// start; the row's end writes the line feed that ends it and sets it to 0.
void pbm_write_plain_words(const std::uint16_t *words, std::size_t n, int *line);
void pbm_write_plain_last_word(unsigned word, int pixels, int *line);
void pbm_write_plain_row_end(int *line);

#endif
