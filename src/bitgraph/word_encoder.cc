#include "bitgraph/word_encoder.h"

#include "bitgraph/format.h"
#include "bitgraph/word_batch.h"

int column_count = 0;

static constexpr word_character_table make_word_table() {
  word_character_table table{};
  for (unsigned word = 0; word < 65536; ++word)
    table.entry[word] = bitgraph::word_characters(word);
  return table;
}

constexpr word_character_table word_table = make_word_table();

void put_word(unsigned word) {
  word_run run = begin_words();
  put_word_in(run, word);
  end_words(run);
}
