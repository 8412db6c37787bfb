// The word encoder: writes each pixel word as one to three data characters
// (see bitgraph_format.h) and breaks the data into lines.
#ifndef WORD_ENCODER_H
#define WORD_ENCODER_H

#include "bitgraph_format.h"
#include "out_stream.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Data characters on the current output line. The driver sets it to 0 before
// the graphics header; the encoder is the only other writer.
extern int column_count;

// bitgraph::word_characters for every word, computed when the program is
// compiled.
struct word_table_t {
  std::uint32_t entry[65536];
};
extern const word_table_t word_table;

// The encoder's output position and column, held in locals across a run of
// words (a row, say) so that they stay in registers instead of being stored
// and reloaded for every word.
struct word_run {
  unsigned char *pos;
  int column;
};

inline word_run begin_words() {
  return {out_pos, column_count};
}

inline void end_words(word_run run) {
  out_pos = run.pos;
  column_count = run.column;
}

// Stores a word's characters at pos (up to 4 bytes are touched) and returns
// their number.
inline unsigned store_word(unsigned char *pos, unsigned word) {
  std::uint32_t entry = word_table.entry[word & 0xFFFF];
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(pos, &entry, 4);
  } else {
    pos[0] = static_cast<unsigned char>(entry);
    pos[1] = static_cast<unsigned char>(entry >> 8);
    pos[2] = static_cast<unsigned char>(entry >> 16);
  }
  return entry >> 24;
}

// Drains a full buffer, keeping the run's place in it.
inline void make_room_in(word_run &run) {
  if (run.pos >= out_limit) {
    end_words(run);
    out_drain();
    run = begin_words();
  }
}

// The line feed due before a word once more than wrap_after characters
// stand on the line.
inline void wrap_line_in(word_run &run) {
  if (run.column > bitgraph::wrap_after) {
    *run.pos++ = bitgraph::line_feed;
    run.column = 0;
  }
}

// Writes one pixel word: a line feed first if more than wrap_after characters
// already stand on the line, then the word's characters.
inline void put_word_in(word_run &run, unsigned word) {
  make_room_in(run);
  wrap_line_in(run);
  unsigned count = store_word(run.pos, word);
  run.pos += count;
  run.column += static_cast<int>(count);
}

inline void put_word(unsigned word) {
  word_run run = begin_words();
  put_word_in(run, word);
  end_words(run);
}

// The same bytes as put_word_in for each of n words, in order. The room in
// the buffer is checked once per batch of words that fits in out_slack. The
// line test stays per word, as a well-predicted branch; it compares
// positions (the column is the distance from the line's start) so that no
// column needs counting.
inline void put_words_in(word_run &run, const std::uint16_t *words, std::size_t n) {
  constexpr std::size_t most_bytes_per_word = 4; // line feed and three characters
  constexpr std::size_t batch_words = out_slack / most_bytes_per_word - 1;
  while (n > 0) {
    make_room_in(run);
    std::size_t batch = n < batch_words ? n : batch_words;
    unsigned char *pos = run.pos;
    // Past this position the line holds more than wrap_after characters.
    unsigned char *wrap_at = pos - run.column + bitgraph::wrap_after;
    // Unrolled: 1.2 us instead of 2.1 us per 20000-pixel row of noise
    // (put_noise_row in the micro-benchmarks).
#pragma GCC unroll 4
    for (std::size_t i = 0; i < batch; ++i) {
      if (pos > wrap_at) {
        *pos++ = bitgraph::line_feed;
        wrap_at = pos + bitgraph::wrap_after;
      }
      pos += store_word(pos, words[i]);
    }
    run.column = static_cast<int>(pos - (wrap_at - bitgraph::wrap_after));
    run.pos = pos;
    words += batch;
    n -= batch;
  }
}

// The same bytes as put_word_in(run, 0) n times: white space of a page
// written a line at a time. A zero word is the single character '0', so from
// a column c (at most wrap_after) the next wrap_after + 1 - c of them fit
// before the line test can fire.
inline void put_zero_words_in(word_run &run, std::size_t n) {
  constexpr std::size_t longest_run = bitgraph::wrap_after + 1;
  static_assert(longest_run + 1 < out_slack);
  const unsigned char zero = static_cast<unsigned char>(bitgraph::word_characters(0));
  while (n > 0) {
    make_room_in(run);
    wrap_line_in(run);
    std::size_t fit = longest_run - static_cast<std::size_t>(run.column);
    std::size_t k = n < fit ? n : fit;
    std::memset(run.pos, zero, k);
    run.pos += k;
    run.column += static_cast<int>(k);
    n -= k;
  }
}

#endif
