// Reading a BitGraph graphics stream back: the lead-in sequences, the
// graphics header, the pixel words one at a time and the terminator (the
// rows are read whole by decode_image.h). The reader reports every problem
// to its caller, with the byte offset where it lies; it never prints and
// never exits.
#ifndef BITGRAPH_DECODE_H
#define BITGRAPH_DECODE_H

#include "format/signature.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

enum class bg_error {
  none,
  empty_input,   // no byte at all
  bad_header,    // not ESC : a ; b m lead-ins followed by ESC P : c ; w ; h s LF
  image_input,   // the input starts like an image file (format says which)
  number_range,  // a number past the signed 32-bit range
  negative_size, // a negative width or height
  bad_byte, // a data byte that is neither a data character nor a line feed between words
  stray_line_feed, // a line feed that does not stand between two words
  long_word,       // more than two sextet characters before the last character
  word_range,      // a magnitude that no 16-bit word has
  minus_zero,      // magnitude 0 with the negative last character 0x20
  cut_word,        // sextet characters without their last character
  too_few_words,   // the terminator came before the header's words were all there
  too_many_words,  // a word where the terminator was due
  bit_past_row,    // a set bit past the end of a row
  bad_terminator,  // ESC not followed by a backslash
  ended_early,     // the input ended before the terminator
  not_a_stream,    // after a terminator (and its line feed), a byte that starts no stream
  read_error,
};

struct bg_failure {
  bg_error error = bg_error::none;
  long long offset = 0; // the offending byte's offset in the stream
  int byte = EOF;       // the offending byte, EOF for the end of the input
  long long number = 0; // the width or height for negative_size
  bool height = false;  // negative_size: the height, not the width
  long long words = 0;  // too_few_words: the words read
  long long needed = 0; // too_few_words, too_many_words: the words the header needs
  long long row = 0;    // 1-based, for bit_past_row
  int system_error = 0;
  file_format format = file_format::none; // image_input: what the input is
};

// Takes each lead-in sequence as it is read, so that none is kept.
struct bg_lead_in_taker {
  void (*take)(void *context, int a, int b);
  void *context;
};

struct bg_header {
  int code = 0;
  int cols = 0;
  int rows = 0;
};

constexpr std::size_t bg_buffer_size = std::size_t{1} << 16;
constexpr std::size_t bg_front = 8;     // room before the data, read but masked off
constexpr std::size_t bg_lookahead = 8; // a word with its line feed is at most 4 bytes

struct bg_reader {
  std::FILE *in = nullptr;
  std::size_t pos = 0; // unread bytes are buf[pos, end), from buf + bg_front
  std::size_t end = 0;
  long long base = 0; // stream offset of buf[0]
  bool at_eof = false;
  int system_error = 0;
  bool after_word = false;    // a line feed may follow
  long long words = 0;        // words read so far
  long long words_needed = 0; // the words the current stream's header needs
  long long word_start = 0;   // stream offset of the last word read

  // The data lines, for --info, counted only when count_lines is set (it
  // costs a second look at every byte): the line feeds and the longest line
  // up to offset counted, and where the current line starts (-1 outside the
  // data).
  bool count_lines = false;
  long long counted = 0;
  long long line_feeds = 0;
  long long line_start = -1;
  long long longest_line = 0;

  unsigned char buf[bg_front + bg_buffer_size + bg_lookahead];
};

// The reader is large: allocate it once (it keeps no pointer to free). It
// takes the stream's reading over: in loses its stdio buffer, as the reader
// has its own. Set count_lines afterwards for the line statistics.
void bg_open(bg_reader *reader, std::FILE *in);

// Starts a stream: the counts of words and lines start again.
// Reads the lead-ins, each handed to lead_ins when given (and skipped
// otherwise), then the graphics header. An input that starts like an image
// file is image_input; an input without a byte, empty_input.
bool bg_read_header(bg_reader *reader, bg_header *header, bg_failure *failure,
                    const bg_lead_in_taker *lead_ins = nullptr);

// The next pixel word. Returns false on an error, including the terminator
// standing where a word was due (too_few_words).
bool bg_read_word(bg_reader *reader, unsigned *word, bg_failure *failure);

// The next n words, as bg_read_word would give them one by one, with a fast
// path for well-formed words a block at a time.
bool bg_read_words(bg_reader *reader, std::uint16_t *words, std::size_t n,
                   bg_failure *failure);

// The terminator, where it is due: a word there is too_many_words.
bool bg_read_terminator(bg_reader *reader, bg_failure *failure);

// After a terminator: skips its optional line feed, then sets *another when
// a stream follows (an ESC, read as a header by the next bg_read_header).
// The end of the input leaves it false; any other byte is not_a_stream.
bool bg_next_stream(bg_reader *reader, bool *another, bg_failure *failure);

// The current stream's data lines (with count_lines set): their number (0
// without a word) and the data characters on the longest. The data end at
// the terminator, or where the terminator was due; given the stream's
// failure, they end at the failing byte.
struct bg_lines {
  long long lines = 0;
  long long longest = 0;
};
bg_lines bg_data_lines(bg_reader *reader, const bg_failure *failure);

// One line, without the program name or a line feed.
void bg_describe(const bg_failure &failure, char *text, std::size_t size);

#endif
