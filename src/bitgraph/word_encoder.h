// The word encoder: pixel words written on the output stream (run/streams.h)
// as their data characters, with a line feed before a word once more than
// wrap_after stand on the line (format/bitgraph.h). put_word is the
// reference, a word at a time; put_chars_wrapped writes the same bytes for
// many words at once.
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

// put_word with the column in the caller's variable: returns the column
// after the word.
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

// put_chars_wrapped copies each line as one block of this many bytes.
constexpr std::size_t line_copy = 80;
static_assert(line_copy >= bitgraph::longest_line);

// The same bytes as put_word_at for each word, given the words' characters
// (n of them, whole words, as encode_words writes them), from column on;
// returns the column after them. chars must be readable for line_copy bytes
// past n, and the output must have room for n + n / wrap_after + 1 +
// line_copy bytes (out_reserve).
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
    // The first last character (the one byte of a word below 0x40) among the
    // eight bytes there ends the line.
    std::uint64_t eight;
    std::memcpy(&eight, chars + full_at, 8);
    std::uint64_t ends = ~eight & 0x4040404040404040u;
    std::size_t end = full_at + (std::endian::native == std::endian::little
                                     ? std::countr_zero(ends) / 8
                                     : std::countl_zero(ends) / 8);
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
