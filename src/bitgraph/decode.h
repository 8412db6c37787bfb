// Reading a BitGraph graphics stream back (format/bitgraph.h), piece by
// piece; decode_image.h reads whole images. Every problem goes to the caller
// with the byte offset where it lies: nothing here prints or exits.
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
  long long words = 0;  // the words read
  long long needed = 0; // the words the header needs
  long long row = 0;    // 1-based, for bit_past_row
  int system_error = 0;
  file_format format = file_format::none; // image_input: what the input is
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
  std::size_t pos = bg_front; // unread bytes are buf[pos, end)
  std::size_t end = bg_front;
  long long base = -static_cast<long long>(bg_front); // stream offset of buf[0]
  bool at_eof = false;
  int system_error = 0;
  bool after_word = false;    // a line feed may follow
  long long words = 0;        // words read so far
  long long words_needed = 0; // the words the current stream's header needs
  long long word_start = 0;   // stream offset of the last word read
  long long stream_start = 0; // stream offset of the current stream's first byte

  // The data lines for --info, counted only with count_lines set (a second
  // look at every byte): the line feeds and the longest line up to offset
  // counted, and where the current line starts (-1 outside the data).
  bool count_lines = false;
  long long counted = 0;
  long long line_feeds = 0;
  long long line_start = -1;
  long long longest_line = 0;

  unsigned char buf[bg_front + bg_buffer_size + bg_lookahead] = {};
};

// Allocate the reader once: it is large. It takes reading in over, with a
// buffer of its own instead of stdio's. Set count_lines afterwards.
void bg_open(bg_reader *reader, std::FILE *in);

// Starts a stream (the counts of words and lines start again): the lead-ins,
// each handed to take_lead_in with context when given, then the graphics
// header. An input that starts like an image file is image_input; one
// without a byte, empty_input.
bool bg_read_header(bg_reader *reader, bg_header *header, bg_failure *failure,
                    void (*take_lead_in)(void *context, int a, int b) = nullptr,
                    void *context = nullptr);

// The next pixel word; the terminator where a word is due is too_few_words.
bool bg_read_word(bg_reader *reader, unsigned *word, bg_failure *failure);

// The next n words, as bg_read_word gives them, well-formed ones a block at
// a time.
bool bg_read_words(bg_reader *reader, std::uint16_t *words, std::size_t n,
                   bg_failure *failure);

// The terminator, where it is due: a word there is too_many_words.
bool bg_read_terminator(bg_reader *reader, bg_failure *failure);

// After a terminator: skips its optional line feed, then sets *another when
// a stream follows (an ESC). The end of the input leaves it false; any other
// byte is not_a_stream.
bool bg_next_stream(bg_reader *reader, bool *another, bg_failure *failure);

// The current stream's data lines (with count_lines set): their number (0
// without a word) and the data characters on the longest. The data end where
// the terminator is due, or at the failing byte given the stream's failure.
struct bg_lines {
  long long lines = 0;
  long long longest = 0;
};
bg_lines bg_data_lines(bg_reader *reader, const bg_failure *failure);

// The current stream's characters, the bytes it sends down a line: from its
// first byte (its first lead-in's ESC, or the header's) up to the failing
// byte given the stream's failure, else up to where reading stands, that is
// through the terminator and, once bg_next_stream has passed it, the line
// feed after it. The streams of an input that ends well add up to its size.
long long bg_stream_chars(const bg_reader *reader, const bg_failure *failure);

// One line, without the program name or a line feed.
void bg_describe(const bg_failure &failure, char *text, std::size_t size);

#endif
