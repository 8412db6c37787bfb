// Every vector path that this build and processor have, kernel by kernel,
// against the portable one or the format; paths that are missing here are
// skipped.
#include "available_paths.h"
#include "format/bitgraph.h"
#include "kernels/kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

TEST(Kernels, UnpackedBitsEqualThePortable) {
  std::mt19937 random(4);
  for (std::size_t n : {0u, 1u, 2u, 3u, 7u, 8u, 9u, 15u, 16u, 17u, 31u, 64u, 100u}) {
    std::vector<unsigned char> packed(n);
    for (auto &b : packed)
      b = static_cast<unsigned char>(random());
    std::vector<unsigned char> expected(8 * n);
    for (std::size_t i = 0; i < 8 * n; ++i)
      expected[i] = (packed[i / 8] >> (7 - i % 8)) & 1;
    for (const kernel_table *k : available_paths()) {
      std::vector<unsigned char> pixels(8 * n + 1, 0xEE);
      k->unpack_bits(packed.data(), n, pixels.data());
      EXPECT_EQ(pixels[8 * n], 0xEE) << k->name << " wrote past the end";
      pixels.pop_back();
      EXPECT_EQ(pixels, expected) << k->name << " n " << n;
    }
  }
}

// Digits with white space in between, as plain rasters are: every path
// drops the white space and stops at the first other byte, in place as well
// as into another buffer.
TEST(Kernels, UnpackDigitsDropsWhiteSpaceAndStopsAtTheFirstOtherByte) {
  std::mt19937 random(5);
  for (int trial = 0; trial < 600; ++trial) {
    std::string chars(static_cast<std::size_t>(random() % 300), '0');
    const int spacing = std::vector<int>{0, 2, 9, 71}[random() % 4];
    for (auto &c : chars)
      c = spacing != 0 && random() % spacing == 0
              ? " \t\n\v\f\r"[random() % 6]
              : static_cast<char>('0' + (random() & 1));
    std::size_t other =
        chars.empty() || random() % 3 == 0 ? chars.size() : random() % chars.size();
    if (other < chars.size())
      chars[other] = "x#2/\b\x0E\x1F!\xB0"[random() % 9];
    for (const kernel_table *k : available_paths()) {
      std::vector<unsigned char> to(chars.size() + 1, 0xEE);
      auto from = reinterpret_cast<const unsigned char *>(chars.data());
      std::size_t pixels = 0;
      std::size_t done = k->unpack_digits(from, chars.size(), to.data(), &pixels);
      ASSERT_EQ(done, other) << k->name;
      std::string expected;
      for (std::size_t i = 0; i < done; ++i)
        if (chars[i] == '0' || chars[i] == '1')
          expected += static_cast<char>(chars[i] - '0');
      ASSERT_EQ(std::string(to.begin(), to.begin() + static_cast<long>(pixels)), expected)
          << k->name;
      EXPECT_EQ(to[done], 0xEE) << k->name << " wrote past what it consumed";

      std::vector<unsigned char> same(chars.begin(), chars.end());
      std::size_t same_pixels = 0;
      ASSERT_EQ(k->unpack_digits(same.data(), same.size(), same.data(), &same_pixels),
                done)
          << k->name;
      ASSERT_EQ(std::string(same.begin(), same.begin() + static_cast<long>(same_pixels)),
                expected)
          << k->name << " in place";
    }
  }
}

// Which bytes unpack_digits takes: the digits and the white space of the PBM format.
TEST(Kernels, UnpackDigitsTakesOnlyDigitsAndWhiteSpace) {
  for (int b = 0; b < 256; ++b) {
    const bool digit = b == '0' || b == '1';
    const bool space =
        b == ' ' || b == '\t' || b == '\n' || b == '\v' || b == '\f' || b == '\r';
    for (std::size_t at : {0u, 31u, 63u, 64u, 100u}) {
      std::vector<unsigned char> chars(128, '1');
      chars[at] = static_cast<unsigned char>(b);
      for (const kernel_table *k : available_paths()) {
        std::vector<unsigned char> to(chars.size(), 0xEE);
        std::size_t pixels = 0;
        std::size_t done =
            k->unpack_digits(chars.data(), chars.size(), to.data(), &pixels);
        if (digit || space) {
          ASSERT_EQ(done, chars.size()) << k->name << " byte " << b;
          ASSERT_EQ(pixels, space ? chars.size() - 1 : chars.size()) << k->name;
        } else {
          ASSERT_EQ(done, at) << k->name << " byte " << b;
        }
      }
    }
  }
}

// Every word, on every path, in runs of every length up to 40 words (so
// that every kernel's tail, whether the kernel finishes it itself or leaves
// it to the portable code, comes at every offset):
// the characters of the format, and nothing stored past encode_slack.
TEST(Kernels, EncodedWordsAreTheFormatsCharacters) {
  std::vector<std::uint16_t> words(65536);
  std::string expected;
  for (unsigned w = 0; w < 65536; ++w) {
    words[w] = static_cast<std::uint16_t>(w);
    std::uint32_t c = bitgraph::word_characters(w);
    for (unsigned i = 0; i < c >> 24; ++i)
      expected += static_cast<char>(c >> (8 * i));
  }
  for (const kernel_table *k : available_paths()) {
    std::vector<unsigned char> chars(3 * words.size() + encode_slack);
    std::size_t length = k->encode_words(words.data(), words.size(), chars.data());
    ASSERT_EQ(std::string(chars.begin(), chars.begin() + static_cast<long>(length)),
              expected)
        << k->name;
  }
  std::mt19937 random(7);
  for (std::size_t n = 0; n <= 40; ++n) {
    std::vector<std::uint16_t> some(n);
    std::string some_expected;
    for (auto &w : some) {
      w = static_cast<std::uint16_t>(random() & (0xFFFFu >> (random() % 17)));
      if (random() % 2 == 0)
        w = static_cast<std::uint16_t>(-w);
      std::uint32_t c = bitgraph::word_characters(w);
      for (unsigned i = 0; i < c >> 24; ++i)
        some_expected += static_cast<char>(c >> (8 * i));
    }
    for (const kernel_table *k : available_paths()) {
      std::vector<unsigned char> chars(some_expected.size() + 2 * encode_slack, 0xEE);
      std::size_t length = k->encode_words(some.data(), n, chars.data());
      ASSERT_EQ(std::string(chars.begin(), chars.begin() + static_cast<long>(length)),
                some_expected)
          << k->name << " n " << n;
      for (std::size_t i = length + encode_slack; i < chars.size(); ++i)
        ASSERT_EQ(chars[i], 0xEE) << k->name << " stored past the slack";
    }
  }
}

// The characters of a word, as the format has them.
std::string characters_of(unsigned word) {
  std::string chars;
  std::uint32_t c = bitgraph::word_characters(word);
  for (unsigned i = 0; i < c >> 24; ++i)
    chars += static_cast<char>(c >> (8 * i));
  return chars;
}

// Every word, decoded by every path from a stream of it, repeated past a
// few one-character words so that its characters fall at every place in a
// block.
TEST(Kernels, EveryWordDecodesOnEveryPath) {
  for (unsigned w = 0; w < 65536; w += 1 + (w % 7)) {
    std::string text = "\x3F\x3F"; // the two bytes before the data: a word's end
    std::vector<std::uint16_t> expected(w % 3, 0);
    text += std::string(w % 3, '0');
    while (text.size() < 2 + 130) {
      text += characters_of(w);
      expected.push_back(static_cast<std::uint16_t>(w));
    }
    auto p = reinterpret_cast<const unsigned char *>(text.data()) + 2;
    for (const kernel_table *k : available_paths()) {
      std::vector<std::uint16_t> words(expected.size());
      decode_progress progress;
      std::size_t got = k->decode_some_words(p, text.size() - 2, false, words.data(),
                                             words.size(), &progress);
      ASSERT_GT(got, 0u) << k->name << " word " << w;
      words.resize(got);
      ASSERT_EQ(words, std::vector<std::uint16_t>(
                           expected.begin(), expected.begin() + static_cast<long>(got)))
          << k->name << " word " << w;
    }
  }
}

// decode_some_words on every path, over streams made from known words (the
// edges of each character count and of the range among them), some with a
// fault: an other byte (each at an edge of the byte classes), a line feed
// where none may stand, a word out of range, three digits. Each path's
// decoder gives a prefix of the words, ends right after a word, never
// consumes a fault, and on a stream without one in its first block makes
// progress. The two bytes before the data, which a path may read, are no
// part of its words, whatever they are; a line feed first is a fault unless
// decoding starts after a word.
TEST(Kernels, DecodedWordsArePrefixesOfTheStream) {
  std::mt19937 random(13);
  // other bytes, one at each edge of the byte classes, then the faults of words
  const std::string other_bytes("\0\x09\x0B\x1B\x1F\x80\xBF\xC0\xE0\xFF", 10);
  const std::string faults[] = {"\n\n",         "\x40\n\x30",   "\x40\x40\x40\x30",
                                "\x60\x40\x30", "\x60\x40\x21", " ",
                                "\x40\x40 "};
  const unsigned edge_words[] = {0,      0xF,    0x10,   0x3FF,  0x400,
                                 0x7FFF, 0x8000, 0x8001, 0xFBFF, 0xFFFF};
  const std::string befores[] = {"\x3F\x3F", "\x7F\x7F", "\x3F\n", "\n\x40", "\x40\x40"};
  for (int trial = 0; trial < 2000; ++trial) {
    const bool after_word = random() % 2 == 0;
    std::string text = befores[random() % 5];
    std::vector<std::uint16_t> expected;
    std::vector<std::size_t> ends;  // offset past each word, from the data
    std::vector<std::size_t> feeds; // offset of each line feed
    std::size_t fault_at = std::string::npos;
    if (random() % 8 == 0) { // a line feed first
      if (after_word)
        feeds.push_back(0);
      else
        fault_at = 0;
      text += '\n';
    }
    const std::size_t length = 64 + random() % 400;
    while (text.size() - 2 < length) {
      if (fault_at == std::string::npos && random() % 150 == 0) {
        fault_at = text.size() - 2;
        const std::size_t which = random() % (other_bytes.size() + std::size(faults));
        text += which < other_bytes.size() ? other_bytes.substr(which, 1)
                                           : faults[which - other_bytes.size()];
        continue;
      }
      unsigned w = random() % 10 == 0 ? edge_words[random() % std::size(edge_words)]
                                      : random() & (0xFFFFu >> (random() % 17));
      text += characters_of(w);
      expected.push_back(static_cast<std::uint16_t>(w));
      ends.push_back(text.size() - 2);
      if (random() % 20 == 0) {
        feeds.push_back(text.size() - 2);
        text += '\n';
      }
    }
    auto p = reinterpret_cast<const unsigned char *>(text.data()) + 2;
    const std::size_t size = text.size() - 2;
    const std::size_t n = random() % 3 == 0 ? random() % 40 + 1 : 1000;
    for (const kernel_table *k : available_paths()) {
      std::vector<std::uint16_t> words(n + 1, 0xEEEE);
      decode_progress progress;
      std::size_t got =
          k->decode_some_words(p, size, after_word, words.data(), n, &progress);
      ASSERT_LE(got, n) << k->name;
      EXPECT_EQ(words[n], 0xEEEE) << k->name << " stored past n words";
      ASSERT_EQ(progress.words, got) << k->name;
      if (got == 0) {
        EXPECT_TRUE(fault_at != std::string::npos && fault_at < 64) << k->name;
        continue;
      }
      ASSERT_LE(got, expected.size()) << k->name;
      ASSERT_TRUE(std::equal(words.begin(), words.begin() + static_cast<long>(got),
                             expected.begin()))
          << k->name;
      ASSERT_EQ(progress.bytes, ends[got - 1]) << k->name;
      ASSERT_LE(progress.bytes, fault_at) << k->name;
      std::size_t start = got > 1 ? ends[got - 2] : 0;
      bool feed_first = std::count(feeds.begin(), feeds.end(), start) > 0;
      ASSERT_EQ(static_cast<std::size_t>(progress.last_length),
                progress.bytes - start - (feed_first ? 1 : 0))
          << k->name;
    }
  }
}

} // namespace
