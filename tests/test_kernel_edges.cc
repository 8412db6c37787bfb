// Every kernel of every path this build and processor have, on data that
// lies right against an unreadable page, after it and before it: each
// kernel may touch what its contract in kernels.h allows (p[-2] and p[-1]
// for the decoder's kernels, encode_slack bytes past the characters) and
// not a byte more, so a stray read or store faults at once, on any path,
// with or without a sanitizer. Sizes 0 to 300 cover every kernel's blocks
// and tails at every length.
#include "available_paths.h"
#include "format/bitgraph.h"
#include "guarded_buffer.h"
#include "kernels/kernels.h"

#include <gtest/gtest.h>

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

// The characters of words, as the format has them.
std::string characters_of(const std::uint16_t *words, std::size_t n) {
  std::string chars;
  for (std::size_t i = 0; i < n; ++i) {
    std::uint32_t c = bitgraph::word_characters(words[i]);
    for (unsigned j = 0; j < c >> 24; ++j)
      chars += static_cast<char>(c >> (8 * j));
  }
  return chars;
}

TEST(KernelEdges, PackAndUnpackTouchOnlyTheirBytes) {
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

TEST(KernelEdges, UnpackDigitsTouchesOnlyItsBytes) {
  std::mt19937 random(22);
  for (const kernel_table *k : available_paths()) {
    for (std::size_t n = 0; n <= largest; ++n) {
      std::string chars(n, '0');
      for (auto &c : chars)
        c = random() % 5 == 0 ? " \t\n\r"[random() % 4]
                              : static_cast<char>('0' + random() % 2);
      for (guard_side side : both_sides) {
        guarded_buffer from = guarded_copy(chars.data(), n, side);
        guarded_buffer to = guarded_alloc(n, side);
        std::size_t pixels = 0;
        std::size_t done = k->unpack_digits(from.data, n, to.data, &pixels);
        ASSERT_EQ(done, n) << k->name;
        // Into room for exactly the bytes consumed.
        guarded_buffer exact = guarded_alloc(done, side);
        std::size_t exact_pixels = 0;
        ASSERT_EQ(k->unpack_digits(from.data, n, exact.data, &exact_pixels), done)
            << k->name;
        guarded_free(exact);
        // In place, last: it overwrites the characters.
        std::size_t same_pixels = 0;
        ASSERT_EQ(k->unpack_digits(from.data, n, from.data, &same_pixels), done)
            << k->name;
        ASSERT_EQ(same_pixels, pixels) << k->name;
        guarded_free(from);
        guarded_free(to);
      }
    }
  }
}

// The characters' buffer is exactly as long as the characters and the
// slack.
TEST(KernelEdges, EncodedWordsStayWithinTheSlack) {
  std::mt19937 random(23);
  for (const kernel_table *k : available_paths()) {
    for (std::size_t n = 0; n <= largest; ++n) {
      std::vector<std::uint16_t> words(n);
      for (auto &w : words)
        w = static_cast<std::uint16_t>(random() & (0xFFFFu >> (random() % 17)));
      const std::string expected = characters_of(words.data(), n);
      for (guard_side side : both_sides) {
        guarded_buffer in = guarded_copy(words.data(), 2 * n, side);
        guarded_buffer chars = guarded_alloc(expected.size() + encode_slack, side);
        std::size_t length = k->encode_words(
            reinterpret_cast<const std::uint16_t *>(in.data), n, chars.data);
        ASSERT_EQ(std::string(reinterpret_cast<char *>(chars.data), length), expected)
            << k->name << " n " << n;
        guarded_free(in);
        guarded_free(chars);
      }
    }
  }
}

// A stream of words and some line feeds, with the two bytes before the data
// that the decoder's kernels may read.
std::string stream_with_two_before(std::mt19937 &random, std::size_t size) {
  std::string text = "\x3F\x3F";
  while (text.size() < 2 + size) {
    std::uint32_t c = bitgraph::word_characters(random() & (0xFFFFu >> (random() % 17)));
    for (unsigned j = 0; j < c >> 24; ++j)
      text += static_cast<char>(c >> (8 * j));
    if (random() % 10 == 0)
      text += '\n';
  }
  text.resize(2 + size);
  return text;
}

// decode_some_words over streams of every size up to 300 bytes, into room for
// exactly the words asked for.
TEST(KernelEdges, DecodeWordsTouchesOnlyItsBytesAndTheTwoBefore) {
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
