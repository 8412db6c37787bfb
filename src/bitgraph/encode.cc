#include "bitgraph/encode.h"

void put_lead_in(int a, int b) {
  out_printf("\33:%d;%dm", a, b);
}

void put_graphics_header(int header_code, int cols, int rows) {
  out_printf("\33P:%d;%d;%ds\n", header_code, cols, rows);
}

int column_count = 0;

void put_word(unsigned word) {
  column_count = put_word_at(word, column_count);
}

int put_row(const unsigned char *row, int cols, int column) {
  if (cols <= 0)
    return column;
  // A chunk at a time: pixels packed into words, the words into characters,
  // the characters copied out with the line feeds.
  constexpr std::size_t chunk_words = 512;
  constexpr std::size_t most_chars = 3 * chunk_words;
  std::uint16_t words[chunk_words];
  unsigned char chars[most_chars + (encode_slack > line_copy ? encode_slack : line_copy)];
  const kernel_table &k = kernels();
  const std::size_t full_words =
      static_cast<std::size_t>(cols) / bitgraph::pixels_per_word;
  for (std::size_t done = 0; done < full_words;) {
    std::size_t n = full_words - done < chunk_words ? full_words - done : chunk_words;
    k.pack_words(row + done * bitgraph::pixels_per_word, n, words);
    std::size_t length = k.encode_words(words, n, chars);
    out_reserve(length + length / bitgraph::wrap_after + 1 + line_copy);
    column = put_chars_wrapped(chars, length, column);
    done += n;
  }
  int rest = cols % bitgraph::pixels_per_word;
  if (rest > 0)
    column = put_word_at(pack_pixels(row + full_words * bitgraph::pixels_per_word, rest),
                         column);
  return column;
}
