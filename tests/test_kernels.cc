// Every kernel of every path this build and processor have, against
// expectations worked out here or by the reference (reference.h), not by
// the kernels' own code. Where a kernel's bytes matter, they lie right
// against an unreadable page, after them and before them: each kernel may
// touch what its contract in kernels.h allows (p[-2] and p[-1] for the
// decoders, encode_slack bytes past the characters) and not a byte more,
// so a stray read or store faults at once, with or without a sanitizer.
// Sizes 0 to 300 cover every kernel's blocks and tails at every length.
#include "available_paths.h"
#include "guarded_buffer.h"
#include "kernels/kernels.h"
#include "reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::size_t largest = 300;
constexpr guard_side both_sides[] = {guard_side::after, guard_side::before};

// A guarded copy of bytes.
guarded_buffer guarded_copy(const void *bytes, std::size_t size, guard_side side) {
  guarded_buffer buffer = guarded_alloc(size, side);
  if (size > 0)
    std::memcpy(buffer.data, bytes, size);
  return buffer;
}

// The characters of words, by the reference.
std::string characters_of(const std::uint16_t *words, std::size_t n) {
  std::string chars;
  for (std::size_t i = 0; i < n; ++i)
    chars += reference_word(words[i]);
  return chars;
}

TEST(Kernels, PackAndUnpackTouchOnlyTheirBytes) {
  std::mt19937 random(21);
  for (const kernel_table *k : available_paths()) {
    for (std::size_t n = 0; n <= largest; ++n) {
      std::vector<unsigned char> packed(n);
      for (auto &b : packed)
        b = static_cast<unsigned char>(random());
      for (guard_side side : both_sides) {
        guarded_buffer from = guarded_copy(packed.data(), n, side);
        guarded_buffer pixels = guarded_alloc(8 * n, side);
        k->unpack_bits(from.data, n, pixels.data);
        for (std::size_t i = 0; i < 8 * n; ++i)
          ASSERT_EQ(pixels.data[i], (packed[i / 8] >> (7 - i % 8)) & 1) << k->name;

        // The pixels as 16 * (n / 2) bytes, packed back into words.
        const std::size_t word_count = n / 2;
        guarded_buffer in = guarded_copy(pixels.data, 16 * word_count, side);
        guarded_buffer words = guarded_alloc(2 * word_count, side);
        auto packed_words = reinterpret_cast<std::uint16_t *>(words.data);
        k->pack_words(in.data, word_count, packed_words);
        for (std::size_t i = 0; i < word_count; ++i)
          ASSERT_EQ(packed_words[i], packed[2 * i] << 8 | packed[2 * i + 1]) << k->name;
        guarded_free(from);
        guarded_free(pixels);
        guarded_free(in);
        guarded_free(words);
      }
    }
  }
}

// Plain pixels with white space in between, as plain rasters are, in every
// spacing, and in some of them another byte: every path drops the white
// space and stops at the first other byte, into room for exactly the bytes
// it consumes as well as in place.
TEST(Kernels, UnpackPlainPixelsDropsWhiteSpaceAndStopsAtTheFirstOtherByte) {
  std::mt19937 random(5);
  for (const kernel_table *k : available_paths()) {
    for (std::size_t n = 0; n <= largest; ++n) {
      for (guard_side side : both_sides) {
        std::string chars(n, '0');
        const int spacing = std::vector<int>{0, 2, 5, 9, 71}[random() % 5];
        for (auto &c : chars)
          c = spacing != 0 && random() % spacing == 0
                  ? " \t\n\v\f\r"[random() % 6]
                  : static_cast<char>('0' + (random() & 1));
        std::size_t other = n == 0 || random() % 3 == 0 ? n : random() % n;
        if (other < n)
          chars[other] = "x#2/\b\x0E\x1F!\xB0"[random() % 9];
        std::string expected;
        for (std::size_t i = 0; i < other; ++i)
          if (chars[i] == '0' || chars[i] == '1')
            expected += static_cast<char>(chars[i] - '0');

        guarded_buffer from = guarded_copy(chars.data(), n, side);
        guarded_buffer to = guarded_alloc(other, side);
        std::size_t pixels = 0;
        ASSERT_EQ(k->unpack_plain_pixels(from.data, n, to.data, &pixels), other)
            << k->name;
        ASSERT_EQ(std::string(reinterpret_cast<char *>(to.data), pixels), expected)
            << k->name;
        // In place, last: it overwrites the characters.
        std::size_t same_pixels = 0;
        ASSERT_EQ(k->unpack_plain_pixels(from.data, n, from.data, &same_pixels), other)
            << k->name;
        ASSERT_EQ(std::string(reinterpret_cast<char *>(from.data), same_pixels), expected)
            << k->name << " in place";
        guarded_free(from);
        guarded_free(to);
      }
    }
  }
}

// Which bytes unpack_plain_pixels takes: the plain pixels and the white space of the PBM
// format.
TEST(Kernels, UnpackPlainPixelsTakesOnlyPlainPixelsAndWhiteSpace) {
  for (int b = 0; b < 256; ++b) {
    const bool pixel = b == '0' || b == '1';
    const bool space =
        b == ' ' || b == '\t' || b == '\n' || b == '\v' || b == '\f' || b == '\r';
    for (std::size_t at : {0u, 31u, 63u, 64u, 100u}) {
      std::vector<unsigned char> chars(128, '1');
      chars[at] = static_cast<unsigned char>(b);
      for (const kernel_table *k : available_paths()) {
        std::vector<unsigned char> to(chars.size(), 0xEE);
        std::size_t pixels = 0;
        std::size_t done =
            k->unpack_plain_pixels(chars.data(), chars.size(), to.data(), &pixels);
        if (pixel || space) {
          ASSERT_EQ(done, chars.size()) << k->name << " byte " << b;
          ASSERT_EQ(pixels, space ? chars.size() - 1 : chars.size()) << k->name;
        } else {
          ASSERT_EQ(done, at) << k->name << " byte " << b;
        }
      }
    }
  }
}

// Every word, in one run; then runs of every length up to 300 words, so that
// every kernel's tail comes at every offset, into room for exactly their
// characters and the slack.
TEST(Kernels, EncodedWordsAreTheReferencesCharactersWithinTheSlack) {
  std::vector<std::uint16_t> every(65536);
  for (unsigned w = 0; w < 65536; ++w)
    every[w] = static_cast<std::uint16_t>(w);
  const std::string all_expected = characters_of(every.data(), every.size());
  std::mt19937 random(23);
  for (const kernel_table *k : available_paths()) {
    std::vector<unsigned char> chars(3 * every.size() + encode_slack);
    std::size_t length = k->encode_words(every.data(), every.size(), chars.data());
    ASSERT_EQ(std::string(chars.begin(), chars.begin() + static_cast<long>(length)),
              all_expected)
        << k->name;
    for (std::size_t n = 0; n <= largest; ++n) {
      std::vector<std::uint16_t> words(n);
      for (auto &w : words) {
        w = static_cast<std::uint16_t>(random() & (0xFFFFu >> (random() % 17)));
        if (random() % 2 == 0)
          w = static_cast<std::uint16_t>(-w);
      }
      const std::string expected = characters_of(words.data(), n);
      for (guard_side side : both_sides) {
        guarded_buffer in = guarded_copy(words.data(), 2 * n, side);
        guarded_buffer out = guarded_alloc(expected.size() + encode_slack, side);
        length = k->encode_words(reinterpret_cast<const std::uint16_t *>(in.data), n,
                                 out.data);
        ASSERT_EQ(std::string(reinterpret_cast<char *>(out.data), length), expected)
            << k->name << " n " << n;
        guarded_free(in);
        guarded_free(out);
      }
    }
  }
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
      text += reference_word(w);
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
// where none may stand, a word out of range, three sextet characters. Each path's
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
      text += reference_word(w);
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

// A stream of words and some line feeds, with the two bytes before the data
// that the decoders may read.
std::string stream_with_two_before(std::mt19937 &random, std::size_t size) {
  std::string text = "\x3F\x3F";
  while (text.size() < 2 + size) {
    text += reference_word(random() & (0xFFFFu >> (random() % 17)));
    if (random() % 10 == 0)
      text += '\n';
  }
  text.resize(2 + size);
  return text;
}

// decode_some_words over streams of every size up to 300 bytes, into room for
// exactly the words asked for.
TEST(Kernels, DecodeWordsTouchesOnlyItsBytesAndTheTwoBefore) {
  std::mt19937 random(25);
  for (const kernel_table *k : available_paths()) {
    for (std::size_t size = 0; size <= largest; ++size) {
      const std::string text = stream_with_two_before(random, size);
      const std::size_t n = random() % 2 == 0 ? size : random() % 40 + 1;
      for (guard_side side : both_sides) {
        guarded_buffer data = guarded_copy(text.data(), text.size(), side);
        guarded_buffer words = guarded_alloc(2 * n, side);
        decode_progress progress;
        std::size_t got = k->decode_some_words(
            data.data + 2, size, false, reinterpret_cast<std::uint16_t *>(words.data), n,
            &progress);
        ASSERT_LE(got, n) << k->name;
        ASSERT_LE(progress.bytes, size) << k->name;
        guarded_free(data);
        guarded_free(words);
      }
    }
  }
}

} // namespace
