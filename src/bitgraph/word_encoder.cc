#include "bitgraph/word_encoder.h"

#include "bitgraph/word_batch.h"
#include "format/bitgraph.h"

int column_count = 0;

void put_word(unsigned word) {
  word_run run = begin_words();
  put_word_in(run, word);
  end_words(run);
}
