/*
 * Turns one bitgraph stream into PBM on the output buffer, or into a single line of facts about
 * it. Both entry points read the header first and then run decode_rows, which reads and checks the
 * words while the writer type it is given decides what becomes of the pixels. Rows are handed on
 * as they are decoded, so a false result can come after part of the picture has been written; the
 * failure record then says what was wrong.
 */
#include "stream_to_pbm.h"

#include "bitgraph_format.h"
#include "out_stream.h"

namespace {

// Raw PBM: each word as its two bytes, high byte first; a row's last word
// only as many bytes as the row has left.
struct raw_writer {
  void begin_row() {}
  void word(unsigned w) {
    out_make_room();
    out_pos[0] = static_cast<unsigned char>(w >> 8);
    out_pos[1] = static_cast<unsigned char>(w);
    out_pos += 2;
  }
  // Both bytes are stored, but the position moves only past those the row needs: 8 pixels take one
  // byte, 9 take two. The next store overwrites the spare one.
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
  // Characters on the current line, kept from word to word because a line may end inside a word.
  int line = 0;
  void begin_row() { line = 0; }
  void word(unsigned w) { last_word(w, bitgraph::pixels_per_word); }
  void last_word(unsigned w, int pixels) {
    out_make_room();
    unsigned char *p = out_pos;
    for (int i = 0; i < pixels; ++i) {
      // The break comes before the pixel that no longer fits, not after the last that does, so a
      // row of exactly plain_line_length pixels gets no empty line when end_row adds its line
      // feed.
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

// For stream_info: decode_rows still makes its checks, and the pixels are dropped.
struct no_writer {
  void begin_row() {}
  void word(unsigned) {}
  void last_word(unsigned, int) {}
  void end_row() {}
};

// Every row's words, checked: a row's last word may have no bit set past
// the row's end. Then the terminator.
template <typename Writer>
bool decode_rows(bg_reader *r, const bg_header &h, Writer &writer, bg_failure *f) {
  // Rounded up to whole words: 17 columns make 2 words, with 1 pixel in the last and a past_end
  // mask of 0x7FFF. A full last word has 16 pixels and a mask of 0.
  const long long per_row = (static_cast<long long>(h.cols) + 15) / 16;
  const long long needed = per_row * h.rows;
  const int last_pixels = h.cols - static_cast<int>(per_row - 1) * 16;
  const unsigned past_end = 0xFFFFu >> last_pixels;
  // A picture without columns has no words, yet the body reads at least one per row, so the loop
  // is skipped and only the terminator is read.
  for (long long row = 1; per_row > 0 && row <= h.rows; ++row) {
    writer.begin_row();
    unsigned w = 0;
    for (long long k = 1; k < per_row; ++k) {
      if (!bg_read_word(r, &w, f)) {
        f->needed = needed;
        return false;
      }
      writer.word(w);
    }
    if (!bg_read_word(r, &w, f)) {
      f->needed = needed;
      return false;
    }
    // Tested before the word reaches the writer, so stray bits are not output.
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
  if (!bg_read_header(reader, &header, failure))
    return false;
  if (form == pbm_form::plain) {
    out_printf("P1\n%d %d\n", header.cols, header.rows);
    plain_writer writer;
    return decode_rows(reader, header, writer, failure);
  }
  out_printf("P4\n%d %d\n", header.cols, header.rows);
  raw_writer writer;
  return decode_rows(reader, header, writer, failure);
}

bool stream_info(bg_reader *reader, bg_failure *failure) {
  bg_header header;
  if (!bg_read_header(reader, &header, failure))
    return false;
  no_writer writer;
  if (!decode_rows(reader, header, writer, failure))
    return false;
  out_printf("code=%d lead-in=", header.code);
  if (header.lead_ins.empty())
    out_printf("none");
  for (std::size_t i = 0; i < header.lead_ins.size(); ++i)
    out_printf("%s%d;%d", i > 0 ? "," : "", header.lead_ins[i].a, header.lead_ins[i].b);
  // Line feeds stand between data lines: 2 of them mean 3 lines, while a stream without words has
  // 0.
  long long words = reader->words;
  out_printf(" width=%d height=%d words=%lld data-lines=%lld\n", header.cols, header.rows,
             words, words > 0 ? reader->line_feeds + 1 : 0);
  return true;
}
