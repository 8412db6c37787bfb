// Every vector path that this build and processor have, kernel by kernel,
// against the portable one; paths that are missing here are skipped.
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

std::string path_name(vector_path path) {
  const kernel_table *k = kernels_by(path);
  return k != nullptr ? k->name : "missing path";
}

TEST(Kernels, UnpackedBitsEqualThePortable) {
  std::mt19937 random(4);
  for (std::size_t n : {0u, 1u, 2u, 3u, 7u, 8u, 9u, 15u, 16u, 17u, 31u, 64u, 100u}) {
    std::vector<unsigned char> packed(n);
    for (auto &b : packed)
      b = static_cast<unsigned char>(random());
    std::vector<unsigned char> expected(8 * n);
    for (std::size_t i = 0; i < 8 * n; ++i)
      expected[i] = (packed[i / 8] >> (7 - i % 8)) & 1;
    for (vector_path path : all_vector_paths) {
      const kernel_table *k = kernels_by(path);
      if (k == nullptr)
        continue;
      std::vector<unsigned char> pixels(8 * n + 1, 0xEE);
      unpack_bits(*k, packed.data(), n, pixels.data());
      EXPECT_EQ(pixels[8 * n], 0xEE) << path_name(path) << " wrote past the end";
      pixels.pop_back();
      EXPECT_EQ(pixels, expected) << path_name(path) << " n " << n;
    }
  }
}

// Digits with white space in between, as plain rasters are: every path
// drops the white space and stops within the last portable block (16 bytes)
// before the first other byte, in place as well as into another buffer.
TEST(Kernels, UnpackDigitsDropsWhiteSpaceAndStopAtTheBlockOfTheFirstOtherByte) {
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
    for (vector_path path : all_vector_paths) {
      const kernel_table *k = kernels_by(path);
      if (k == nullptr)
        continue;
      std::vector<unsigned char> to(chars.size() + 1, 0xEE);
      auto from = reinterpret_cast<const unsigned char *>(chars.data());
      std::size_t pixels = 0;
      std::size_t done = unpack_digits(*k, from, chars.size(), to.data(), &pixels);
      ASSERT_LE(done, other) << path_name(path);
      ASSERT_LT(other - done, 16u) << path_name(path);
      std::string expected;
      for (std::size_t i = 0; i < done; ++i)
        if (chars[i] == '0' || chars[i] == '1')
          expected += static_cast<char>(chars[i] - '0');
      ASSERT_EQ(std::string(to.begin(), to.begin() + static_cast<long>(pixels)), expected)
          << path_name(path);
      EXPECT_EQ(to[done], 0xEE) << path_name(path) << " wrote past what it consumed";

      std::vector<unsigned char> same(chars.begin(), chars.end());
      std::size_t same_pixels = 0;
      ASSERT_EQ(unpack_digits(*k, same.data(), same.size(), same.data(), &same_pixels),
                done)
          << path_name(path);
      ASSERT_EQ(std::string(same.begin(), same.begin() + static_cast<long>(same_pixels)),
                expected)
          << path_name(path) << " in place";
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
      for (vector_path path : all_vector_paths) {
        const kernel_table *k = kernels_by(path);
        if (k == nullptr)
          continue;
        std::vector<unsigned char> to(chars.size(), 0xEE);
        std::size_t pixels = 0;
        std::size_t done =
            unpack_digits(*k, chars.data(), chars.size(), to.data(), &pixels);
        if (digit || space) {
          ASSERT_EQ(done, chars.size()) << path_name(path) << " byte " << b;
          ASSERT_EQ(pixels, space ? chars.size() - 1 : chars.size()) << path_name(path);
        } else {
          ASSERT_LE(done, at) << path_name(path) << " byte " << b;
          ASSERT_LT(at - done, 16u) << path_name(path) << " byte " << b;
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
  for (vector_path path : all_vector_paths) {
    const kernel_table *k = kernels_by(path);
    if (k == nullptr)
      continue;
    std::vector<unsigned char> chars(3 * words.size() + encode_slack);
    std::size_t length = encode_words(*k, words.data(), words.size(), chars.data());
    ASSERT_EQ(std::string(chars.begin(), chars.begin() + static_cast<long>(length)),
              expected)
        << path_name(path);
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
    for (vector_path path : all_vector_paths) {
      const kernel_table *k = kernels_by(path);
      if (k == nullptr)
        continue;
      std::vector<unsigned char> chars(some_expected.size() + 2 * encode_slack, 0xEE);
      std::size_t length = encode_words(*k, some.data(), n, chars.data());
      ASSERT_EQ(std::string(chars.begin(), chars.begin() + static_cast<long>(length)),
                some_expected)
          << path_name(path) << " n " << n;
      for (std::size_t i = length + encode_slack; i < chars.size(); ++i)
        ASSERT_EQ(chars[i], 0xEE) << path_name(path) << " stored past the slack";
    }
  }
}

// Blocks drawn from the bytes that matter to the decoder: every class
// boundary (0x09-0x0B, 0x1F-0x20, 0x3F-0x40, 0x7F-0x80) and 0xFF.
TEST(Kernels, BlockClassesEqualThePortable) {
  std::mt19937 random(6);
  const unsigned char edges[] = {0x00, 0x09, 0x0A, 0x0B, 0x1B, 0x1F, 0x20, 0x2F, 0x30,
                                 0x3F, 0x40, 0x5C, 0x7F, 0x80, 0xBF, 0xC0, 0xE0, 0xFF};
  for (int trial = 0; trial < 2000; ++trial) {
    unsigned char block[64];
    for (auto &b : block)
      b = trial % 2 == 0 ? edges[random() % sizeof edges]
                         : static_cast<unsigned char>(random());
    block_masks expected = portable_kernels.classify_block(block);
    for (vector_path path : all_vector_paths) {
      const kernel_table *k = kernels_by(path);
      if (k == nullptr)
        continue;
      block_masks got = k->classify_block(block);
      ASSERT_EQ(got.ends, expected.ends) << path_name(path);
      ASSERT_EQ(got.line_feeds, expected.line_feeds) << path_name(path);
      ASSERT_EQ(got.others, expected.others) << path_name(path);
    }
  }
  // The portable classes are the format's own.
  unsigned char all[256];
  for (int b = 0; b < 256; ++b)
    all[b] = static_cast<unsigned char>(b);
  for (int at = 0; at < 256; at += 64) {
    block_masks m = portable_kernels.classify_block(all + at);
    for (int i = 0; i < 64; ++i) {
      int b = at + i;
      EXPECT_EQ((m.ends >> i) & 1, bitgraph::is_last_char(b)) << b;
      EXPECT_EQ((m.line_feeds >> i) & 1, b == bitgraph::line_feed) << b;
      EXPECT_EQ((m.others >> i) & 1,
                !bitgraph::is_data_char(b) && b != bitgraph::line_feed)
          << b;
    }
  }
}

} // namespace

namespace {

// Blocks of words as a stream has them (one to three characters, line feeds
// between some), each block starting at a word's first character, with some
// words out of range: digits past 0x7FFF for a positive last character, and
// the magnitudes 0 and past 0x8000 for a negative one. Every path with a
// block decoder of its own gives the portable words for every set of ends
// it is given (all of the block's, or only the first ones), and the same
// verdict on the range. The others have a stub that leaves every block to
// the portable kernel: the test says which, and checks that they do.
TEST(Kernels, BlockWordsEqualThePortable) {
  std::mt19937 random(12);
  std::vector<int> decoded(std::size(all_vector_paths)); // blocks, by path
  std::vector<int> left(std::size(all_vector_paths));
  const std::string odd_words[] = {"\x60\x40\x30", "\x7F\x7F\x3F", " ",
                                   "\x60\x40\x21", "\x60\x40 ",    "\x40\x40 "};
  for (int trial = 0; trial < 3000; ++trial) {
    std::string text(2, '\x3F'); // the bytes before the block: a word's end
    while (text.size() < 2 + 64 + 3) {
      if (random() % 40 == 0) {
        text += odd_words[random() % 6];
      } else {
        unsigned w = random() & (0xFFFFu >> (random() % 17));
        std::uint32_t c = bitgraph::word_characters(w);
        for (unsigned i = 0; i < c >> 24; ++i)
          text += static_cast<char>(c >> (8 * i));
      }
      if (random() % 8 == 0)
        text += '\n';
    }
    auto p = reinterpret_cast<const unsigned char *>(text.data()) + 2;
    block_masks m = portable_kernels.classify_block(p);
    std::uint64_t digits = ~(m.ends | m.line_feeds | m.others);
    std::uint64_t ends = m.ends & ~(std::uint64_t{1} << 63); // none in the last byte
    for (int keep = static_cast<int>(random() % 70); std::popcount(ends) > keep;)
      ends &= ~(std::uint64_t{1} << (63 - std::countl_zero(ends)));
    std::vector<std::uint16_t> expected(64);
    std::uint32_t expected_range = 0;
    std::size_t count =
        portable_kernels.block_words(p, ends, digits, expected.data(), &expected_range);
    ASSERT_EQ(count, static_cast<std::size_t>(std::popcount(ends)));
    expected.resize(count);
    for (vector_path path : all_vector_paths) {
      const kernel_table *k = kernels_by(path);
      if (k == nullptr || path == vector_path::portable)
        continue;
      std::vector<std::uint16_t> words(count + 1, 0xEEEE);
      std::uint32_t range = 0;
      std::size_t got = k->block_words(p, ends, digits, words.data(), &range);
      EXPECT_EQ(words.back(), 0xEEEE) << path_name(path) << " stored past the words";
      ASSERT_TRUE(got == count || got == 0) << path_name(path); // all or none
      if (count == 0)
        continue;
      if (got == 0) {
        ++left[static_cast<std::size_t>(path)];
        continue;
      }
      ++decoded[static_cast<std::size_t>(path)];
      words.pop_back();
      ASSERT_EQ(words, expected) << path_name(path);
      ASSERT_EQ(range <= 0x7FFF, expected_range <= 0x7FFF) << path_name(path);
    }
  }
  std::string own, stubs;
  for (vector_path path : all_vector_paths) {
    const std::size_t i = static_cast<std::size_t>(path);
    if (decoded[i] + left[i] == 0)
      continue;
    EXPECT_TRUE(decoded[i] == 0 || left[i] == 0)
        << path_name(path) << " decoded " << decoded[i] << " blocks and left " << left[i];
    (left[i] == 0 ? own : stubs) += std::string(" ") + path_name(path);
  }
  std::printf("block decoders of their own:%s; stubs left to the portable kernel:%s\n",
              own.empty() ? " none" : own.c_str(),
              stubs.empty() ? " none" : stubs.c_str());
}

// The portable words are the format's: every word, with its characters at
// every place in a block (bytes before it masked off as not digits).
TEST(Kernels, PortableBlockWordsAreTheFormatsWords) {
  for (unsigned w = 0; w < 65536; w += 1 + (w % 7)) {
    std::uint32_t c = bitgraph::word_characters(w);
    unsigned length = c >> 24;
    for (unsigned at = 0; at + length <= 64; at += 13) {
      unsigned char block[2 + 64 + 2] = {};
      std::memset(block, 0x7F, sizeof block); // digits around the word
      for (unsigned i = 0; i < length; ++i)
        block[2 + at + i] = static_cast<unsigned char>(c >> (8 * i));
      std::uint64_t digits = 0;
      for (unsigned i = 0; i + 1 < length; ++i)
        digits |= std::uint64_t{1} << (at + i);
      std::uint64_t end = std::uint64_t{1} << (at + length - 1);
      std::uint16_t word = 0;
      std::uint32_t range = 0;
      ASSERT_EQ(portable_kernels.block_words(block + 2, end, digits, &word, &range), 1u);
      ASSERT_EQ(word, w) << "at " << at;
      ASSERT_LE(range, 0x7FFFu);
    }
  }
}

} // namespace

namespace {

// decode_words on every path, over streams made from known words, some with
// a fault (an other byte, a line feed where none may stand, a word out of
// range, three digits): each path's kernel gives a prefix of the words, ends
// right after a word, never consumes a fault, and on a stream without one
// makes progress. The two bytes before the data, which a path may read,
// are no part of its words, whatever they are; a line feed first is a
// fault unless decoding starts after a word.
TEST(Kernels, DecodedWordsArePrefixesOfTheStream) {
  std::mt19937 random(13);
  const std::string faults[] = {
      "\x1B", "\n\n", "\x60\x40\x30", "\x40\x40\x40\x30", "\x40\n\x30", "\x80", " "};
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
        text += faults[random() % 7];
        continue;
      }
      unsigned w = random() & (0xFFFFu >> (random() % 17));
      std::uint32_t c = bitgraph::word_characters(w);
      for (unsigned i = 0; i < c >> 24; ++i)
        text += static_cast<char>(c >> (8 * i));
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
    for (vector_path path : all_vector_paths) {
      const kernel_table *k = kernels_by(path);
      if (k == nullptr)
        continue;
      std::vector<std::uint16_t> words(n + 1, 0xEEEE);
      decode_progress progress;
      std::size_t got = decode_words(*k, p, size, after_word, words.data(), n, &progress);
      ASSERT_LE(got, n) << path_name(path);
      EXPECT_EQ(words[n], 0xEEEE) << path_name(path) << " stored past n words";
      ASSERT_EQ(progress.words, got) << path_name(path);
      if (got == 0) {
        EXPECT_TRUE(fault_at != std::string::npos && fault_at < 64) << path_name(path);
        continue;
      }
      ASSERT_LE(got, expected.size()) << path_name(path);
      ASSERT_TRUE(std::equal(words.begin(), words.begin() + static_cast<long>(got),
                             expected.begin()))
          << path_name(path);
      ASSERT_EQ(progress.bytes, ends[got - 1]) << path_name(path);
      ASSERT_LE(progress.bytes, fault_at) << path_name(path);
      std::size_t start = got > 1 ? ends[got - 2] : 0;
      bool feed_first = std::count(feeds.begin(), feeds.end(), start) > 0;
      ASSERT_EQ(static_cast<std::size_t>(progress.last_length),
                progress.bytes - start - (feed_first ? 1 : 0))
          << path_name(path);
    }
  }
}

} // namespace
