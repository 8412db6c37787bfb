// The word encoder: writes each pixel word as one to three data characters
// (see bitgraph_format.h) and breaks the data into lines.
#ifndef WORD_ENCODER_H
#define WORD_ENCODER_H

#include "bitgraph_format.h"
#include "out_stream.h"

#include <cstdint>

// Data characters on the current output line. The driver sets it to 0 before
// the graphics header; put_word is the only other writer.
extern int column_count;

// The characters of a word, first character in the low byte, and their number.
struct word_chars {
  std::uint32_t bytes;
  int count;
};

// Branch-free: the sign, the three groups and the count are computed for every
// word, then the leading characters that are not written are shifted out.
inline word_chars encode_word(unsigned word) {
  using namespace bitgraph;
  word &= 0xFFFF;
  unsigned negative = word >> 15;
  unsigned magnitude = negative ? 0x10000 - word : word;
  unsigned high = digit_base + (magnitude >> high_shift);
  unsigned middle = digit_base + ((magnitude >> middle_shift) & middle_mask);
  unsigned last = (negative ? negative_offset : positive_offset) + (magnitude & low_mask);
  int count = 1 + (magnitude >= two_char_min) + (magnitude >= three_char_min);
  std::uint32_t all_three = high | middle << 8 | last << 16;
  return {all_three >> (8 * (3 - count)), count};
}

// Writes one pixel word: a line feed first if more than wrap_after characters
// already stand on the line, then the word's characters.
inline void put_word(unsigned word) {
  out_make_room();
  unsigned char *p = out_pos;
  int wrap = column_count > bitgraph::wrap_after;
  *p = bitgraph::line_feed;
  p += wrap;
  word_chars c = encode_word(word);
  p[0] = static_cast<unsigned char>(c.bytes);
  p[1] = static_cast<unsigned char>(c.bytes >> 8);
  p[2] = static_cast<unsigned char>(c.bytes >> 16);
  out_pos = p + c.count;
  column_count = (wrap ? 0 : column_count) + c.count;
}

#endif
