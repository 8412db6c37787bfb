#include "bitgraph/word_encoder.h"

#include "bitgraph/word_batch.h"
#include "format/bitgraph.h"

int column_count = 0;

void put_word(unsigned word) {
  out_cursor cursor = begin_words();
  put_word_wrapped(cursor, word);
  end_words(cursor);
}
