/*
 * Keeps the column between calls, so successive words share line wrapping.
 */
#include "bitgraph/word_encoder.h"

int column_count = 0;

void put_word(unsigned word) {
  column_count = put_word_at(word, column_count);
}
