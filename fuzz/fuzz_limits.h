// What the fuzz targets skip: images whose header alone would make a run
// long or its allocation giant, so that fuzzing spends itself on parsing and
// encoding rather than on memory and empty loops.
#ifndef FUZZ_LIMITS_H
#define FUZZ_LIMITS_H

#include "pbm/pbm_read.h"

constexpr int fuzz_max_row_pixels = 1 << 24;
constexpr int fuzz_max_empty_rows = 1 << 16; // rows of width 0 read nothing

inline bool fuzz_too_large(const pbm_header &header) {
  return header.cols > fuzz_max_row_pixels ||
         (header.cols == 0 && header.rows > fuzz_max_empty_rows);
}

#endif
