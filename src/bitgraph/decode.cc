// The stream read here, byte by byte, as format/bitgraph.h describes it,
// with the path's decoder (kernels.h) for the words a block at a time.
#include "bitgraph/decode.h"

#include "format/bitgraph.h"
#include "kernels/kernels.h"
#include "run/message.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

void bg_open(bg_reader *reader, std::FILE *in) {
  // The reader asks for as much as its buffer holds: without a stdio buffer
  // that goes straight in, where a buffered stream would read part of it
  // through its own buffer, in a second call and a copy. A stream in memory
  // keeps its buffer (without one glibc reads a byte at a time).
  if (fileno(in) >= 0)
    std::setvbuf(in, nullptr, _IONBF, 0);
  *reader = {.in = in};
}

// The one count of the data lines: the line feeds and line lengths among
// the bytes from counted up to stream offset to, which are data that have
// been read and are still in the buffer.
static void count_lines_to(bg_reader *r, long long to) {
  if (!r->count_lines || r->line_start < 0 || to <= r->counted)
    return;
  const unsigned char *from = r->buf + (r->counted - r->base);
  const unsigned char *end = r->buf + (to - r->base);
  while (const void *feed = std::memchr(from, bitgraph::line_feed,
                                        static_cast<std::size_t>(end - from))) {
    from = static_cast<const unsigned char *>(feed);
    long long at = r->base + (from - r->buf);
    ++r->line_feeds;
    r->longest_line = std::max(r->longest_line, at - r->line_start);
    r->line_start = at + 1;
    ++from;
  }
  r->longest_line = std::max(r->longest_line, to - r->line_start);
  r->counted = to;
}

static long long offset_of(const bg_reader *r) {
  return r->base + static_cast<long long>(r->pos);
}

// Makes at least want bytes available at pos, unless the input ends first.
static void fill(bg_reader *r, std::size_t want) {
  if (r->end - r->pos >= want || r->at_eof)
    return;
  count_lines_to(r, offset_of(r)); // before the bytes read leave the buffer
  std::size_t kept = r->end - r->pos;
  std::memmove(r->buf + bg_front, r->buf + r->pos, kept);
  r->base += static_cast<long long>(r->pos) - static_cast<long long>(bg_front);
  r->pos = bg_front;
  r->end = bg_front + kept;
  while (r->end - r->pos < want && !r->at_eof) {
    std::size_t got =
        std::fread(r->buf + r->end, 1, bg_front + bg_buffer_size - r->end, r->in);
    r->end += got;
    if (got == 0) {
      r->at_eof = true;
      if (std::ferror(r->in))
        r->system_error = errno;
    }
  }
}

// The byte at pos, or EOF past the data read.
static int byte_at_pos(const bg_reader *r) {
  return r->pos < r->end ? r->buf[r->pos] : EOF;
}

static int peek_byte(bg_reader *r) {
  fill(r, 1);
  return byte_at_pos(r);
}

// Records an error at the byte at pos (or at the end of the input).
static bool record_failure(bg_reader *r, bg_failure *f, bg_error error) {
  if (error == bg_error::ended_early && r->system_error != 0) {
    error = bg_error::read_error;
    f->system_error = r->system_error;
  }
  f->error = error;
  f->words = r->words;
  f->needed = r->words_needed;
  f->offset = offset_of(r);
  f->byte = peek_byte(r);
  return false;
}

static bool expect(bg_reader *r, int wanted, bg_failure *f) {
  int c = peek_byte(r);
  if (c != wanted)
    return record_failure(r, f, c == EOF ? bg_error::ended_early : bg_error::bad_header);
  ++r->pos;
  return true;
}

static bool read_number(bg_reader *r, int *value, bg_failure *f) {
  long long start = offset_of(r);
  bool negative = peek_byte(r) == '-';
  if (negative)
    ++r->pos;
  int c = peek_byte(r);
  if (c < '0' || c > '9')
    return record_failure(r, f, c == EOF ? bg_error::ended_early : bg_error::bad_header);
  long long n = 0;
  for (; c >= '0' && c <= '9'; c = peek_byte(r)) {
    n = n * 10 + (c - '0');
    if (n > static_cast<long long>(INT_MAX) + 1 || (!negative && n > INT_MAX)) {
      record_failure(r, f, bg_error::number_range);
      f->offset = start;
      return false;
    }
    ++r->pos;
  }
  *value = static_cast<int>(negative ? -n : n);
  return true;
}

bool bg_read_header(bg_reader *r, bg_header *h, bg_failure *f,
                    void (*take_lead_in)(void *, int, int), void *context) {
  r->after_word = false;
  r->words = 0;
  r->words_needed = 0;
  r->line_start = -1;
  r->stream_start = offset_of(r);
  // The likely mistake: an image file (a PBM image among them) given instead.
  // A stream starts with ESC and its next byte; anything else fails below, so
  // enough of it is read to name it.
  fill(r, peek_byte(r) == bitgraph::esc ? 2 : signature_size);
  file_format image = recognize_signature(r->buf + r->pos, r->end - r->pos);
  if (image != file_format::none && image != file_format::bitgraph) {
    f->format = image;
    return record_failure(r, f, bg_error::image_input);
  }
  if (offset_of(r) == 0 && peek_byte(r) == EOF && r->system_error == 0)
    return record_failure(r, f, bg_error::empty_input);
  for (;;) {
    if (!expect(r, bitgraph::esc, f))
      return false;
    if (peek_byte(r) == ':') {
      ++r->pos;
      int a = 0;
      int b = 0;
      if (!read_number(r, &a, f) || !expect(r, ';', f) || !read_number(r, &b, f) ||
          !expect(r, 'm', f))
        return false;
      if (take_lead_in != nullptr)
        take_lead_in(context, a, b);
      continue;
    }
    if (!expect(r, 'P', f) || !expect(r, ':', f) || !read_number(r, &h->code, f) ||
        !expect(r, ';', f))
      return false;
    long long cols_at = offset_of(r);
    if (!read_number(r, &h->cols, f) || !expect(r, ';', f))
      return false;
    long long rows_at = offset_of(r);
    if (!read_number(r, &h->rows, f) || !expect(r, 's', f) ||
        !expect(r, bitgraph::line_feed, f))
      return false;
    if (h->cols < 0 || h->rows < 0) {
      f->error = bg_error::negative_size;
      f->offset = h->cols < 0 ? cols_at : rows_at;
      f->number = h->cols < 0 ? h->cols : h->rows;
      f->height = h->cols >= 0;
      return false;
    }
    r->line_start = r->counted = offset_of(r);
    r->line_feeds = r->longest_line = 0;
    r->words_needed = bitgraph::words_per_row(h->cols) * h->rows;
    return true;
  }
}

bool bg_read_word(bg_reader *r, unsigned *word, bg_failure *f) {
  fill(r, bg_lookahead);
  int c = byte_at_pos(r);
  if (c == bitgraph::line_feed) {
    if (!r->after_word)
      return record_failure(r, f, bg_error::stray_line_feed);
    ++r->pos;
    r->after_word = false;
    c = byte_at_pos(r);
  }
  long long start = offset_of(r);
  unsigned sextets = 0;
  int sextet_count = 0;
  for (;; c = byte_at_pos(r)) {
    if (bitgraph::is_sextet_char(c)) {
      if (++sextet_count > bitgraph::most_sextet_chars)
        return record_failure(r, f, bg_error::long_word);
      sextets = sextets * 64 + bitgraph::sextet_value(static_cast<unsigned>(c));
      ++r->pos;
      continue;
    }
    if (bitgraph::is_last_char(c))
      break;
    if (sextet_count > 0 && (c == bitgraph::esc || c == bitgraph::line_feed))
      return record_failure(r, f, bg_error::cut_word);
    if (c == EOF)
      return record_failure(r, f, bg_error::ended_early);
    if (c == bitgraph::esc) {
      if (!r->after_word && r->words > 0) {
        --r->pos; // the line feed just before the terminator
        return record_failure(r, f, bg_error::stray_line_feed);
      }
      return record_failure(r, f, bg_error::too_few_words);
    }
    if (c == bitgraph::line_feed)
      return record_failure(r, f, bg_error::stray_line_feed);
    return record_failure(r, f, bg_error::bad_byte);
  }
  long value = bitgraph::word_from_characters(sextets, c);
  if (value < 0) {
    bool minus_zero = sextets == 0 && c == bitgraph::negative_offset;
    record_failure(r, f, minus_zero ? bg_error::minus_zero : bg_error::word_range);
    f->offset = start;
    return false;
  }
  ++r->pos;
  ++r->words;
  r->word_start = start;
  r->after_word = true;
  *word = static_cast<unsigned>(value);
  return true;
}

bool bg_read_words(bg_reader *r, std::uint16_t *words, std::size_t n, bg_failure *f) {
  constexpr std::size_t block_bytes = 64;
  const kernel_table &k = kernels();
  std::size_t i = 0;
  while (i < n) {
    // Well-formed words a block at a time, as far as the path's decoder
    // takes them (see decode_some_words).
    fill(r, block_bytes);
    if (r->end - r->pos >= block_bytes) {
      decode_progress progress;
      std::size_t got = k.decode_some_words(r->buf + r->pos, r->end - r->pos,
                                            r->after_word, words + i, n - i, &progress);
      if (got > 0) {
        r->pos += progress.bytes;
        r->word_start = r->base + static_cast<long long>(r->pos) - progress.last_length;
        r->words += static_cast<long long>(got);
        r->after_word = true;
        i += got;
        continue;
      }
    }
    // A line feed, the terminator, the end of the input or an error.
    unsigned word = 0;
    if (!bg_read_word(r, &word, f))
      return false;
    words[i++] = static_cast<std::uint16_t>(word);
  }
  return true;
}

bool bg_read_terminator(bg_reader *r, bg_failure *f) {
  count_lines_to(r, offset_of(r)); // the data end where the terminator is due
  r->line_start = -1;
  int c = peek_byte(r);
  if (c == bitgraph::line_feed) {
    // After a word, a line feed followed by a word is one word too many;
    // anything else makes it a line feed that is not between two words.
    fill(r, 2);
    if (r->after_word && r->end - r->pos >= 2 &&
        bitgraph::is_data_char(r->buf[r->pos + 1])) {
      ++r->pos;
      return record_failure(r, f, bg_error::too_many_words);
    }
    return record_failure(r, f, bg_error::stray_line_feed);
  }
  if (c == EOF)
    return record_failure(r, f, bg_error::ended_early);
  if (bitgraph::is_data_char(c))
    return record_failure(r, f, bg_error::too_many_words);
  if (c != bitgraph::esc)
    return record_failure(r, f, bg_error::bad_byte);
  ++r->pos;
  c = peek_byte(r);
  if (c != '\\')
    return record_failure(r, f,
                          c == EOF ? bg_error::ended_early : bg_error::bad_terminator);
  ++r->pos;
  return true;
}

bool bg_next_stream(bg_reader *r, bool *another, bg_failure *f) {
  if (peek_byte(r) == bitgraph::line_feed)
    ++r->pos;
  int c = peek_byte(r);
  *another = c == bitgraph::esc;
  if (c == EOF && r->system_error != 0)
    return record_failure(r, f, bg_error::ended_early); // reported as the read error
  if (c != EOF && c != bitgraph::esc)
    return record_failure(r, f, bg_error::not_a_stream);
  return true;
}

bg_lines bg_data_lines(bg_reader *r, const bg_failure *f) {
  if (f != nullptr)
    count_lines_to(r, f->offset);
  return {r->words > 0 ? r->line_feeds + 1 : 0, r->longest_line};
}

long long bg_stream_chars(const bg_reader *r, const bg_failure *f) {
  return (f != nullptr ? f->offset : offset_of(r)) - r->stream_start;
}

// Writes what is wrong into text, as snprintf does, and returns what
// snprintf returns.
static int describe_error(const bg_failure &f, char *text, std::size_t size) {
  char found[32];
  describe_byte(f.byte, found, sizeof found);
  switch (f.error) {
  case bg_error::empty_input:
    return std::snprintf(text, size, "not a BitGraph stream: the input is empty");
  case bg_error::bad_header:
    return std::snprintf(text, size,
                         "%s does not fit the graphics header "
                         "(ESC P : code ; width ; height s, line feed)",
                         found);
  case bg_error::image_input:
    return std::snprintf(text, size, "the input looks like %s, not a BitGraph stream",
                         file_format_name(f.format));
  case bg_error::number_range:
    return std::snprintf(text, size, "number past the signed 32-bit range");
  case bg_error::negative_size:
    return std::snprintf(text, size, "the %s must not be negative (%lld)",
                         f.height ? "height" : "width", f.number);
  case bg_error::bad_byte:
    return std::snprintf(
        text, size,
        "%s is neither a data character (0x20-0x7F) nor a line feed between words",
        found);
  case bg_error::stray_line_feed:
    return std::snprintf(text, size, "a line feed must stand between two words");
  case bg_error::long_word:
    return std::snprintf(text, size, "more than two digit characters in a word");
  case bg_error::word_range:
    return std::snprintf(text, size, "the word is out of the 16-bit range");
  case bg_error::minus_zero:
    return std::snprintf(text, size,
                         "the word is minus zero (last character 0x20 on magnitude 0); "
                         "zero is written as 0x30");
  case bg_error::cut_word:
    return std::snprintf(text, size, "a word ends without its last character");
  case bg_error::too_few_words:
    return std::snprintf(
        text, size, "the terminator comes after %lld of the %lld words the header needs",
        f.words, f.needed);
  case bg_error::too_many_words:
    return std::snprintf(text, size, "more words than the %lld the header needs",
                         f.needed);
  case bg_error::bit_past_row:
    return std::snprintf(text, size, "row %lld has a pixel set past its end", f.row);
  case bg_error::bad_terminator:
    return std::snprintf(text, size, "ESC followed by %s, not the terminator", found);
  case bg_error::ended_early:
    return std::snprintf(text, size, "the input ended before the terminator");
  case bg_error::not_a_stream:
    return std::snprintf(text, size,
                         "%s after the terminator does not start another stream", found);
  case bg_error::read_error:
    return std::snprintf(text, size, "read error: %s", std::strerror(f.system_error));
  case bg_error::none:
    break;
  }
  return 0;
}

// "byte N: " (but for an empty input) and what is wrong there, then for a
// carriage return what to do: it has no place in a stream, so where one is
// refused, the line feeds have most likely been turned into CR LF on the
// way, and taking every CR out gives the stream back.
void bg_describe(const bg_failure &f, char *text, std::size_t size) {
  int at = 0;
  if (f.error != bg_error::empty_input)
    at = std::snprintf(text, size, "byte %lld: ", f.offset);
  if (at >= 0 && static_cast<std::size_t>(at) < size)
    at += describe_error(f, text + at, size - static_cast<std::size_t>(at));
  if (f.byte == '\r' && at >= 0 && static_cast<std::size_t>(at) < size)
    std::snprintf(text + at, size - static_cast<std::size_t>(at),
                  "; the stream seems to have CRLF line ends; a stream holds no CR, so "
                  "tr -d '\\r' < damaged.bg > fixed.bg mends it");
}
