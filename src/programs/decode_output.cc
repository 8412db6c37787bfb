#include "programs/decode_output.h"

#include "bitgraph/decode_image.h"
#include "pbm/pbm_write.h"
#include "run/streams.h"

#include <cstdint>

namespace {

struct raw_writer {
  void lead_in(int, int) {}
  void header(const bg_header &h) { pbm_write_header(pbm_raw_format, h.cols, h.rows); }
  void words(const std::uint16_t *w, std::size_t n) { pbm_write_raw_words(w, n); }
  void last_word(unsigned w, int pixels) { pbm_write_raw_last_word(w, pixels); }
  void end_row() {}
};

struct plain_writer {
  int line = 0;
  void lead_in(int, int) {}
  void header(const bg_header &h) { pbm_write_header(pbm_plain_format, h.cols, h.rows); }
  void words(const std::uint16_t *w, std::size_t n) {
    pbm_write_plain_words(w, n, &line);
  }
  void last_word(unsigned w, int pixels) { pbm_write_plain_last_word(w, pixels, &line); }
  void end_row() { pbm_write_plain_row_end(&line); }
};

// --info: a run of equal lead-ins is written as soon as it ends, at a
// lead-in that differs or at the header, so that none is kept; the header
// for the stream's line.
struct info_writer {
  int a = 0;
  int b = 0;
  long long run = 0; // lead-ins a;b in a row, not yet written
  long long lead_ins = 0;
  bool has_header = false;
  bg_header h;

  void write_lead_in_run() {
    if (run > 0)
      out_printf("lead-in=%d;%d count=%lld\n", a, b, run);
    run = 0;
  }
  void lead_in(int next_a, int next_b) {
    if (run > 0 && (next_a != a || next_b != b))
      write_lead_in_run();
    a = next_a;
    b = next_b;
    ++run;
    ++lead_ins;
  }
  void header(const bg_header &header) {
    write_lead_in_run();
    has_header = true;
    h = header;
  }
  void words(const std::uint16_t *, std::size_t) {}
  void last_word(unsigned, int) {}
  void end_row() {}
};

// The stream's characters and the time they take on a serial line at each
// of the usual rates.
void write_wait(long long chars) {
  static constexpr long long rates[] = {9600, 19200, 38400};
  out_printf(" chars=%lld", chars);
  for (long long baud : rates) {
    long long tenths = line_tenths(chars, baud);
    out_printf(" at-%lld=%lld.%llds", baud, tenths / 10, tenths % 10);
  }
}

// One stream's lines, and past its terminator, whether another follows
// (bg_next_stream), so that its characters take in the line feed there.
bool stream_info(bg_reader *reader, bool *another, bg_failure *failure) {
  reader->count_lines = true;
  info_writer info;
  bool ok = bg_decode_image(reader, info, failure);
  // The lead-ins read before a failure in the header are written all the
  // same; a stream that fails after its header gets its line, with what was
  // read up to the failure.
  info.write_lead_in_run();
  if (!info.has_header)
    return false;
  const bg_failure *stream_failure = ok ? nullptr : failure;
  bool next = ok && bg_next_stream(reader, another, failure);
  if (info.lead_ins == 0)
    out_printf("code=%d lead-in=none", info.h.code);
  else
    out_printf("code=%d lead-in=%lld", info.h.code, info.lead_ins);
  bg_lines lines = bg_data_lines(reader, stream_failure);
  out_printf(" width=%d height=%d words=%lld data-lines=%lld", info.h.cols, info.h.rows,
             reader->words, lines.lines);
  out_printf(" longest-line=%lld", lines.longest);
  write_wait(bg_stream_chars(reader, stream_failure));
  out_printf("\n");
  return next;
}

bool stream_to_pbm(bg_reader *reader, decode_output output, bg_failure *failure) {
  if (output == decode_output::plain) {
    plain_writer writer;
    return bg_decode_image(reader, writer, failure);
  }
  raw_writer writer;
  return bg_decode_image(reader, writer, failure);
}

} // namespace

long long line_tenths(long long chars, long long baud) {
  // chars * 100 / baud, rounded, without a product that could overflow.
  long long whole = chars / baud;
  long long rest = chars % baud;
  return whole * 100 + (rest * 200 + baud) / (2 * baud);
}

bool decode_streams(bg_reader *reader, decode_output output, bg_failure *failure) {
  for (bool another = true; another;) {
    bool ok = output == decode_output::info
                  ? stream_info(reader, &another, failure)
                  : stream_to_pbm(reader, output, failure) &&
                        bg_next_stream(reader, &another, failure);
    if (!ok)
      return false;
  }
  return true;
}
