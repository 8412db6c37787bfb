// The stream read here, byte by byte, as format/bitgraph.h describes it,
// with the path's decoder (kernels.h) for the words a block at a time.
#include "bitgraph/decode.h"

#include "format/bitgraph.h"
#include "format/signature.h"
#include "kernels/kernels.h"
#include "run/message.h"
#include "run/streams.h"

#include <bit>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

void bg_open(bg_reader *reader, std::FILE *in) {
  // The reader has its own buffer and asks for as much as it holds, which
  // without a stdio buffer goes straight into it. (A buffered stream reads
  // the whole blocks of a request straight in, but the rest through its
  // buffer, in a second call and a copy.)
  read_unbuffered(in);
  reader->in = in;
  reader->pos = bg_front;
  reader->end = bg_front;
  reader->base = -static_cast<long long>(bg_front);
  std::memset(reader->buf, 0, bg_front);
  reader->at_eof = false;
  reader->system_error = 0;
  reader->after_word = false;
  reader->words = 0;
  reader->line_feeds = 0;
  reader->count_lines = false;
  reader->word_start = 0;
  reader->line_start = -1;
  reader->longest_line = 0;
}

// Makes at least want bytes available at pos, unless the input ends first.
static void fill(bg_reader *r, std::size_t want) {
  if (r->end - r->pos >= want || r->at_eof)
    return;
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

static long long offset_of(const bg_reader *r) {
  return r->base + static_cast<long long>(r->pos);
}

static int peek_byte(bg_reader *r) {
  fill(r, 1);
  return r->pos < r->end ? r->buf[r->pos] : EOF;
}

// Records an error at the byte at pos (or at the end of the input).
static bool fail_here(bg_reader *r, bg_failure *f, bg_error error) {
  if (error == bg_error::ended_early && r->system_error != 0) {
    error = bg_error::read_error;
    f->system_error = r->system_error;
  }
  f->error = error;
  f->offset = offset_of(r);
  f->byte = peek_byte(r);
  return false;
}

static bool expect(bg_reader *r, int wanted, bg_failure *f) {
  int c = peek_byte(r);
  if (c != wanted)
    return fail_here(r, f, c == EOF ? bg_error::ended_early : bg_error::bad_header);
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
    return fail_here(r, f, c == EOF ? bg_error::ended_early : bg_error::bad_header);
  long long n = 0;
  for (; c >= '0' && c <= '9'; c = peek_byte(r)) {
    n = n * 10 + (c - '0');
    if (n > static_cast<long long>(INT_MAX) + 1 || (!negative && n > INT_MAX)) {
      fail_here(r, f, bg_error::number_range);
      f->offset = start;
      return false;
    }
    ++r->pos;
  }
  *value = static_cast<int>(negative ? -n : n);
  return true;
}

// What the next bytes start like, when it is an image file rather than a
// stream: the likely mistake of giving the decoder an image (a PBM image
// among them).
static file_format starts_like_image(bg_reader *r) {
  fill(r, signature_size);
  file_format format = recognize_signature(r->buf + r->pos, r->end - r->pos);
  return format == file_format::bitgraph ? file_format::none : format;
}

bool bg_read_header(bg_reader *r, bg_header *h, bg_failure *f,
                    const bg_lead_in_taker *lead_ins) {
  r->after_word = false;
  r->words = 0;
  r->words_needed = 0;
  r->line_feeds = 0;
  r->line_start = -1;
  r->longest_line = 0;
  if (file_format image = starts_like_image(r); image != file_format::none) {
    f->format = image;
    return fail_here(r, f, bg_error::image_input);
  }
  if (offset_of(r) == 0 && peek_byte(r) == EOF && r->system_error == 0)
    return fail_here(r, f, bg_error::empty_input);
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
      if (lead_ins != nullptr)
        lead_ins->take(lead_ins->context, a, b);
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
    r->line_start = offset_of(r);
    r->words_needed = bitgraph::words_per_row(h->cols) * h->rows;
    return true;
  }
}

// The data line that started at line_start ends at offset at.
static void end_line(bg_reader *r, long long at) {
  if (at - r->line_start > r->longest_line)
    r->longest_line = at - r->line_start;
}

static void count_line_feed(bg_reader *r, long long at) {
  ++r->line_feeds;
  end_line(r, at);
  r->line_start = at + 1;
}

// Counts the line feeds among the next size bytes, which are read.
static void count_line_feeds(bg_reader *r, std::size_t size) {
  const unsigned char *from = r->buf + r->pos;
  const unsigned char *end = from + size;
  while (const void *feed = std::memchr(from, bitgraph::line_feed,
                                        static_cast<std::size_t>(end - from))) {
    from = static_cast<const unsigned char *>(feed);
    count_line_feed(r, r->base + (from - r->buf));
    ++from;
  }
}

// The byte at pos, or EOF past the data read.
static int byte_at_pos(const bg_reader *r) {
  return r->pos < r->end ? r->buf[r->pos] : EOF;
}

bool bg_read_word(bg_reader *r, unsigned *word, bg_failure *f) {
  fill(r, bg_lookahead);
  int c = byte_at_pos(r);
  if (c == bitgraph::line_feed) {
    if (!r->after_word)
      return fail_here(r, f, bg_error::stray_line_feed);
    count_line_feed(r, offset_of(r));
    ++r->pos;
    r->after_word = false;
    c = byte_at_pos(r);
  }
  long long start = offset_of(r);
  unsigned digits = 0;
  int digit_count = 0;
  for (;; c = byte_at_pos(r)) {
    if (bitgraph::is_digit_char(c)) {
      if (++digit_count > bitgraph::most_digit_chars)
        return fail_here(r, f, bg_error::long_word);
      digits = digits * 64 + bitgraph::digit_value(static_cast<unsigned>(c));
      ++r->pos;
      continue;
    }
    if (bitgraph::is_last_char(c))
      break;
    if (digit_count > 0 && (c == bitgraph::esc || c == bitgraph::line_feed))
      return fail_here(r, f, bg_error::cut_word);
    if (c == EOF)
      return fail_here(r, f, bg_error::ended_early);
    if (c == bitgraph::esc) {
      if (!r->after_word && r->words > 0) {
        // the line feed just before the terminator
        --r->pos;
        --r->line_feeds;
        return fail_here(r, f, bg_error::stray_line_feed);
      }
      f->words = r->words;
      f->needed = r->words_needed;
      return fail_here(r, f, bg_error::too_few_words);
    }
    if (c == bitgraph::line_feed)
      return fail_here(r, f, bg_error::stray_line_feed);
    return fail_here(r, f, bg_error::bad_byte);
  }
  long value = bitgraph::word_from_characters(digits, c);
  if (value < 0) {
    bool minus_zero = digits == 0 && c == bitgraph::negative_offset;
    fail_here(r, f, minus_zero ? bg_error::minus_zero : bg_error::word_range);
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
        if (r->count_lines)
          count_line_feeds(r, progress.bytes);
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
  int c = peek_byte(r);
  if (c == bitgraph::line_feed) {
    // After a word, a line feed followed by a word is one word too many;
    // anything else makes it a line feed that is not between two words.
    fill(r, 2);
    if (r->after_word && r->end - r->pos >= 2 &&
        bitgraph::is_data_char(r->buf[r->pos + 1])) {
      end_line(r, offset_of(r)); // the data end where the terminator was due
      r->line_start = -1;
      ++r->pos;
      f->needed = r->words_needed;
      return fail_here(r, f, bg_error::too_many_words);
    }
    return fail_here(r, f, bg_error::stray_line_feed);
  }
  if (c == EOF)
    return fail_here(r, f, bg_error::ended_early);
  if (bitgraph::is_data_char(c)) {
    f->needed = r->words_needed;
    return fail_here(r, f, bg_error::too_many_words);
  }
  if (c != bitgraph::esc)
    return fail_here(r, f, bg_error::bad_byte);
  end_line(r, offset_of(r));
  r->line_start = -1;
  ++r->pos;
  c = peek_byte(r);
  if (c != '\\')
    return fail_here(r, f, c == EOF ? bg_error::ended_early : bg_error::bad_terminator);
  ++r->pos;
  return true;
}

bool bg_next_stream(bg_reader *r, bool *another, bg_failure *f) {
  if (peek_byte(r) == bitgraph::line_feed)
    ++r->pos;
  int c = peek_byte(r);
  *another = c == bitgraph::esc;
  if (c == EOF && r->system_error != 0)
    return fail_here(r, f, bg_error::ended_early); // reported as the read error
  if (c != EOF && c != bitgraph::esc)
    return fail_here(r, f, bg_error::not_a_stream);
  return true;
}

long long bg_longest_line(const bg_reader *r, const bg_failure *f) {
  long long longest = r->longest_line;
  if (f != nullptr && r->line_start >= 0 && f->offset - r->line_start > longest)
    longest = f->offset - r->line_start;
  return longest;
}

static void describe_failure(const bg_failure &f, char *text, std::size_t size) {
  char found[32];
  describe_byte(f.byte, found, sizeof found);
  long long at = f.offset;
  switch (f.error) {
  case bg_error::none:
    std::snprintf(text, size, "no error");
    break;
  case bg_error::empty_input:
    std::snprintf(text, size, "not a BitGraph stream: the input is empty");
    break;
  case bg_error::bad_header:
    std::snprintf(text, size,
                  "byte %lld: %s does not fit the graphics header "
                  "(ESC P : code ; width ; height s, line feed)",
                  at, found);
    break;
  case bg_error::image_input:
    std::snprintf(text, size, "byte %lld: the input looks like %s, not a BitGraph stream",
                  at, file_format_name(f.format));
    break;
  case bg_error::number_range:
    std::snprintf(text, size, "byte %lld: number past the signed 32-bit range", at);
    break;
  case bg_error::negative_size:
    std::snprintf(text, size, "byte %lld: the %s must not be negative (%lld)", at,
                  f.height ? "height" : "width", f.number);
    break;
  case bg_error::bad_byte:
    std::snprintf(text, size,
                  "byte %lld: %s is neither a data character (0x20-0x7F) nor a line "
                  "feed between words",
                  at, found);
    break;
  case bg_error::stray_line_feed:
    std::snprintf(text, size, "byte %lld: a line feed must stand between two words", at);
    break;
  case bg_error::long_word:
    std::snprintf(text, size, "byte %lld: more than two digit characters in a word", at);
    break;
  case bg_error::word_range:
    std::snprintf(text, size, "byte %lld: the word is out of the 16-bit range", at);
    break;
  case bg_error::minus_zero:
    std::snprintf(text, size,
                  "byte %lld: the word is minus zero (last character 0x20 on magnitude "
                  "0); zero is written as 0x30",
                  at);
    break;
  case bg_error::cut_word:
    std::snprintf(text, size, "byte %lld: a word ends without its last character", at);
    break;
  case bg_error::too_few_words:
    std::snprintf(
        text, size,
        "byte %lld: the terminator comes after %lld of the %lld words the header needs",
        at, f.words, f.needed);
    break;
  case bg_error::too_many_words:
    std::snprintf(text, size, "byte %lld: more words than the %lld the header needs", at,
                  f.needed);
    break;
  case bg_error::bit_past_row:
    std::snprintf(text, size, "byte %lld: row %lld has a pixel set past its end", at,
                  f.row);
    break;
  case bg_error::bad_terminator:
    std::snprintf(text, size, "byte %lld: ESC followed by %s, not the terminator", at,
                  found);
    break;
  case bg_error::ended_early:
    std::snprintf(text, size, "byte %lld: the input ended before the terminator", at);
    break;
  case bg_error::not_a_stream:
    std::snprintf(text, size,
                  "byte %lld: %s after the terminator does not start another stream", at,
                  found);
    break;
  case bg_error::read_error:
    std::snprintf(text, size, "byte %lld: read error: %s", at,
                  std::strerror(f.system_error));
    break;
  }
}

void bg_describe(const bg_failure &f, char *text, std::size_t size) {
  describe_failure(f, text, size);
  // A carriage return has no place in a stream; where one is refused, the
  // line feeds have most likely been turned into CR LF on the way, and
  // taking every CR out gives the stream back.
  std::size_t length = std::strlen(text);
  if (f.byte == '\r' && length < size)
    std::snprintf(text + length, size - length,
                  "; the stream seems to have CRLF line ends; a stream holds no CR, so "
                  "tr -d '\\r' < damaged.bg > fixed.bg mends it");
}
