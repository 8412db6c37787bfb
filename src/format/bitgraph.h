// The BitGraph graphics stream: its one description, with the byte values
// and character rules that the encoder and the decoder both take from here.
//
//   lead-in     ESC ':' a ';' b 'm'               zero or more (the encoder
//                                                 writes at most one)
//   header      ESC 'P' ':' code ';' width ';' height 's' LF
//   data        the pixel words, words_per_row(width) to a row, rows from
//               the top, words from the left, with line feeds only between
//               two words; the encoder puts one before a word once more
//               than wrap_after characters stand on the line
//   terminator  ESC '\' LF                        the LF may be missing
//
// A number (a, b, code, width, height) is an optional '-' and decimal
// digits within the signed 32-bit range, as "%d" writes it; width and
// height are not negative. Another stream may follow a terminator, from its
// lead-ins or header on; nothing else may.
//
// A pixel word holds sixteen pixels of one row, the leftmost in bit 15; a
// black pixel sets its bit. It is written as its signed 16-bit value, in
// one to three data characters (0x20-0x7F): zero to two sextet characters
// (0x40-0x7F, six bits of the magnitude each), then one last character
// (0x20-0x3F):
//   high character    sextet_base + (magnitude >> 10)         only if magnitude >= 0x400
//   middle character  sextet_base + ((magnitude >> 4) & 63)   only if magnitude >= 0x10
//   last character    sign offset + (magnitude & 15)         always
// where the sign offset is positive_offset for 0..0x7FFF and negative_offset
// for words with bit 15 set, whose magnitude is 0x10000 minus the word.
#ifndef FORMAT_BITGRAPH_H
#define FORMAT_BITGRAPH_H

#include <cstdint>

namespace bitgraph {

constexpr unsigned char esc = 0x1B;
constexpr unsigned char line_feed = 0x0A;

constexpr int pixels_per_word = 16;
constexpr unsigned leftmost_bit = 0x8000;

// The words of a row of cols pixels: its last one filled up with white.
constexpr long long words_per_row(int cols) {
  return (static_cast<long long>(cols) + pixels_per_word - 1) / pixels_per_word;
}

constexpr unsigned sextet_base = 0x40;     // high and middle characters
constexpr unsigned positive_offset = 0x30; // last character, word 0..0x7FFF
constexpr unsigned negative_offset = 0x20; // last character, word 0x8000..0xFFFF

constexpr unsigned char first_data_char = 0x20;
constexpr unsigned char last_data_char = 0x7F;

constexpr int wrap_after = 75;
constexpr int longest_line = wrap_after + 3;

constexpr int default_header_code = 3;

// The characters of a word, first character in the low byte, and their
// number (1 to 3) in the top byte.
constexpr std::uint32_t word_characters(unsigned word) {
  word &= 0xFFFF;
  unsigned negative = word >> 15;
  unsigned magnitude = negative ? 0x10000 - word : word;
  unsigned high = sextet_base + (magnitude >> 10);
  unsigned middle = sextet_base + ((magnitude >> 4) & 63);
  unsigned last = (negative ? negative_offset : positive_offset) + (magnitude & 15);
  unsigned count = 1 + (magnitude >= 0x10) + (magnitude >= 0x400);
  std::uint32_t all_three = high | middle << 8 | last << 16;
  return all_three >> (8 * (3 - count)) | count << 24;
}

// Reading the characters back: the tests take a byte or EOF, which is none
// of them.
constexpr bool is_data_char(int c) {
  return c >= first_data_char && c <= last_data_char;
}
constexpr bool is_sextet_char(int c) {
  return c >= static_cast<int>(sextet_base) && c <= last_data_char;
}
constexpr bool is_last_char(int c) {
  return c >= first_data_char && c < static_cast<int>(sextet_base);
}
constexpr unsigned sextet_value(unsigned c) {
  return c - sextet_base;
}
constexpr int most_sextet_chars = 2;

// The word that sextets (the sextet characters' value, most significant
// first) and a last character stand for, or -1 when no word has that
// magnitude: 0..0x7FFF with a positive last character, 1..0x8000 with a
// negative one.
constexpr long word_from_characters(unsigned sextets, int last) {
  unsigned magnitude = sextets << 4 | (static_cast<unsigned>(last) & 15);
  if (last >= static_cast<int>(positive_offset))
    return magnitude <= 0x7FFF ? static_cast<long>(magnitude) : -1;
  if (magnitude == 0 || magnitude > 0x8000)
    return -1;
  return static_cast<long>(0x10000 - magnitude);
}

} // namespace bitgraph

#endif
