#include "bitgraph/encode.h"

void put_lead_in(int a, int b) {
  out_printf("\33:%d;%dm", a, b);
}

void put_graphics_header(int header_code, int cols, int rows) {
  out_printf("\33P:%d;%d;%ds\n", header_code, cols, rows);
}

int put_row(const unsigned char *row, int cols, int column) {
  // A chunk at a time: pixels packed into words, the words into characters,
  // the characters copied out with the line feeds.
  unsigned char
      chars[3 * row_chunk_words + (encode_slack > line_copy ? encode_slack : line_copy)];
  const kernel_table &k = kernels();
  pack_row(
      row, cols,
      [&](const std::uint16_t *words, std::size_t n) {
        std::size_t length = k.encode_words(words, n, chars);
        out_reserve(length + length / bitgraph::wrap_after + 1 + line_copy);
        column = put_chars_wrapped(chars, length, column);
      },
      [&](unsigned word, int) { column = put_word_at(word, column); });
  return column;
}
