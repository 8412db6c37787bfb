// The word encoder: writes each pixel word as one to three data characters
// (see format/bitgraph.h) and breaks the data into lines.
#ifndef BITGRAPH_WORD_ENCODER_H
#define BITGRAPH_WORD_ENCODER_H

#include <cstdint>

// Data characters on the current output line. The driver sets it to 0 before
// the graphics header; the encoder is the only other writer.
extern int column_count;

// Writes one pixel word to the output stream: a line feed first if more than
// bitgraph::wrap_after characters already stand on the line, then the
// word's characters.
void put_word(unsigned word);

#endif
