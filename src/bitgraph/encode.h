// The stream's writer, on the output stream (run/streams.h), as
// format/bitgraph.h describes the stream: the framing sequences around the
// pixel data, and the word encoder, which writes pixel words as their data
// characters with a line feed before a word once more than wrap_after stand
// on the line. put_word_at is the reference, a word at a time; put_row and
// put_chars_wrapped write the same bytes for many words at once.
#ifndef BITGRAPH_ENCODE_H
#define BITGRAPH_ENCODE_H

#include "format/bitgraph.h"
#include "kernels/kernels.h"
#include "run/streams.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// ESC ':' a ';' b 'm'
void put_lead_in(int a, int b);

// ESC 'P' ':' code ';' width ';' height 's' LF
void put_graphics_header(int header_code, int cols, int rows);

// ESC '\' LF, which closes the graphics string (out_open_string in
// run/streams.h).
constexpr char terminator_bytes[] = "\33\\\n";
constexpr std::size_t terminator_size = sizeof terminator_bytes - 1;

// Writes one pixel word, from column on (the data characters on the current
// output line); returns the column after the word.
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

// The most words pack_row hands over at once.
constexpr std::size_t row_chunk_words = 512;

// A row of one byte per pixel (only a byte of exactly 1 black) as its words:
// chunk(words, n) for each run of up to row_chunk_words full words, then
// last(word, pixels) for a partly filled word when cols is not a multiple
// of 16. A row of no pixels, or fewer, has no words.
template <typename Chunk, typename Last>
inline void pack_row(const unsigned char *row, int cols, Chunk chunk, Last last) {
  if (cols <= 0)
    return;
  std::uint16_t words[row_chunk_words];
  const kernel_table &k = kernels();
  const std::size_t full_words =
      static_cast<std::size_t>(cols) / bitgraph::pixels_per_word;
  for (std::size_t done = 0; done < full_words;) {
    std::size_t n =
        full_words - done < row_chunk_words ? full_words - done : row_chunk_words;
    k.pack_words(row + done * bitgraph::pixels_per_word, n, words);
    chunk(static_cast<const std::uint16_t *>(words), n);
    done += n;
  }
  int rest = cols % bitgraph::pixels_per_word;
  if (rest > 0)
    last(pack_pixels(row + full_words * bitgraph::pixels_per_word, rest), rest);
}

// A row of one byte per pixel (only a byte of exactly 1 black) written from
// column on, as put_word_at writes each of its words: cols / 16 full ones,
// then a partly filled one when cols is not a multiple of 16. Returns the
// column after them.
int put_row(const unsigned char *row, int cols, int column);

#endif
