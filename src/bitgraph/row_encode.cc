#include "bitgraph/row_encode.h"

#include "bitgraph/format.h"
#include "bitgraph/word_batch.h"
#include "kernels/kernels.h"

#include <cstddef>
#include <cstdint>

// Whether the n words at words are all 0 (white).
static bool all_white(const std::uint16_t *words, std::size_t n) {
  unsigned any = 0;
  for (std::size_t i = 0; i < n; ++i)
    any |= words[i];
  return any == 0;
}

// Encodes a chunk of words, taking stretches of white (common on scanned
// pages: margins, gaps between lines) a line at a time.
static void put_chunk(word_run &run, const std::uint16_t *words, std::size_t n) {
  constexpr std::size_t stretch = 64;
  for (std::size_t at = 0; at < n; at += stretch) {
    std::size_t k = n - at < stretch ? n - at : stretch;
    if (all_white(words + at, k))
      put_zero_words_in(run, k);
    else
      put_words_in(run, words + at, k);
  }
}

void put_row(const unsigned char *row, int cols) {
  if (cols <= 0)
    return;
  // Words are packed a chunk at a time into this array, then encoded.
  constexpr std::size_t chunk_words = 512;
  std::uint16_t words[chunk_words];
  const kernel_table &k = kernels();
  const std::size_t full_words =
      static_cast<std::size_t>(cols) / bitgraph::pixels_per_word;
  word_run run = begin_words();
  for (std::size_t done = 0; done < full_words;) {
    std::size_t n = full_words - done < chunk_words ? full_words - done : chunk_words;
    pack_words(k, row + done * bitgraph::pixels_per_word, n, words);
    put_chunk(run, words, n);
    done += n;
  }
  int rest = cols % bitgraph::pixels_per_word;
  if (rest > 0)
    put_word_in(run, pack_pixels(row + full_words * bitgraph::pixels_per_word, rest));
  end_words(run);
}
