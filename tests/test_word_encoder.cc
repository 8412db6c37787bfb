/*
 * Checks how 16-bit words become one to three printable characters and where newlines fall between
 * them. Expected bytes come from a hand-written table, from reference_word and reference_stream,
 * or from put_word_at itself, which the batched ways must match byte for byte. The encoders append
 * to one shared output buffer, so a test empties it first and then collects the result through
 * take_output. The column a call returns is passed to the next, since it decides where a line
 * breaks.
 */
#include "available_paths.h"
#include "bitgraph/encode.h"
#include "kernels/kernels.h"
#include "reference.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// Copies the pending bytes before discarding them, so each call also leaves the buffer empty for
// the next encoder run.
std::string take_output() {
  std::string bytes(reinterpret_cast<const char *>(out_buffer), out_pending());
  out_discard();
  return bytes;
}

// One call of put_word_at: the column going in, the exact bytes, and the column coming out. After
// a wrap, count_after restarts at the word's own length, as the newline is not counted.
struct word_case {
  unsigned word;
  int count_before;
  std::string bytes;
  int count_after;
};

TEST(WordEncoder, CharactersAndWrapTable) {
  // A word is read as a signed 16-bit number and its magnitude is written. The last character
  // holds the low four bits, on 0x30 for zero and up or 0x20 for negatives; those before it hold
  // six bits each on 0x40. 0xAAAA is -0x5556, giving 0x15, 0x15 and 6, so 55 55 26. The last rows
  // show that column 75 still takes a whole word, while 76 breaks first.
  const word_case cases[] = {
      {0x0000, 0, "\x30", 1},
      {0x000F, 0, "\x3F", 1},
      {0x0010, 0, "\x41\x30", 2},
      {0x03FF, 0, "\x7F\x3F", 2},
      {0x0400, 0, "\x41\x40\x30", 3},
      {0x7FFF, 0, "\x5F\x7F\x3F", 3},
      {0x8000, 0, "\x60\x40\x20", 3},
      {0x8001, 0, "\x5F\x7F\x2F", 3},
      {0xAAAA, 0, "\x55\x55\x26", 3},
      {0xFC00, 0, "\x41\x40\x20", 3},
      {0xFFF0, 0, "\x41\x20", 2},
      {0xFFF1, 0, "\x2F", 1},
      {0xFFFF, 0, "\x21", 1},
      {0x7FFF, 75, "\x5F\x7F\x3F", 78},
      {0x0000, 76, "\n\x30", 1},
      {0x0000, 77, "\n\x30", 1},
      {0x7FFF, 78, "\n\x5F\x7F\x3F", 3},
  };
  for (const auto &c : cases) {
    out_discard();
    int column = put_word_at(c.word, c.count_before);
    EXPECT_EQ(take_output(), c.bytes) << std::hex << "word 0x" << c.word;
    EXPECT_EQ(column, c.count_after) << std::hex << "word 0x" << c.word;
  }
}

TEST(WordEncoder, EveryWordMatchesTheRules) {
  int by_length[4] = {0, 0, 0, 0};
  for (unsigned word = 0; word <= 0xFFFF; ++word) {
    out_discard();
    int column = put_word_at(word, 0);
    std::string bytes = take_output();
    ASSERT_EQ(bytes, reference_word(word)) << std::hex << "word 0x" << word;
    // Starting from column 0 no newline can occur, so the column equals the byte count.
    ASSERT_EQ(column, static_cast<int>(bytes.size()));
    for (unsigned char b : bytes)
      ASSERT_TRUE(b >= 0x20 && b <= 0x7F);
    ++by_length[bytes.size()];
  }
  // Magnitudes 0 to 15 give 16 + 15 words, as zero has no negative. 16 to 1023 give 2 * 1008. The
  // rest, with 0x8000 having no positive twin, give 2 * 31744 + 1.
  EXPECT_EQ(by_length[1], 31);
  EXPECT_EQ(by_length[2], 2016);
  EXPECT_EQ(by_length[3], 63489);
}

// Every line the encoder ends holds 76 to 78 characters; runs of one- and
// two-character words close lines at 76, three-character words at 78.
TEST(WordEncoder, LineLengthsOfRuns) {
  const struct {
    unsigned word;
    std::size_t line;
  } runs[] = {{0x0000, 76}, {0xFFFF, 76}, {0x0010, 76}, {0x7FFF, 78}, {0x8000, 78}};
  for (const auto &run : runs) {
    out_discard();
    int column = 0;
    for (int i = 0; i < 1000; ++i)
      column = put_word_at(run.word, column);
    std::string bytes = take_output();
    std::size_t start = 0;
    for (std::size_t lf = bytes.find('\n'); lf != std::string::npos;
         lf = bytes.find('\n', start)) {
      EXPECT_EQ(lf - start, run.line) << std::hex << "word 0x" << run.word;
      start = lf + 1;
    }
    // The newline is written ahead of the next word, not behind a full line, so a run never ends
    // with one.
    EXPECT_NE(bytes.back(), '\n');
  }
}

TEST(WordEncoder, MixedWordsNeverPassTheLongestLine) {
  // The fixed seed gives the same words on every run.
  std::mt19937 random(7);
  out_discard();
  int column = 0;
  // The same words as one row of an image, for the reference's stream.
  const int count = 5000;
  test_image row{16 * count, 1, {}};
  for (int i = 0; i < count; ++i) {
    unsigned word = random() & 0xFFFF;
    if (i % 3 == 0)
      word &= 0x3F; // plenty of short words too
    column = put_word_at(word, column);
    for (int bit = 15; bit >= 0; --bit)
      row.pixels.push_back(static_cast<unsigned char>((word >> bit) & 1));
  }
  const std::string stream = reference_stream(row, {});
  // The 80000 is the row width, 16 * count, so it must change along with count.
  const std::string header = "\33P:3;80000;1s\n";
  const std::string terminator = "\33\\\n";
  ASSERT_EQ(stream.substr(0, header.size()), header);
  const std::string expected =
      stream.substr(header.size(), stream.size() - header.size() - terminator.size());
  std::string bytes = take_output();
  EXPECT_EQ(bytes, expected);
  std::size_t start = 0;
  for (std::size_t lf = bytes.find('\n'); lf != std::string::npos;
       lf = bytes.find('\n', start)) {
    EXPECT_GE(lf - start, 76u);
    EXPECT_LE(lf - start, 78u);
    start = lf + 1;
  }
}

} // namespace

namespace {

// The ways of putting many words at once, each from column on, returning the
// column after them: the same bytes and the same column as one put_word_at
// per word must come out.
int put_by_line_pass(const std::vector<std::uint16_t> &words, int column) {
  std::string chars;
  for (auto w : words)
    chars += reference_word(w);
  chars.append(line_copy, '?'); // readable, and never copied out
  // The padding is left out of the length passed, so only the words' characters count.
  return put_chars_wrapped(reinterpret_cast<const unsigned char *>(chars.data()),
                           chars.size() - line_copy, column);
}

int put_by_kernels(const kernel_table &k, const std::vector<std::uint16_t> &words,
                   int column) {
  std::vector<unsigned char> chars(3 * words.size() + encode_slack + line_copy);
  std::size_t length = k.encode_words(words.data(), words.size(), chars.data());
  // Room for the characters, a newline per wrap_after of them, one more for a line already begun
  // at column, and the line_copy margin.
  out_reserve(length + length / bitgraph::wrap_after + 1 + line_copy);
  return put_chars_wrapped(chars.data(), length, column);
}

int put_as_row(const std::vector<std::uint16_t> &words, int column) {
  std::vector<unsigned char> row;
  for (auto w : words)
    for (int bit = 15; bit >= 0; --bit)
      row.push_back(static_cast<unsigned char>((w >> bit) & 1));
  return put_row(row.data(), static_cast<int>(row.size()), column);
}

// From every start column, runs of white words (a scanned page's bulk), of
// words of one, two and three characters and of mixes of them, long and
// short, so that lines end on each of a word's characters.
TEST(WordEncoder, BatchedWordsEqualSingleWords) {
  struct batch_way {
    std::string name;
    std::function<int(const std::vector<std::uint16_t> &, int)> put;
  };
  std::vector<batch_way> ways = {{"line pass", put_by_line_pass}, {"row", put_as_row}};
  for (const kernel_table *k : available_paths())
    ways.push_back({std::string("kernels ") + k->name,
                    [k](const std::vector<std::uint16_t> &words, int column) {
                      return put_by_kernels(*k, words, column);
                    }});
  std::mt19937 random(9);
  const unsigned masks[] = {0x0, 0xF, 0x3FF, 0xFFFF, 0x10000}; // 0x10000: mixed
  // 78 is the highest column a call can return: a three-character word put at 75.
  for (int start = 0; start <= 78; ++start) {
    for (unsigned mask : masks) {
      for (std::size_t n : {1u, 2u, 5u, 30u, 75u, 76u, 77u, 200u, 300u, 1000u}) {
        std::vector<std::uint16_t> words(n);
        for (auto &w : words)
          w = static_cast<std::uint16_t>(
              random() & (mask != 0x10000 ? mask : masks[1 + random() % 3]));
        out_discard();
        int single_column = start;
        // The result of single puts is the yardstick for every way below.
        for (auto w : words)
          single_column = put_word_at(w, single_column);
        const std::string single = take_output();
        for (const auto &way : ways) {
          const int column = way.put(words, start);
          ASSERT_EQ(take_output(), single)
              << way.name << " start " << start << " mask " << mask << " n " << n;
          ASSERT_EQ(column, single_column)
              << way.name << " start " << start << " mask " << mask << " n " << n;
        }
      }
    }
  }
}

} // namespace
