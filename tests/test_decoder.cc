// bitgraph2pbm's work in this process: round trips through the converter,
// streams within the rules, malformed streams, several streams in a row, and
// the block reader against the byte-by-byte one. These need no second
// process, so they run everywhere.
#include "byte_streams.h"
#include "convert_in_process.h"
#include "reference.h"
#include "run/streams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// Round trips through the converter and the decoder: every width up to 150
// with a few rows, then six images up to 700 x 90, each given raw (padding
// bits set) and plain, with and without arguments. The plain output goes
// back into the converter unchanged.
TEST(Bitgraph2pbm, RoundTrips) {
  std::mt19937 random(21);
  const std::vector<std::vector<std::string>> arg_sets = {
      {}, {"9"}, {"-3", "4"}, {"1", "2", "3"}, {"1", "2", "3", "4"}, {"5", "-1", "2"}};
  for (int trial = 0; trial <= 156; ++trial) {
    const bool large = trial > 150;
    int cols = large ? 1 + static_cast<int>(random() % 700) : trial;
    int rows = static_cast<int>(large ? 1 + random() % 90 : random() % 12);
    test_image image =
        random_image(random, cols, rows, std::vector<int>{0, 5, 50, 100}[random() % 4]);
    const auto &args = arg_sets[static_cast<std::size_t>(trial) % arg_sets.size()];
    const std::string what = std::to_string(cols) + " x " + std::to_string(rows);
    program_run stream = convert_in_process(raw_pbm(image, true), args);
    ASSERT_EQ(stream.status, 0) << what;
    EXPECT_EQ(convert_in_process(plain_pbm(image, 1), args).out, stream.out) << what;
    decoding raw = decode_in_process(stream.out, decode_output::raw);
    ASSERT_TRUE(raw.ok) << what;
    EXPECT_EQ(raw.out, raw_pbm(image, false)) << what;
    decoding plain = decode_in_process(stream.out, decode_output::plain);
    ASSERT_TRUE(plain.ok) << what;
    EXPECT_EQ(plain.out, decoder_plain_pbm(image)) << what;
    EXPECT_EQ(convert_in_process(plain.out, args).out, stream.out) << what;
  }
}

// Round trips whose output fills the output buffer several times, with rows
// wider than the decoder's chunk of words (2048) and than a plain line: each
// row whole, wherever a chunk, a line or the buffer ends.
TEST(Bitgraph2pbm, RoundTripsOverSeveralOutputBuffers) {
  std::mt19937 random(25);
  const struct { int cols, rows; } sizes[] = {{70001, 30}, {33000, 50}, {4957, 400}};
  for (auto size : sizes) {
    const std::string what =
        std::to_string(size.cols) + " x " + std::to_string(size.rows);
    test_image image = random_image(random, size.cols, size.rows);
    program_run stream = convert_in_process(raw_pbm(image, true), {});
    ASSERT_EQ(stream.status, 0) << what;
    decoding raw = decode_in_process(stream.out, decode_output::raw);
    EXPECT_TRUE(raw.ok) << what;
    EXPECT_GT(raw.out.size(), 3 * out_capacity) << what;
    EXPECT_TRUE(raw.out == raw_pbm(image, false)) << what;
    decoding plain = decode_in_process(stream.out, decode_output::plain);
    EXPECT_TRUE(plain.ok) << what;
    EXPECT_TRUE(plain.out == decoder_plain_pbm(image)) << what;
  }
}

TEST(Bitgraph2pbm, StreamsNotWrittenByTheEncoderButWithinTheRules) {
  const struct {
    const char *what;
    std::string stream;
    std::string pbm;
  } cases[] = {
      {"several lead-ins", "\33:1;2m\33:-3;4m\33P:3;16;1s\n!\33\\",
       "P4\n16 1\n\xFF\xFF"s},
      {"line feed between any two words", "\33P:3;16;2s\n0\n!\33\\\n",
       "P4\n16 2\n\0\0\xFF\xFF"s},
      {"leading zero sextet", "\33P:3;16;1s\n@@0\33\\", "P4\n16 1\n\0\0"s},
      {"no line feed after the terminator, then another stream",
       "\33P:0;1;1s\n`@ \33\\\33P:0;1;1s\n0\33\\", "P4\n1 1\n\x80P4\n1 1\n\0"s},
      {"no words needed", "\33P:3;0;5s\n\33\\\n", "P4\n0 5\n"},
      // rows of one-character words around a block of 64 bytes: one word
      // fewer, as many, one more
      {"rows of 63 words", "\33P:3;1008;3s\n" + std::string(189, '!') + "\33\\\n",
       "P4\n1008 3\n" + std::string(378, '\xFF')},
      {"rows of 64 words", "\33P:3;1024;3s\n" + std::string(192, '!') + "\33\\\n",
       "P4\n1024 3\n" + std::string(384, '\xFF')},
      {"rows of 65 words", "\33P:3;1040;3s\n" + std::string(195, '!') + "\33\\\n",
       "P4\n1040 3\n" + std::string(390, '\xFF')},
      {"a row of 127 words", "\33P:3;2032;2s\n" + std::string(254, '!') + "\33\\\n",
       "P4\n2032 2\n" + std::string(508, '\xFF')},
  };
  for (const auto &c : cases) {
    decoding d = decode_in_process(c.stream, decode_output::raw);
    EXPECT_TRUE(d.ok) << c.what;
    EXPECT_EQ(d.out, c.pbm) << c.what;
  }
}

TEST(Bitgraph2pbm, MalformedStreams) {
  const struct {
    const char *what;
    std::string stream;
    bg_error error;
    long long offset;
  } cases[] = {
      {"empty", "", bg_error::empty_input, 0},
      {"ESC alone", "\33", bg_error::ended_early, 1},
      {"raw PBM image", "P4\n16 1\n\xFF\xFF", bg_error::image_input, 0},
      {"plain PBM image", "P1 1 1 1", bg_error::image_input, 0},
      {"graymap", "P5 1 1 255\n\0"s, bg_error::image_input, 0},
      {"P alone", "P", bg_error::bad_header, 0},
      {"no ESC", "P:3;1;1s\n0\33\\\n", bg_error::bad_header, 0},
      {"unknown sequence", "\33Q:3;1;1s\n0\33\\\n", bg_error::bad_header, 1},
      {"missing line feed", "\33P:3;1;1s0\33\\\n", bg_error::bad_header, 9},
      {"carriage return", "\33P:3;1;1s\r\n0\33\\\n", bg_error::bad_header, 9},
      {"missing height", "\33P:3;1s\n", bg_error::bad_header, 6},
      {"plus sign", "\33P:+3;1;1s\n0\33\\\n", bg_error::bad_header, 3},
      {"lone minus", "\33P:-;1;1s\n0\33\\\n", bg_error::bad_header, 4},
      {"bad lead-in", "\33:1m\33P:3;1;1s\n0\33\\\n", bg_error::bad_header, 3},
      {"negative width", "\33P:3;-16;1s\n0\33\\\n", bg_error::negative_size, 5},
      {"negative height", "\33P:3;16;-1s\n0\33\\\n", bg_error::negative_size, 8},
      {"width past 32 bits", "\33P:3;2147483648;1s\n", bg_error::number_range, 5},
      {"code past 32 bits", "\33P:-2147483649;1;1s\n", bg_error::number_range, 3},
      {"header ends", "\33P:3;16", bg_error::ended_early, 7},
      {"byte below 0x20", "\33P:3;32;1s\n0\x01\33\\\n", bg_error::bad_byte, 12},
      {"byte above 0x7F", "\33P:3;16;1s\n\x80\33\\\n", bg_error::bad_byte, 11},
      {"line feed first", "\33P:3;16;1s\n\n0\33\\\n", bg_error::stray_line_feed, 11},
      // with no word wanted, a line feed and a word follow no word
      {"line feed then a word, none wanted", "\33P:3;0;1s\n\n!\33\\\n",
       bg_error::stray_line_feed, 10},
      {"two line feeds", "\33P:3;32;1s\n0\n\n0\33\\\n", bg_error::stray_line_feed, 13},
      // rows long enough for the vector runs, which must not take the bytes
      // before the data for a word's end or sextet characters
      {"line feed first in a long row",
       "\33P:3;1600;1s\n\n" + std::string(100, '0') + "\33\\\n",
       bg_error::stray_line_feed, 13},
      {"three sextet characters first in a long row",
       "\33P:3;1600;1s\nAAA" + std::string(100, '0') + "\33\\\n", bg_error::long_word,
       15},
      {"line feed before terminator", "\33P:3;16;1s\n0\n\33\\\n",
       bg_error::stray_line_feed, 12},
      {"line feed before an early terminator", "\33P:3;32;1s\n0\n\33\\\n",
       bg_error::stray_line_feed, 12},
      {"three sextet characters", "\33P:3;16;1s\nAAA0\33\\\n", bg_error::long_word, 13},
      {"positive past 0x7FFF", "\33P:3;16;1s\n`@0\33\\\n", bg_error::word_range, 11},
      {"negative past 0x8000", "\33P:3;16;1s\n`@!\33\\\n", bg_error::word_range, 11},
      {"negative zero", "\33P:3;16;1s\n \33\\\n", bg_error::minus_zero, 11},
      {"negative zero after zero sextets", "\33P:3;32;1s\n0@@ \33\\\n",
       bg_error::minus_zero, 12},
      {"word cut by terminator", "\33P:3;16;1s\nA\33\\\n", bg_error::cut_word, 12},
      {"word cut by line feed", "\33P:3;32;1s\n0A\n0\33\\\n", bg_error::cut_word, 13},
      {"too few words", "\33P:3;17;1s\n!\33\\\n", bg_error::too_few_words, 12},
      {"too many words", "\33P:3;16;1s\n00\33\\\n", bg_error::too_many_words, 12},
      {"too many after a line feed", "\33P:3;16;1s\n0\n0\33\\\n",
       bg_error::too_many_words, 13},
      // the input ends right after the word too many
      {"too many, then the end", "\33P:3;16;1s\n00", bg_error::too_many_words, 12},
      {"too many after a line feed, then the end", "\33P:3;16;1s\n0\n0",
       bg_error::too_many_words, 13},
      {"too many in a long row, then the end", "\33P:3;1600;1s\n" + std::string(101, '0'),
       bg_error::too_many_words, 113},
      {"bit past the row", "\33P:3;15;2s\n0!\33\\\n", bg_error::bit_past_row, 12},
      {"ESC not terminator", "\33P:3;16;1s\n0\33x", bg_error::bad_terminator, 13},
      {"ends before terminator", "\33P:3;16;2s\n0", bg_error::ended_early, 12},
      {"ends after ESC", "\33P:3;16;1s\n0\33", bg_error::ended_early, 13},
  };
  for (const auto &c : cases) {
    decoding d = decode_in_process(c.stream, decode_output::raw);
    EXPECT_FALSE(d.ok) << c.what;
    EXPECT_EQ(d.failure.error, c.error) << c.what;
    EXPECT_EQ(d.failure.offset, c.offset) << c.what;
  }
}

// The header's numbers at the ends of the signed 32-bit range, and
// negative sizes: accepted, or the message.
TEST(Bitgraph2pbm, HeaderNumbersAtTheirBounds) {
  const struct {
    std::string stream;
    std::string message; // empty: decoded
  } cases[] = {
      {"\33P:-2147483648;0;1s\n\33\\\n", ""},
      {"\33:-2147483648;2147483647m\33P:2147483647;0;0s\n\33\\\n", ""},
      {"\33P:3;-2147483648;1s\n", "byte 5: the width must not be negative (-2147483648)"},
      {"\33P:3;0;-2147483648s\n",
       "byte 7: the height must not be negative (-2147483648)"},
      {"\33P:3;-1;-2s\n", "byte 5: the width must not be negative (-1)"},
      {"\33P:3;-2147483649;1s\n", "byte 5: number past the signed 32-bit range"},
  };
  for (const auto &c : cases) {
    decoding d = decode_in_process(c.stream, decode_output::raw);
    char text[256] = "";
    if (!d.ok)
      bg_describe(d.failure, text, sizeof text);
    EXPECT_EQ(d.ok, c.message.empty()) << c.stream;
    EXPECT_EQ(text, c.message) << c.stream;
  }
}

// A line feed just before an early terminator is the error, and its line
// does not count as ended: the lines and the longest line are those before
// it, in the word-by-word reader and after a run of the block reader.
TEST(Bitgraph2pbm, LineFeedBeforeAnEarlyTerminator) {
  const struct {
    std::string stream;
    long long offset;
    long long lines;
    long long longest;
  } cases[] = {
      {"\33P:3;32;1s\n0\n\33\\\n", 12, 1, 1},
      {"\33P:3;48;1s\n0\n0\n\33\\\n", 14, 2, 1},
      {"\33P:3;1600;1s\n" + std::string(50, '0') + "\n\33\\\n", 63, 1, 50},
  };
  static bg_reader reader;
  for (const auto &c : cases) {
    std::FILE *in = open_bytes(c.stream);
    bg_open(&reader, in);
    reader.count_lines = true;
    bg_header header;
    bg_failure failure;
    ASSERT_TRUE(bg_read_header(&reader, &header, &failure));
    std::vector<std::uint16_t> words(static_cast<std::size_t>(reader.words_needed));
    EXPECT_FALSE(bg_read_words(&reader, words.data(), words.size(), &failure));
    std::fclose(in);
    EXPECT_EQ(failure.error, bg_error::stray_line_feed) << c.stream;
    EXPECT_EQ(failure.offset, c.offset) << c.stream;
    bg_lines lines = bg_data_lines(&reader, &failure);
    EXPECT_EQ(lines.lines, c.lines) << c.stream;
    EXPECT_EQ(lines.longest, c.longest) << c.stream;
  }
}

#if !defined(_WIN32)
// A read that fails before the first byte is a read error, not an empty
// input: here the stream is open for writing only, which a POSIX C library
// refuses to read, with EBADF.
TEST(Bitgraph2pbm, ReadErrorBeforeTheFirstByte) {
  std::FILE *write_only = std::fopen("/dev/null", "wb");
  ASSERT_NE(write_only, nullptr);
  static bg_reader reader;
  bg_open(&reader, write_only);
  bg_header header;
  bg_failure failure;
  EXPECT_FALSE(bg_read_header(&reader, &header, &failure));
  EXPECT_EQ(failure.error, bg_error::read_error);
  EXPECT_EQ(failure.system_error, EBADF);
  std::fclose(write_only);
}
#endif

// The same in this process, with random images of every shape, and with the
// optional line feed after a terminator sometimes left out.
TEST(Bitgraph2pbm, SeveralStreamsRoundTripInProcess) {
  std::mt19937 random(24);
  for (int trial = 0; trial < 200; ++trial) {
    std::string streams, raw;
    int count = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < count; ++i) {
      test_image image = random_image(random, static_cast<int>(random() % 70),
                                      static_cast<int>(random() % 6));
      std::string args[] = {"3", std::to_string(i), std::to_string(trial)};
      program_run stream = convert_in_process(
          raw_pbm(image, false), std::vector<std::string>(args, args + random() % 4));
      ASSERT_EQ(stream.status, 0);
      if (random() % 2 == 0)
        stream.out.pop_back(); // the line feed after the terminator
      streams += stream.out;
      raw += raw_pbm(image, false);
    }
    decoding d = decode_in_process(streams, decode_output::raw);
    ASSERT_TRUE(d.ok) << "trial " << trial;
    ASSERT_EQ(d.out, raw) << "trial " << trial;
    decoding lines = decode_in_process(streams, decode_output::info);
    ASSERT_TRUE(lines.ok);
    int stream_lines = 0; // the lines of the lead-ins come before them
    for (std::size_t at = 0; (at = lines.out.find("code=", at)) != std::string::npos;
         ++at)
      ++stream_lines;
    ASSERT_EQ(stream_lines, count);
    // Each stream's characters run from its first byte through its
    // terminator and the line feed after it: together, the whole input.
    long long chars = 0;
    for (std::size_t at = 0; (at = lines.out.find(" chars=", at)) != std::string::npos;
         ++at)
      chars += std::stoll(lines.out.substr(at + 7));
    ASSERT_EQ(chars, static_cast<long long>(streams.size())) << lines.out;
  }
}

// --info's characters of a stream: its lead-ins, header, data and terminator
// with the line feed after it when there is one, each stream's own, and for
// a stream that fails, its bytes before the failing one.
TEST(Bitgraph2pbm, InfoCountsEachStreamsCharacters) {
  const std::string one = "\33P:3;16;1s\n!\33\\\n";
  const std::string one_line =
      "code=3 lead-in=none width=16 height=1 words=1 data-lines=1 "
      "longest-line=1 chars=15 at-9600=0.0s at-19200=0.0s "
      "at-38400=0.0s\n";
  const std::string two_lead_ins = "\33:1;2m\33:-10;300m" + one;
  const struct {
    const char *what;
    std::string input;
    std::string out;
    bg_error error;
    long long offset;
  } cases[] = {
      {"alone", one, one_line, bg_error::none, 0},
      {"without the line feed after the terminator", one.substr(0, 14),
       "code=3 lead-in=none width=16 height=1 words=1 data-lines=1 longest-line=1 "
       "chars=14 at-9600=0.0s at-19200=0.0s at-38400=0.0s\n",
       bg_error::none, 0},
      {"its lead-ins", two_lead_ins,
       "lead-in=1;2 count=1\nlead-in=-10;300 count=1\n"
       "code=3 lead-in=2 width=16 height=1 words=1 data-lines=1 longest-line=1 "
       "chars=31 at-9600=0.0s at-19200=0.0s at-38400=0.0s\n",
       bg_error::none, 0},
      {"three streams, the second without its line feed",
       two_lead_ins + "\33P:5;0;3s\n\33\\" + "\33P:3;16;2s\n0\n0\33\\\n",
       "lead-in=1;2 count=1\nlead-in=-10;300 count=1\n"
       "code=3 lead-in=2 width=16 height=1 words=1 data-lines=1 longest-line=1 "
       "chars=31 at-9600=0.0s at-19200=0.0s at-38400=0.0s\n"
       "code=5 lead-in=none width=0 height=3 words=0 data-lines=0 longest-line=0 "
       "chars=12 at-9600=0.0s at-19200=0.0s at-38400=0.0s\n"
       "code=3 lead-in=none width=16 height=2 words=2 data-lines=2 longest-line=1 "
       "chars=17 at-9600=0.0s at-19200=0.0s at-38400=0.0s\n",
       bg_error::none, 0},
      {"cut short in its data, after a stream", one + "\33:7;7m\33P:3;32;2s\n0!\n0",
       one_line +
           "lead-in=7;7 count=1\n"
           "code=3 lead-in=1 width=32 height=2 words=3 data-lines=2 longest-line=2 "
           "chars=21 at-9600=0.0s at-19200=0.0s at-38400=0.0s\n",
       bg_error::ended_early, 36},
      {"cut short in its terminator", one.substr(0, 13),
       "code=3 lead-in=none width=16 height=1 words=1 data-lines=1 longest-line=1 "
       "chars=13 at-9600=0.0s at-19200=0.0s at-38400=0.0s\n",
       bg_error::ended_early, 13},
      {"a byte after it that starts no stream", one + "x", one_line,
       bg_error::not_a_stream, 15},
  };
  for (const auto &c : cases) {
    decoding d = decode_in_process(c.input, decode_output::info);
    EXPECT_EQ(d.ok, c.error == bg_error::none) << c.what;
    EXPECT_EQ(d.out, c.out) << c.what;
    if (!d.ok) {
      EXPECT_EQ(d.failure.error, c.error) << c.what;
      EXPECT_EQ(d.failure.offset, c.offset) << c.what;
    }
  }
}

// A stream of exactly size bytes (at least 14): a header of rows of 16
// pixels, a one-character word to a row on one line, the terminator.
std::string stream_of_size(std::size_t size) {
  for (std::size_t digits = 1; digits < 19; ++digits) {
    std::size_t rows = size - 13 - digits;
    std::string header = "\33P:3;16;" + std::to_string(rows) + "s\n";
    if (header.size() + rows + 3 == size)
      return header + std::string(rows, '0') + "\33\\\n";
  }
  return "";
}

// The time at each rate, rounded to a tenth of a second, halves up.
TEST(Bitgraph2pbm, InfoGivesTheTimeOnTheLine) {
  const struct {
    std::size_t chars;
    std::string fields;
  } cases[] = {
      {48, " chars=48 at-9600=0.1s at-19200=0.0s at-38400=0.0s\n"},
      {4800, " chars=4800 at-9600=5.0s at-19200=2.5s at-38400=1.3s\n"},
      {131072, " chars=131072 at-9600=136.5s at-19200=68.3s at-38400=34.1s\n"},
  };
  for (const auto &c : cases) {
    std::string stream = stream_of_size(c.chars);
    ASSERT_EQ(stream.size(), c.chars);
    decoding d = decode_in_process(stream, decode_output::info);
    EXPECT_TRUE(d.ok) << c.chars;
    ASSERT_GE(d.out.size(), c.fields.size());
    EXPECT_EQ(d.out.substr(d.out.size() - c.fields.size()), c.fields);
  }
}

// The rounding in integers alone, the same on every platform, and without
// overflow where chars * 100 would not fit.
TEST(Bitgraph2pbm, LineTimeInTenthsOfASecond) {
  const struct {
    long long chars, baud, tenths;
  } cases[] = {
      {0, 9600, 0},         {47, 9600, 0},
      {48, 9600, 1}, // 0.05 s: a half, up
      {96, 9600, 1},        {143, 9600, 1},
      {144, 9600, 2},       {4800, 38400, 13},
      {131072, 9600, 1365}, {131072, 19200, 683},
      {131072, 38400, 341}, {960000000000000048, 9600, 10000000000000001},
  };
  for (const auto &c : cases)
    EXPECT_EQ(line_tenths(c.chars, c.baud), c.tenths) << c.chars << " at " << c.baud;
}

// The block reader against the byte-by-byte one: the same words, and the
// same error at the same offset, on valid streams with line feeds in odd
// places and on streams with a byte changed.
TEST(Bitgraph2pbm, BlockReaderEqualsWordByWord) {
  std::mt19937 random(31);
  static bg_reader reader;
  for (int trial = 0; trial < 3000; ++trial) {
    std::string stream = "\33P:3;16;1000s\n";
    for (int w = 0; w < 1000; ++w) {
      if (w > 0 && random() % 9 == 0)
        stream += '\n';
      unsigned word = random() % 4 == 0 ? random() & 0xF : random() & 0xFFFF;
      stream += reference_word(word);
    }
    stream += "\33\\\n";
    if (trial % 2 == 1) {
      std::size_t at = 15 + random() % (stream.size() - 15);
      stream[at] = "\n\x1B@A0 !`\x7F\x80\x01"[random() % 11];
    }
    auto read_all = [&](bool blocks, std::vector<std::uint16_t> *words, bg_failure *f,
                        long long *line_count, long long *longest) {
      std::FILE *in = open_bytes(stream);
      bg_open(&reader, in);
      reader.count_lines = true;
      bg_header header;
      bool ok = bg_read_header(&reader, &header, f);
      while (ok && words->size() < 1000) {
        std::size_t n =
            blocks ? std::min<std::size_t>(1 + random() % 300, 1000 - words->size()) : 1;
        std::vector<std::uint16_t> got(n);
        if (blocks) {
          ok = bg_read_words(&reader, got.data(), n, f);
        } else {
          unsigned w = 0;
          ok = bg_read_word(&reader, &w, f);
          got[0] = static_cast<std::uint16_t>(w);
        }
        if (ok)
          words->insert(words->end(), got.begin(), got.end());
      }
      if (ok)
        ok = bg_read_terminator(&reader, f);
      std::fclose(in);
      bg_lines lines = bg_data_lines(&reader, ok ? nullptr : f);
      *line_count = lines.lines;
      *longest = lines.longest;
      return ok;
    };
    std::vector<std::uint16_t> by_block, by_word;
    bg_failure block_failure, word_failure;
    long long block_lines = 0, word_lines = 0, block_longest = 0, word_longest = 0;
    bool block_ok =
        read_all(true, &by_block, &block_failure, &block_lines, &block_longest);
    bool word_ok = read_all(false, &by_word, &word_failure, &word_lines, &word_longest);
    ASSERT_EQ(block_ok, word_ok) << "trial " << trial;
    ASSERT_EQ(block_longest, word_longest) << "trial " << trial;
    if (block_ok) {
      ASSERT_EQ(by_block, by_word) << "trial " << trial;
      ASSERT_EQ(block_lines, word_lines) << "trial " << trial;
      ASSERT_EQ(block_longest, longest_data_line(stream)) << "trial " << trial;
    } else {
      ASSERT_EQ(block_failure.error, word_failure.error) << "trial " << trial;
      ASSERT_EQ(block_failure.offset, word_failure.offset) << "trial " << trial;
    }
  }
}

} // namespace
