// The rules of the shared block loop (decode_words_by_blocks, which every path
// that has no decode_words kernel of its own uses, and which finishes what
// the others' kernels leave):
// from the classes of a block of a BitGraph stream (block_masks), which
// words it may decode at once, and whether what it consumed is well formed.
// Plain scalar code on masks. Also what the paths' own kernels share.
#ifndef KERNELS_STREAM_BLOCK_H
#define KERNELS_STREAM_BLOCK_H

#include "format/bitgraph.h"
#include "kernels/kernels.h"

#include <bit>
#include <cstddef>
#include <cstdint>

struct block_plan {
  std::uint64_t ends;   // the words to decode: a bit at each one's last character
  std::uint64_t digits; // the block's digit characters
  int last_end;         // the last word's last character, or -1 for none
};

// The words of a block (which starts right after a word, or at the first
// word) up to the first byte that needs the byte-by-byte reader: any other
// byte, a line feed that is not followed by a data character or whose next
// byte is past the block. A word ending in the block's last byte waits for
// the next block (the two bytes before a last character say how long its
// word is, and for the last byte one of them is past the masks). No more
// than room words.
inline block_plan plan_block(const block_masks &m, std::size_t room) {
  constexpr std::uint64_t last_byte = std::uint64_t{1} << 63;
  std::uint64_t stop = m.others | (m.line_feeds & ((m.others | m.line_feeds) >> 1)) |
                       (m.line_feeds & last_byte);
  std::uint64_t ends = m.ends & ~last_byte;
  if (stop != 0)
    ends &= (std::uint64_t{1} << std::countr_zero(stop)) - 1;
  if (room < 64) // (no popcount otherwise: a call on processors without one)
    for (int extra = std::popcount(ends) - static_cast<int>(room); extra > 0; --extra)
      ends &= ~(std::uint64_t{1} << (63 - std::countl_zero(ends)));
  int last_end = ends != 0 ? 63 - std::countl_zero(ends) : -1;
  return {ends, ~(m.ends | m.line_feeds | m.others), last_end};
}

// Whether the bytes up to the plan's last word hold no three digit
// characters in a row, a line feed only right after a word, and words in range (by
// what block_words or-ed into magnitudes).
inline bool block_is_well_formed(const block_masks &m, const block_plan &plan,
                                 bool after_word, std::uint32_t magnitudes) {
  std::uint64_t consumed = ~std::uint64_t{0} >> (63 - plan.last_end);
  std::uint64_t word_before = m.ends << 1 | std::uint64_t{after_word};
  std::uint64_t own_digits = plan.digits & consumed;
  return (own_digits & own_digits >> 1 & own_digits >> 2) == 0 &&
         (m.line_feeds & consumed & ~word_before) == 0 && magnitudes <= 0x7FFF;
}

// Adds to the progress what a path's own kernel decoded from the blocks at p:
// words words, the last of them ending in the block at offset at, at its last
// set bit of ends. The last word's digit characters are the one or two
// bytes right before its end that are digits, none of them before p.
inline void add_path_blocks(decode_progress *progress, const unsigned char *p,
                            std::size_t at, std::uint64_t ends, std::size_t words) {
  std::size_t end = at + static_cast<std::size_t>(63 - std::countl_zero(ends));
  int digits = 0;
  while (digits < 2 && end > static_cast<std::size_t>(digits) &&
         bitgraph::is_digit_char(p[end - static_cast<std::size_t>(digits) - 1]))
    ++digits;
  progress->bytes += end + 1;
  progress->words += words;
  progress->last_length = 1 + digits;
}

// Adds a block decoded by its plan, which starts where the progress got to.
inline void add_planned_block(decode_progress *progress, const block_plan &plan,
                              std::size_t words) {
  // the last word's digits: the one or two bytes before its last character
  unsigned before = static_cast<unsigned>((plan.digits << 2 >> plan.last_end) & 3);
  progress->bytes += static_cast<std::size_t>(plan.last_end) + 1;
  progress->words += words;
  progress->last_length = 1 + static_cast<int>((before >> 1) << (before & 1));
}

#endif
