// The PBM input layer as the converter calls it, under the names it relies
// on, in this order: pbm_init, pbm_readpbminit, pm_allocrow, then
// pbm_readpbmrow once per row from the top. Each returns only when it has
// succeeded; on any problem it ends the run with one line
// "program_name: message" and status 1 (fail in run/streams.h), the only
// code of the input layer that may. The parsing is in pbm_read.h.
#ifndef PBM_H
#define PBM_H

#include <cstdio>

// Puts the standard streams in byte mode (see run/streams.h), then handles
// --help (with the program's usage_text) and --version, each only as the
// whole text of an argument; leaves every argument and the count as they are.
void pbm_init(int *argc, char *argv[]);

// Reads the image header and fills the width, the height and the format.
void pbm_readpbminit(std::FILE *file, int *cols, int *rows, int *format);

// A row buffer for cols pixels of size bytes each, which lasts until the
// next call. Called after the graphics header has been written.
unsigned char *pm_allocrow(int cols, int size);

// Reads the next row: bitrow[0, cols) gets 1 for black, 0 for white.
void pbm_readpbmrow(std::FILE *file, unsigned char *bitrow, int cols, int format);

#endif
