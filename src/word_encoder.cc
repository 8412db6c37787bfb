/*
 * Holds the encoder's column counter and its 65536-entry word table, filled at compile time.
 */
#include "word_encoder.h"

int column_count = 0;

static constexpr word_table_t make_word_table() {
  word_table_t table{};
  for (unsigned word = 0; word < 65536; ++word)
    table.entry[word] = bitgraph::word_characters(word);
  return table;
}

constexpr word_table_t word_table = make_word_table();
