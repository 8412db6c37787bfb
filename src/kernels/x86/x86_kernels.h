// The x86-64 kernel tables, each nullptr where the processor lacks its
// instruction sets (the build targets every x86-64, the kernels their own
// sets), and what their stream decoders share.
#ifndef KERNELS_X86_X86_KERNELS_H
#define KERNELS_X86_X86_KERNELS_H

#include "format/bitgraph.h"
#include "kernels/kernels.h"

#include <bit>

// Marks a function compiled for one instruction set, e.g. X86_TARGET("avx2").
#define X86_TARGET(isa) __attribute__((target(isa)))

const kernel_table *x86_avx2_kernels();

// Adds to the progress what a decoder took from the blocks of 64 bytes at
// p: words words, the last ending in the block at offset at, at the last set
// bit of ends, after its sextet characters (none of them before p).
inline void add_path_blocks(decode_progress *progress, const unsigned char *p,
                            std::size_t at, std::uint64_t ends, std::size_t words) {
  std::size_t end = at + static_cast<std::size_t>(63 - std::countl_zero(ends));
  std::size_t sextets = 0;
  while (sextets < std::size_t{bitgraph::most_sextet_chars} && end > sextets &&
         bitgraph::is_sextet_char(p[end - sextets - 1]))
    ++sextets;
  progress->bytes += end + 1;
  progress->words += words;
  progress->last_length = 1 + static_cast<int>(sextets);
}

#endif
