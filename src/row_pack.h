// Packing a row of one byte per pixel into pixel words: sixteen pixels to a
// word, the leftmost in bit 15; only a byte of exactly 1 (black) sets its bit.
#ifndef ROW_PACK_H
#define ROW_PACK_H

#include <cstddef>
#include <cstdint>

#include "cpu.h"

// The word of count pixels (1 to 16); the low bits past them are 0. Plain
// per-pixel code: the reference the fast paths are tested against.
unsigned pack_pixels(const unsigned char *pixels, int count);

// Packs 16 * n pixels into n words, with the widest vector code the
// processor has.
void pack_words(const unsigned char *pixels, std::size_t n, std::uint16_t *words);

// The same with one chosen path, for tests and benchmarks; false when this
// build or processor does not have it.
bool pack_words_by(vector_path path, const unsigned char *pixels, std::size_t n,
                   std::uint16_t *words);

// Hands every word of a row to the encoder, left to right: cols / 16 full
// words, then a partly filled one when cols is not a multiple of 16.
void put_row(const unsigned char *row, int cols);

#endif
