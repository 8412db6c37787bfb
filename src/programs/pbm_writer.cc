#include "programs/pbm_writer.h"

#include "format/bitgraph.h"
#include "run/out_stream.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace {

// Raw PBM: each word as its two bytes, high byte first; a row's last word
// only as many bytes as the row has left.
struct raw_writer {
  void begin_row() {}
  void words(const std::uint16_t *w, std::size_t n) {
    constexpr std::size_t most_words = 1024;
    for (std::size_t i = 0; i < n;) {
      std::size_t batch = std::min(n - i, most_words);
      out_reserve(2 * batch);
      unsigned char *p = out_pos;
      const std::uint16_t *from = w + i;
      if constexpr (std::endian::native == std::endian::big) {
        std::memcpy(p, from, 2 * batch);
      } else {
        // each word with its bytes swapped: a plain loop, which compilers
        // turn into vector shifts
        for (std::size_t k = 0; k < batch; ++k) {
          auto swapped = static_cast<std::uint16_t>(from[k] << 8 | from[k] >> 8);
          std::memcpy(p + 2 * k, &swapped, 2);
        }
      }
      out_pos = p + 2 * batch;
      i += batch;
    }
  }
  void last_word(unsigned w, int pixels) {
    out_make_room();
    out_pos[0] = static_cast<unsigned char>(w >> 8);
    out_pos[1] = static_cast<unsigned char>(w);
    out_pos += pixels > 8 ? 2 : 1;
  }
  void end_row() {}
};

// Plain PBM: one '0' or '1' per pixel, each row on new lines of at most
// plain_line_length characters.
struct plain_writer {
  int line = 0;
  void begin_row() { line = 0; }
  void words(const std::uint16_t *w, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
      last_word(w[i], bitgraph::pixels_per_word);
  }
  void last_word(unsigned w, int pixels) {
    out_make_room();
    unsigned char *p = out_pos;
    for (int i = 0; i < pixels; ++i) {
      if (line == plain_line_length) {
        *p++ = '\n';
        line = 0;
      }
      *p++ = static_cast<unsigned char>('0' + ((w >> (15 - i)) & 1));
      ++line;
    }
    out_pos = p;
  }
  void end_row() {
    out_make_room();
    *out_pos++ = '\n';
  }
};

struct no_writer {
  void begin_row() {}
  void words(const std::uint16_t *, std::size_t) {}
  void last_word(unsigned, int) {}
  void end_row() {}
};

// Every row's words, checked: a row's last word may have no bit set past
// the row's end. Then the terminator.
template <typename Writer>
bool decode_rows(bg_reader *r, const bg_header &h, Writer &writer, bg_failure *f) {
  const long long per_row = (static_cast<long long>(h.cols) + 15) / 16;
  const long long needed = per_row * h.rows;
  const int last_pixels = h.cols - static_cast<int>(per_row - 1) * 16;
  const unsigned past_end = 0xFFFFu >> last_pixels;
  constexpr long long chunk_words = 2048;
  std::uint16_t chunk[chunk_words];
  for (long long row = 1; per_row > 0 && row <= h.rows; ++row) {
    writer.begin_row();
    // All but the last word, in chunks; then the last word, checked.
    for (long long done = 0; done < per_row - 1;) {
      long long n = std::min(per_row - 1 - done, chunk_words);
      if (!bg_read_words(r, chunk, static_cast<std::size_t>(n), f)) {
        f->needed = needed;
        return false;
      }
      writer.words(chunk, static_cast<std::size_t>(n));
      done += n;
    }
    unsigned w = 0;
    if (!bg_read_word(r, &w, f)) {
      f->needed = needed;
      return false;
    }
    if ((w & past_end) != 0) {
      f->error = bg_error::bit_past_row;
      f->offset = r->word_start;
      f->row = row;
      return false;
    }
    writer.last_word(w, last_pixels);
    writer.end_row();
  }
  if (!bg_read_terminator(r, f)) {
    f->needed = needed;
    return false;
  }
  return true;
}

} // namespace

bool stream_to_pbm(bg_reader *reader, pbm_form form, bg_failure *failure) {
  bg_header header;
  bool ok = bg_read_header(reader, &header, failure);
  if (ok && form == pbm_form::plain) {
    out_printf("P1\n%d %d\n", header.cols, header.rows);
    plain_writer writer;
    ok = decode_rows(reader, header, writer, failure);
  } else if (ok) {
    out_printf("P4\n%d %d\n", header.cols, header.rows);
    raw_writer writer;
    ok = decode_rows(reader, header, writer, failure);
  }
  bg_free_header(&header);
  return ok;
}

bool stream_info(bg_reader *reader, bg_failure *failure) {
  reader->count_lines = true;
  bg_header header;
  if (!bg_read_header(reader, &header, failure)) {
    bg_free_header(&header);
    return false;
  }
  no_writer writer;
  bool ok = decode_rows(reader, header, writer, failure);
  // The line is written also when the stream fails after its header: it
  // then says what was read up to the failure.
  out_printf("code=%d lead-in=", header.code);
  if (header.lead_in_count == 0)
    out_printf("none");
  for (std::size_t i = 0; i < header.lead_in_count; ++i)
    out_printf("%s%d;%d", i > 0 ? "," : "", header.lead_ins[i].a, header.lead_ins[i].b);
  bg_free_header(&header);
  long long words = reader->words;
  out_printf(" width=%d height=%d words=%lld data-lines=%lld", header.cols, header.rows,
             words, words > 0 ? reader->line_feeds + 1 : 0);
  out_printf(" longest-line=%lld\n", bg_longest_line(reader, ok ? nullptr : failure));
  return ok;
}
