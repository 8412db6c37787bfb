// bitgraph2pbm: round trips through pbm2bitgraph, malformed streams, --info.
#include "convert_in_process.h"
#include "reference.h"
#include "run_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include <random>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

const std::string encoder = PBM2BITGRAPH_PATH;
const std::string decoder = BITGRAPH2PBM_PATH;

// The plain PBM that bitgraph2pbm writes: rows on lines of at most 70.
std::string expected_plain(const test_image &image) {
  std::string out =
      "P1\n" + std::to_string(image.cols) + " " + std::to_string(image.rows) + "\n";
  for (int r = 0; r < image.rows && image.cols > 0; ++r) {
    for (int c = 0; c < image.cols; ++c) {
      if (c > 0 && c % 70 == 0)
        out += '\n';
      out += image.pixels[static_cast<std::size_t>(r) * image.cols + c] ? '1' : '0';
    }
    out += '\n';
  }
  return out;
}

// The longest line of a stream's data, from its text: the data run from the
// line feed that ends the graphics header to the terminator's ESC.
long long longest_data_line(const std::string &stream) {
  std::size_t from = stream.find("s\n", stream.find("\33P")) + 2;
  std::size_t to = stream.find('\33', from);
  long long longest = 0;
  for (std::size_t line = from; line <= to;) {
    std::size_t end = std::min(stream.find('\n', line), to);
    longest = std::max(longest, static_cast<long long>(end - line));
    line = end + 1;
  }
  return longest;
}

TEST(Bitgraph2pbm, RoundTripsInProcess) {
  std::mt19937 random(21);
  const std::vector<std::vector<std::string>> arg_sets = {
      {}, {"9"}, {"-3", "4"}, {"1", "2", "3"}, {"1", "2", "3", "4"}};
  for (int cols = 0; cols <= 150; ++cols) {
    int rows = static_cast<int>(random() % 12);
    test_image image =
        random_image(random, cols, rows, std::vector<int>{0, 5, 50, 100}[random() % 4]);
    const auto &args = arg_sets[static_cast<std::size_t>(cols) % arg_sets.size()];
    conversion stream = convert_in_process(raw_pbm(image, true), args);
    ASSERT_TRUE(stream.ok);
    decoding raw = decode_in_process(stream.out, decode_mode::raw);
    ASSERT_TRUE(raw.ok) << "cols " << cols;
    EXPECT_EQ(raw.out, raw_pbm(image, false)) << "cols " << cols;
    decoding plain = decode_in_process(stream.out, decode_mode::plain);
    ASSERT_TRUE(plain.ok);
    EXPECT_EQ(plain.out, expected_plain(image)) << "cols " << cols;
  }
}

TEST(Bitgraph2pbm, RoundTripsThroughThePrograms) {
  std::mt19937 random(22);
  const std::vector<std::vector<std::string>> arg_sets = {{}, {"5", "-1", "2"}};
  for (int trial = 0; trial < 6; ++trial) {
    int cols = 1 + static_cast<int>(random() % 700);
    test_image image = random_image(random, cols, 1 + static_cast<int>(random() % 90));
    program_run stream = run_program(encoder, arg_sets[trial % 2], plain_pbm(image, 1));
    ASSERT_EQ(stream.status, 0);
    program_run raw = run_program(decoder, {}, stream.out);
    EXPECT_EQ(raw.status, 0);
    EXPECT_EQ(raw.err, "");
    EXPECT_EQ(raw.out, raw_pbm(image, false));
    program_run plain = run_program(decoder, {"--plain"}, stream.out);
    EXPECT_EQ(plain.out, expected_plain(image));
    // Plain output goes back into pbm2bitgraph unchanged.
    EXPECT_EQ(run_program(encoder, arg_sets[trial % 2], plain.out).out, stream.out);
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
      {"leading zero digit", "\33P:3;16;1s\n@@0\33\\", "P4\n16 1\n\0\0"s},
      {"no line feed after the terminator, then another stream",
       "\33P:0;1;1s\n`@ \33\\\33P:0;1;1s\n0\33\\", "P4\n1 1\n\x80P4\n1 1\n\0"s},
      {"no words needed", "\33P:3;0;5s\n\33\\\n", "P4\n0 5\n"},
  };
  for (const auto &c : cases) {
    decoding d = decode_in_process(c.stream, decode_mode::raw);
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
      {"empty", "", bg_error::ended_early, 0},
      {"raw PBM image", "P4\n16 1\n\xFF\xFF", bg_error::pbm_image, 0},
      {"plain PBM image", "P1 1 1 1", bg_error::pbm_image, 0},
      {"graymap", "P5 1 1 255\n\0"s, bg_error::bad_header, 0},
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
      {"two line feeds", "\33P:3;32;1s\n0\n\n0\33\\\n", bg_error::stray_line_feed, 13},
      {"line feed before terminator", "\33P:3;16;1s\n0\n\33\\\n",
       bg_error::stray_line_feed, 12},
      {"line feed before an early terminator", "\33P:3;32;1s\n0\n\33\\\n",
       bg_error::stray_line_feed, 12},
      {"three digit characters", "\33P:3;16;1s\nAAA0\33\\\n", bg_error::long_word, 13},
      {"positive past 0x7FFF", "\33P:3;16;1s\n`@0\33\\\n", bg_error::word_range, 11},
      {"negative past 0x8000", "\33P:3;16;1s\n`@!\33\\\n", bg_error::word_range, 11},
      {"negative zero", "\33P:3;16;1s\n \33\\\n", bg_error::minus_zero, 11},
      {"negative zero after zero digits", "\33P:3;32;1s\n0@@ \33\\\n",
       bg_error::minus_zero, 12},
      {"word cut by terminator", "\33P:3;16;1s\nA\33\\\n", bg_error::cut_word, 12},
      {"word cut by line feed", "\33P:3;32;1s\n0A\n0\33\\\n", bg_error::cut_word, 13},
      {"too few words", "\33P:3;17;1s\n!\33\\\n", bg_error::too_few_words, 12},
      {"too many words", "\33P:3;16;1s\n00\33\\\n", bg_error::too_many_words, 12},
      {"too many after a line feed", "\33P:3;16;1s\n0\n0\33\\\n",
       bg_error::too_many_words, 13},
      {"bit past the row", "\33P:3;15;2s\n0!\33\\\n", bg_error::bit_past_row, 12},
      {"ESC not terminator", "\33P:3;16;1s\n0\33x", bg_error::bad_terminator, 13},
      {"ends before terminator", "\33P:3;16;2s\n0", bg_error::ended_early, 12},
      {"ends after ESC", "\33P:3;16;1s\n0\33", bg_error::ended_early, 13},
  };
  for (const auto &c : cases) {
    decoding d = decode_in_process(c.stream, decode_mode::raw);
    EXPECT_FALSE(d.ok) << c.what;
    EXPECT_EQ(d.failure.error, c.error) << c.what;
    EXPECT_EQ(d.failure.offset, c.offset) << c.what;
  }
}

TEST(Bitgraph2pbm, MessagesOfTheProgram) {
  const struct {
    std::vector<std::string> args;
    std::string stream;
    std::string err;
  } cases[] = {
      {{},
       "\33P:3;17;1s\n!\33\\\n",
       "bitgraph2pbm: byte 12: the terminator comes after 1 of the 2 words the header "
       "needs\n"},
      {{},
       "\33P:3;15;2s\n0!\33\\\n",
       "bitgraph2pbm: byte 12: row 2 has a pixel set past its end\n"},
      {{},
       "\33P:3;16;-1s\n",
       "bitgraph2pbm: byte 8: the height must not be negative (-1)\n"},
      {{},
       "\33P:3;16;1s\n\r",
       "bitgraph2pbm: byte 11: byte 0x0D is neither a data character "
       "(0x20-0x7F) nor a line feed between words; the stream seems to have CRLF line "
       "ends\n"},
      {{"--info"}, "", "bitgraph2pbm: byte 0: the input ended before the terminator\n"},
      {{"--bogus"}, "", "bitgraph2pbm: unknown argument '--bogus' (see --help)\n"},
      {{"photo.bg"},
       "",
       "bitgraph2pbm: unknown argument 'photo.bg': the stream is read from standard "
       "input: bitgraph2pbm < photo.bg\n"},
      {{"--plain", "my photo.bg"},
       "",
       "bitgraph2pbm: unknown argument: the stream is read from standard input: "
       "bitgraph2pbm < image.bg\n"},
      {{},
       "P4\n16 1\n\xFF\xFF",
       "bitgraph2pbm: byte 0: the input looks like a PBM image, not a BitGraph stream: "
       "pbm2bitgraph converts it\n"},
      {{"--info"},
       "P1\n# a plain image\n1 1\n1\n",
       "bitgraph2pbm: byte 0: the input looks like a PBM image, not a BitGraph stream: "
       "pbm2bitgraph converts it\n"},
      {{},
       "\33P:3;16;1s\r\n0\33\\\r\n",
       "bitgraph2pbm: byte 10: byte 0x0D does not fit the graphics header (ESC P : code "
       "; "
       "width ; height s, line feed); the stream seems to have CRLF line ends\n"},
      {{},
       "\33P:3;16;100s\n" + std::string(76, '0') + "\r\n0",
       "bitgraph2pbm: byte 89: byte 0x0D is neither a data character (0x20-0x7F) nor a "
       "line feed between words; the stream seems to have CRLF line ends\n"},
      {{},
       "\33P:3;16;1s\n \33\\\n",
       "bitgraph2pbm: byte 11: the word is minus zero (last character 0x20 on magnitude "
       "0); zero is written as 0x30\n"},
      {{},
       "\33P:3;16;1s\n`@0\33\\\n",
       "bitgraph2pbm: byte 11: the word is out of the 16-bit range\n"},
  };
  for (const auto &c : cases) {
    program_run run = run_program(decoder, c.args, c.stream);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.err);
  }
  program_run full = run_program(decoder, {}, "\33P:3;16;1s\n0\33\\\n", "/dev/full");
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err,
            "bitgraph2pbm: cannot write to standard output: No space left on device\n");
}

TEST(Bitgraph2pbm, Info) {
  const struct {
    std::vector<std::string> encoder_args;
    std::string image;
    std::string line;
  } cases[] = {
      {{},
       "P4 5 0\n",
       "code=3 lead-in=none width=5 height=0 words=0 data-lines=0 longest-line=0\n"},
      {{"7", "-2", "5"},
       "P1 17 2\n10101010101010101\n01010101010101010\n",
       "code=7 lead-in=-2;5 width=17 height=2 words=4 data-lines=1 longest-line=10\n"},
      {{},
       "P4 16 77\n"s + std::string(154, '\0'),
       "code=3 lead-in=none width=16 height=77 words=77 data-lines=2 longest-line=76\n"},
  };
  for (const auto &c : cases) {
    program_run stream = run_program(encoder, c.encoder_args, c.image);
    program_run info = run_program(decoder, {"--info"}, stream.out);
    EXPECT_EQ(info.status, 0);
    EXPECT_EQ(info.out, c.line);
  }
  decoding several =
      decode_in_process("\33:1;2m\33:3;4m\33P:0;0;0s\n\33\\", decode_mode::info);
  EXPECT_EQ(
      several.out,
      "code=0 lead-in=1;2,3;4 width=0 height=0 words=0 data-lines=0 longest-line=0\n");
}

// Several streams one after another, as a terminal would be sent several
// images: each is decoded into its own image, the images (or --info lines)
// one after the other, as when each stream is decoded alone.
TEST(Bitgraph2pbm, SeveralStreamsRoundTripThroughThePrograms) {
  std::mt19937 random(23);
  const std::vector<std::vector<std::string>> arg_sets = {
      {}, {"7", "-2", "5"}, {"1", "2"}, {"9"}};
  std::string streams, raw, plain, info;
  for (int i = 0; i < 4; ++i) {
    int cols = i == 2 ? 0 : 1 + static_cast<int>(random() % 300);
    test_image image = random_image(random, cols, static_cast<int>(random() % 40));
    program_run stream = run_program(encoder, arg_sets[i], raw_pbm(image, false));
    ASSERT_EQ(stream.status, 0);
    program_run alone = run_program(decoder, {"--info"}, stream.out);
    ASSERT_EQ(alone.status, 0);
    EXPECT_NE(alone.out.find(" longest-line=" +
                             std::to_string(longest_data_line(stream.out)) + "\n"),
              std::string::npos)
        << alone.out;
    streams += stream.out;
    raw += raw_pbm(image, false);
    plain += expected_plain(image);
    info += alone.out;
  }
  const struct {
    std::vector<std::string> args;
    const std::string &out;
  } modes[] = {{{}, raw}, {{"--plain"}, plain}, {{"--info"}, info}};
  for (const auto &m : modes) {
    program_run run = run_program(decoder, m.args, streams);
    EXPECT_EQ(run.status, 0) << m.args.size();
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, m.out);
  }
}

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
      conversion stream = convert_in_process(
          raw_pbm(image, false), std::vector<std::string>(args, args + random() % 4));
      ASSERT_TRUE(stream.ok);
      if (random() % 2 == 0)
        stream.out.pop_back(); // the line feed after the terminator
      streams += stream.out;
      raw += raw_pbm(image, false);
    }
    decoding d = decode_in_process(streams, decode_mode::raw);
    ASSERT_TRUE(d.ok) << "trial " << trial;
    ASSERT_EQ(d.out, raw) << "trial " << trial;
    decoding lines = decode_in_process(streams, decode_mode::info);
    ASSERT_TRUE(lines.ok);
    ASSERT_EQ(std::count(lines.out.begin(), lines.out.end(), '\n'), count);
  }
}

// Between and after streams there may be nothing but another stream: the
// bytes are refused where they stand, after what came before was written.
TEST(Bitgraph2pbm, OnlyAnotherStreamMayFollowATerminator) {
  const std::string one = "\33P:3;16;1s\n!\33\\\n";
  const std::string two = "\33:1;2m\33P:3;1;1s\n0\33\\\n";
  const std::string one_pbm = "P4\n16 1\n\xFF\xFF"s;
  const struct {
    const char *what;
    std::string stream;
    bg_error error;
    long long offset;
    std::string out;
  } cases[] = {
      {"junk after", one + "junk", bg_error::not_a_stream, 15, one_pbm},
      {"a second line feed", one + "\n", bg_error::not_a_stream, 15, one_pbm},
      {"CR LF", one.substr(0, 14) + "\r\n", bg_error::not_a_stream, 14, one_pbm},
      {"junk between", one + "x" + two, bg_error::not_a_stream, 15, one_pbm},
      {"a PBM image after", one + "P4\n1 1\n\x80", bg_error::not_a_stream, 15,
       one_pbm},
      {"a terminator again", one + "\33\\\n", bg_error::bad_header, 16, one_pbm},
      {"a second stream short of words", one + "\33P:3;16;2s\n0\33\\\n",
       bg_error::too_few_words, 27, one_pbm + "P4\n16 2\n\0\0"s},
  };
  for (const auto &c : cases) {
    decoding d = decode_in_process(c.stream, decode_mode::raw);
    EXPECT_FALSE(d.ok) << c.what;
    EXPECT_EQ(d.failure.error, c.error) << c.what;
    EXPECT_EQ(d.failure.offset, c.offset) << c.what;
    EXPECT_EQ(d.out, c.out) << c.what;
  }
  program_run run = run_program(decoder, {}, one + "junk");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, one_pbm);
  EXPECT_EQ(run.err,
            "bitgraph2pbm: byte 15: 'j' after the terminator does not start another "
            "stream\n");
  program_run crlf = run_program(decoder, {}, one.substr(0, 14) + "\r\n");
  EXPECT_EQ(crlf.err, "bitgraph2pbm: byte 14: byte 0x0D after the terminator does not "
                      "start another stream; the stream seems to have CRLF line ends\n");
}

// --info on a stream that fails after its header writes what it read up to
// the failure, then the message; a header that fails gets no line.
TEST(Bitgraph2pbm, InfoOnAFailingStreamSaysWhatWasRead) {
  const struct {
    const char *what;
    std::string stream;
    std::string out;
    std::string err;
  } cases[] = {
      {"input ends in the data", "\33P:3;16;9s\n0000\n00",
       "code=3 lead-in=none width=16 height=9 words=6 data-lines=2 longest-line=4\n",
       "bitgraph2pbm: byte 18: the input ended before the terminator\n"},
      {"too few words", "\33:1;2m\33P:3;17;1s\n!\33\\\n",
       "code=3 lead-in=1;2 width=17 height=1 words=1 data-lines=1 longest-line=1\n",
       "bitgraph2pbm: byte 18: the terminator comes after 1 of the 2 words the header "
       "needs\n"},
      {"bad byte on the second line", "\33P:3;48;1s\n0A0\n0\x01",
       "code=3 lead-in=none width=48 height=1 words=3 data-lines=2 longest-line=3\n",
       "bitgraph2pbm: byte 16: byte 0x01 is neither a data character (0x20-0x7F) nor a "
       "line feed between words\n"},
      {"a word too many after a line feed", "\33P:3;16;1s\nA0\n0\33\\",
       "code=3 lead-in=none width=16 height=1 words=1 data-lines=1 longest-line=2\n",
       "bitgraph2pbm: byte 14: more words than the 1 the header needs\n"},
      {"bad terminator", "\33P:3;16;2s\n00\33x",
       "code=3 lead-in=none width=16 height=2 words=2 data-lines=1 longest-line=2\n",
       "bitgraph2pbm: byte 14: ESC followed by 'x', not the terminator\n"},
      {"header cut short", "\33P:3;16", "",
       "bitgraph2pbm: byte 7: the input ended before the terminator\n"},
      {"second stream fails", "\33P:3;0;0s\n\33\\\n\33P:5;16;1s\n",
       "code=3 lead-in=none width=0 height=0 words=0 data-lines=0 longest-line=0\n"
       "code=5 lead-in=none width=16 height=1 words=0 data-lines=0 longest-line=0\n",
       "bitgraph2pbm: byte 24: the input ended before the terminator\n"},
  };
  for (const auto &c : cases) {
    program_run run = run_program(decoder, {"--info"}, c.stream);
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_EQ(run.out, c.out) << c.what;
    EXPECT_EQ(run.err, c.err) << c.what;
  }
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
                        long long *line_feeds, long long *longest) {
      std::FILE *in = fmemopen(stream.data(), stream.size(), "rb");
      bg_open(&reader, in);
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
      *line_feeds = reader.line_feeds;
      *longest = bg_longest_line(&reader, ok ? nullptr : f);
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

TEST(Bitgraph2pbm, HelpAndVersion) {
  program_run help = run_program(decoder, {"--help"}, "");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: bitgraph2pbm"), std::string::npos);
  program_run version = run_program(decoder, {"--version"}, "");
  EXPECT_EQ(version.out, "bitgraph2pbm " PROJECT_VERSION "\n");
}

} // namespace
