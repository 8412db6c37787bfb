// The word encoder: writes pixel words on the output stream (run/streams.h)
// as their data characters (see format/bitgraph.h), with a line feed before
// a word once more than wrap_after characters stand on the line. put_word is
// the reference, a word at a time; put_chars_wrapped writes the same bytes
// for many words at once, given their characters.
#ifndef BITGRAPH_WORD_ENCODER_H
#define BITGRAPH_WORD_ENCODER_H

#include "format/bitgraph.h"
#include "kernels/kernels.h"
#include "run/streams.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Data characters on the current output line, for put_word.
extern int column_count;

// Writes one pixel word, from column_count on.
void put_word(unsigned word);

// put_word with the column in a variable of the caller's: writes the word
// from column on and returns the column after it.
inline int put_word_at(unsigned word, int column) {
  out_make_room();
  unsigned char *out = out_pos;
  if (column > bitgraph::wrap_after) {
    *out++ = bitgraph::line_feed;
    column = 0;
  }
  unsigned count = store_characters(out, word);
  out_pos = out + count;
  return column + static_cast<int>(count);
}

// put_chars_wrapped copies each line as one block of this many bytes: a line
// holds at most longest_line characters.
constexpr std::size_t line_copy = 80;
static_assert(line_copy >= bitgraph::longest_line);

// The offset of the first last character (the one byte of a word below
// 0x40) among the eight bytes at p.
inline unsigned first_word_end(const unsigned char *p) {
  std::uint64_t eight;
  std::memcpy(&eight, p, 8);
  std::uint64_t ends = ~eight & 0x4040404040404040u;
  if constexpr (std::endian::native == std::endian::little)
    return static_cast<unsigned>(std::countr_zero(ends)) / 8;
  else
    return static_cast<unsigned>(std::countl_zero(ends)) / 8;
}

// The same bytes as put_word_at for each word, from column on, given the
// words' characters (n of them, whole words, as encode_words writes them);
// returns the column after them. A line ends with the first word that ends
// at or past its (wrap_after + 1)th character, found with one load, and is
// copied as one block. chars must be readable for line_copy bytes past n,
// and the output must have room for n + n / wrap_after + 1 + line_copy
// bytes (out_reserve).
inline int put_chars_wrapped(const unsigned char *chars, std::size_t n, int column) {
  if (n == 0)
    return column;
  unsigned char *out = out_pos;
  std::size_t on_line = static_cast<std::size_t>(column);
  constexpr std::size_t wrap_after = bitgraph::wrap_after;
  if (on_line > wrap_after) {
    *out++ = bitgraph::line_feed;
    on_line = 0;
  }
  for (std::size_t pos = 0;;) {
    // A word ending here or later brings the line past wrap_after.
    std::size_t full_at = pos + wrap_after - on_line;
    if (full_at >= n) {
      std::memcpy(out, chars + pos, line_copy);
      out += n - pos;
      on_line += n - pos;
      break;
    }
    std::size_t end = full_at + first_word_end(chars + full_at);
    std::memcpy(out, chars + pos, line_copy);
    out += end + 1 - pos;
    on_line += end + 1 - pos;
    pos = end + 1;
    if (pos == n)
      break;
    *out++ = bitgraph::line_feed;
    on_line = 0;
  }
  out_pos = out;
  return static_cast<int>(on_line);
}

#endif
