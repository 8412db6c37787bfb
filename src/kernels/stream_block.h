// What the paths' stream decoders share: the classes of a block of 64
// bytes, the block loop that decodes a block at a time from them (the
// decoder of every path without a kernel of its own), and how a kernel
// that decodes whole blocks reports its progress.
#ifndef KERNELS_STREAM_BLOCK_H
#define KERNELS_STREAM_BLOCK_H

#include "format/bitgraph.h"
#include "kernels/kernels.h"

#include <bit>
#include <cstddef>
#include <cstdint>

// The 64 bytes of a block of a BitGraph stream, a bit per byte in each mask
// (byte i in bit i).
struct block_masks {
  std::uint64_t ends;       // last characters: each ends a word
  std::uint64_t line_feeds; // line feeds
  std::uint64_t others;     // neither data characters nor line feeds
};

// decode_some_words (see kernels.h) a block at a time, each classified by
// classify and planned up to its first byte that the byte reader must see:
// any other byte, or a line feed that is not followed by a data character
// or whose next byte is past the block. It stops at the first block that
// has no word before such a byte, or that is not well formed up to its last
// word.
std::size_t decode_words_by_blocks(block_masks (*classify)(const unsigned char *p),
                                   const unsigned char *p, std::size_t size,
                                   bool after_word, std::uint16_t *words, std::size_t n,
                                   decode_progress *progress);

// Adds to the progress what a path's own kernel decoded from the blocks at p:
// words words, the last of them ending in the block at offset at, at its last
// set bit of ends. The last word's digit characters are the one or two
// bytes right before its end that are digits, none of them before p.
inline void add_path_blocks(decode_progress *progress, const unsigned char *p,
                            std::size_t at, std::uint64_t ends, std::size_t words) {
  std::size_t end = at + static_cast<std::size_t>(63 - std::countl_zero(ends));
  int digits = 0;
  while (digits < 2 && end > static_cast<std::size_t>(digits) &&
         bitgraph::is_sextet_char(p[end - static_cast<std::size_t>(digits) - 1]))
    ++digits;
  progress->bytes += end + 1;
  progress->words += words;
  progress->last_length = 1 + digits;
}

#endif
