// Encoding a row of one byte per pixel: packed into pixel words (sixteen
// pixels to a word, the leftmost in bit 15, only a byte of exactly 1 black)
// and written by the word encoder.
#ifndef BITGRAPH_ROW_ENCODE_H
#define BITGRAPH_ROW_ENCODE_H

// Every word of a row, left to right, from column on: cols / 16 full words,
// then a partly filled one when cols is not a multiple of 16. The same bytes
// as put_word_at for each word; returns the column after them.
int put_row(const unsigned char *row, int cols, int column);

#endif
