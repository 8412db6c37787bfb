#ifndef BITGRAPH_ROW_ENCODE_H
#define BITGRAPH_ROW_ENCODE_H

// A row of one byte per pixel (only a byte of exactly 1 black) written from
// column on, as put_word_at writes each of its words: cols / 16 full ones,
// then a partly filled one when cols is not a multiple of 16. Returns the
// column after them.
int put_row(const unsigned char *row, int cols, int column);

#endif
