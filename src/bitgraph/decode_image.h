// A whole stream read as an image: the lead-ins, the header, every row's
// words with the row rules checked, and the terminator. Each piece goes to
// a sink as it is read, so that nothing of the stream is kept; on a failure
// the sink has had everything before it.
//
// A sink is a type with these members (a template, so that the calls for
// each chunk of words cost nothing):
//
//   void lead_in(int a, int b)      each lead-in
//   void header(const bg_header &)  the graphics header
//   void words(const std::uint16_t *w, std::size_t n)
//                                   whole words of the row, in order
//   void last_word(unsigned w, int pixels)
//                                   the row's last word, of which the top
//                                   pixels bits (1 to 16) are pixels
//   void end_row()
#ifndef BITGRAPH_DECODE_IMAGE_H
#define BITGRAPH_DECODE_IMAGE_H

#include "bitgraph/decode.h"
#include "format/bitgraph.h"

#include <cstddef>
#include <cstdint>

// Reads one stream from its first lead-in or header up to its terminator. A
// row's last word may have no bit set past the row's end.
template <typename Sink> bool bg_decode_image(bg_reader *r, Sink &sink, bg_failure *f) {
  auto lead_in = [](void *s, int a, int b) { static_cast<Sink *>(s)->lead_in(a, b); };
  bg_header h;
  if (!bg_read_header(r, &h, f, lead_in, &sink))
    return false;
  sink.header(h);
  const long long per_row = bitgraph::words_per_row(h.cols);
  const int last_pixels =
      h.cols - static_cast<int>(per_row - 1) * bitgraph::pixels_per_word;
  const unsigned past_end = 0xFFFFu >> last_pixels;
  constexpr long long chunk_words = 2048;
  std::uint16_t chunk[chunk_words];
  for (long long row = 1; per_row > 0 && row <= h.rows; ++row) {
    // All but the last word, in chunks; then the last word, checked.
    for (long long done = 0; done < per_row - 1;) {
      long long n = per_row - 1 - done < chunk_words ? per_row - 1 - done : chunk_words;
      if (!bg_read_words(r, chunk, static_cast<std::size_t>(n), f))
        return false;
      sink.words(chunk, static_cast<std::size_t>(n));
      done += n;
    }
    unsigned w = 0;
    if (!bg_read_word(r, &w, f))
      return false;
    if ((w & past_end) != 0) {
      f->error = bg_error::bit_past_row;
      f->offset = r->word_start;
      f->row = row;
      return false;
    }
    sink.last_word(w, last_pixels);
    sink.end_row();
  }
  return bg_read_terminator(r, f);
}

#endif
