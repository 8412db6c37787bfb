// The PBM input layer as the converter calls it: four operations that return
// only when they have succeeded. On any problem they print one line
// "program_name: message" on standard error and end the run with status 1
// (see end_run in run/message.h); they are the only code of the input layer
// that may.
//
// The converter relies on these four names, their signatures and their call
// order: pbm_init first, then pbm_readpbminit, then pm_allocrow, then
// pbm_readpbmrow once per row from the top. The parsing itself is in
// pbm_read.h, which never prints and never exits.
#ifndef PBM_H
#define PBM_H

#include "pbm/pbm_read.h"

#include <cstddef>
#include <cstdio>

// Advice for a refusal that points at a likely mistake (another format, no
// PBM image when an argument is no number): what to do instead, in the
// program's words, written to text with its leading separator, or "" for
// none. argument_without_number is the first argument without a leading
// number, or null.
using pbm_advice = void(const pbm_failure &failure, const char *argument_without_number,
                        char *text, std::size_t size);

// The program's advice, added to the line of every refusal. Each program
// that reads through these operations defines it, as it defines its name
// (run/message.h).
extern pbm_advice *const pbm_program_advice;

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
