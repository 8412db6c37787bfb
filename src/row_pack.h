// Packing a row of one byte per pixel into pixel words: sixteen pixels to a
// word, the leftmost in bit 15; only a byte of exactly 1 (black) sets its bit.
#ifndef ROW_PACK_H
#define ROW_PACK_H

#include "word_encoder.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Bit reversal of a byte, for turning a movemask (first pixel in bit 0) into
// word order (first pixel in the top bit).
struct reverse_table_t {
  unsigned char bits[256];
};

constexpr reverse_table_t make_reverse_table() {
  reverse_table_t table{};
  for (int value = 0; value < 256; ++value) {
    int reversed = 0;
    for (int bit = 0; bit < 8; ++bit)
      reversed |= ((value >> bit) & 1) << (7 - bit);
    table.bits[value] = static_cast<unsigned char>(reversed);
  }
  return table;
}

inline constexpr reverse_table_t reverse_table = make_reverse_table();

// The word of count pixels (1 to 16) at pixels; the low bits past them are 0.
inline unsigned pack_pixels(const unsigned char *pixels, int count) {
  unsigned word = 0;
  unsigned mask = bitgraph::leftmost_bit;
  for (int i = 0; i < count; ++i, mask >>= 1)
    if (pixels[i] == 1)
      word |= mask;
  return word;
}

// The word of the sixteen pixels at pixels.
inline unsigned pack_word(const unsigned char *pixels) {
#if defined(__SSE2__)
  __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pixels));
  unsigned black = static_cast<unsigned>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(1))));
  return static_cast<unsigned>(reverse_table.bits[black & 0xFF]) << 8 |
         reverse_table.bits[black >> 8];
#else
  return pack_pixels(pixels, bitgraph::pixels_per_word);
#endif
}

// Hands every word of a row to put_word, left to right: cols / 16 full words,
// then a partly filled one when cols is not a multiple of 16.
inline void put_row(const unsigned char *row, int cols) {
  int full_words = cols / bitgraph::pixels_per_word;
  for (int i = 0; i < full_words; ++i)
    put_word(pack_word(row + i * bitgraph::pixels_per_word));
  int rest = cols % bitgraph::pixels_per_word;
  if (rest > 0)
    put_word(pack_pixels(row + full_words * bitgraph::pixels_per_word, rest));
}

#endif
