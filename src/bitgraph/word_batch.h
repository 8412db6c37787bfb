// The word encoder's machinery for many words at once: the same bytes as
// put_word word after word, with the output position and the column held in locals.
#ifndef BITGRAPH_WORD_BATCH_H
#define BITGRAPH_WORD_BATCH_H

#include "bitgraph/word_encoder.h"
#include "format/bitgraph.h"
#include "kernels/kernels.h"
#include "run/streams.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The encoder's output position and column, held in locals across many
// words (a row, say) so that they stay in registers instead of being stored
// and reloaded for every word.
struct out_cursor {
  unsigned char *pos;
  int column;
};

inline out_cursor begin_words() {
  return {out_pos, column_count};
}

inline void end_words(out_cursor cursor) {
  out_pos = cursor.pos;
  column_count = cursor.column;
}

// out_make_room and out_reserve (run/streams.h) for a cursor, which keeps its
// place in the buffer.
inline void out_make_room(out_cursor &cursor) {
  if (cursor.pos >= out_limit) {
    end_words(cursor);
    out_drain();
    cursor = begin_words();
  }
}

inline void out_reserve(out_cursor &cursor, std::size_t size) {
  end_words(cursor);
  out_reserve(size);
  cursor = begin_words();
}

// The line feed due before a word once more than wrap_after characters
// stand on the line.
inline void line_feed_when_due(out_cursor &cursor) {
  if (cursor.column > bitgraph::wrap_after) {
    *cursor.pos++ = bitgraph::line_feed;
    cursor.column = 0;
  }
}

inline void put_word_wrapped(out_cursor &cursor, unsigned word) {
  out_make_room(cursor);
  line_feed_when_due(cursor);
  unsigned count = store_characters(cursor.pos, word);
  cursor.pos += count;
  cursor.column += static_cast<int>(count);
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

// The same bytes as put_word_wrapped for each word, given the words' characters
// (n of them, whole words, as encode_words writes them): the line feeds are
// put in a line at a time. A line ends with the first word that ends at or
// past its (wrap_after + 1)th character, found with one load, and it is
// copied as one block. chars must be readable for line_copy bytes past n,
// and the output must have room for n + n / wrap_after + 1 + line_copy
// bytes.
inline void put_chars_wrapped(out_cursor &cursor, const unsigned char *chars,
                              std::size_t n) {
  if (n == 0)
    return;
  unsigned char *out = cursor.pos;
  std::size_t column = static_cast<std::size_t>(cursor.column);
  constexpr std::size_t wrap_after = bitgraph::wrap_after;
  if (column > wrap_after) {
    *out++ = bitgraph::line_feed;
    column = 0;
  }
  std::size_t pos = 0;
  for (;;) {
    // A word ending here or later brings the line past wrap_after.
    std::size_t full_at = pos + wrap_after - column;
    if (full_at >= n) {
      std::memcpy(out, chars + pos, line_copy);
      out += n - pos;
      column += n - pos;
      break;
    }
    std::size_t end = full_at + first_word_end(chars + full_at);
    std::memcpy(out, chars + pos, line_copy);
    out += end + 1 - pos;
    column += end + 1 - pos;
    pos = end + 1;
    if (pos == n)
      break;
    *out++ = bitgraph::line_feed;
    column = 0;
  }
  cursor.pos = out;
  cursor.column = static_cast<int>(column);
}

#endif
