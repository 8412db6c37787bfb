/*
 * Checks how rows of one-byte pixels become 16-bit words and then output bytes. The first two
 * tests run the same pixels through each kernel table from available_paths() and compare the words
 * with fixed values or a per-pixel loop. The last test calls put_row and reads the result from the
 * shared output buffer, which must be emptied between cases.
 */
#include "available_paths.h"
#include "bitgraph/encode.h"
#include "kernels/kernels.h"
#include "run/streams.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Every path that this build and processor have must give the same words.
std::vector<std::uint16_t> words_by(const kernel_table &k,
                                    const std::vector<unsigned char> &px) {
  // Whole words only: the division drops a remainder, so callers pass a multiple of 16 pixels.
  std::vector<std::uint16_t> words(px.size() / 16);
  k.pack_words(px.data(), words.size(), words.data());
  return words;
}

TEST(RowPack, OnlyAByteOfExactlyOneIsBlack) {
  // In the mixed case the ones stand at pixels 3, 7 and 15, which gives 0x1000 + 0x0100 + 0x0001 =
  // 0x1101.
  const struct {
    std::vector<unsigned char> pixels;
    unsigned word;
  } cases[] = {
      {std::vector<unsigned char>(16, 0), 0x0000},
      {std::vector<unsigned char>(16, 1), 0xFFFF},
      {{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0x8000},
      {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 0x0001},
      {{1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0}, 0xAAAA},
      {{2, 0x80, 0xFF, 1, 3, 0xFE, 0x81, 1, 0, 0, 0, 0, 0, 0, 0x7F, 1}, 0x1101},
      {std::vector<unsigned char>(16, 0xFF), 0x0000},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(pack_pixels(c.pixels.data(), 16), c.word);
    for (const kernel_table *k : available_paths())
      EXPECT_EQ(words_by(*k, c.pixels)[0], c.word) << k->name;
  }
}

TEST(RowPack, EveryPathAgreesWithPerPixelPacking) {
  std::mt19937 random(11);
  const unsigned char values[] = {0, 1, 1, 2, 0x80, 0xFF, 0, 1};
  for (std::size_t n : {1u, 2u, 3u, 7u, 64u, 513u}) {
    std::vector<unsigned char> pixels(16 * n);
    for (int trial = 0; trial < 50; ++trial) {
      for (auto &p : pixels)
        p = values[random() % 8];
      for (const kernel_table *k : available_paths()) {
        auto words = words_by(*k, pixels);
        for (std::size_t i = 0; i < n; ++i) {
          // Pixel 0 lands in bit 15, the highest, and pixel 15 in bit 0.
          unsigned expected = 0;
          for (int bit = 0; bit < 16; ++bit)
            expected |= (pixels[16 * i + static_cast<std::size_t>(bit)] == 1u)
                        << (15 - bit);
          ASSERT_EQ(words[i], expected) << k->name << " word " << i;
        }
      }
    }
  }
}

TEST(RowPack, RowsGiveWholeWordsThenAPartialOne) {
  const struct {
    int cols;
    unsigned char fill;
    std::string bytes;
  } cases[] = {
      {0, 1, ""},
      {-5, 1, ""},
      {1, 1, "\x60\x40\x20"},      // 0x8000
      {16, 0, "\x30"},             // one word, no second
      {17, 1, "\x21\x60\x40\x20"}, // 0xFFFF, 0x8000
      {40, 1, "\x21\x21\x50\x20"}, // 0xFFFF 0xFFFF 0xFF00
      {32, 2, "\x30\x30"},         // 2 is white
  };
  for (const auto &c : cases) {
    // At least one byte, since a negative width cast to size_t would ask for a huge vector.
    std::vector<unsigned char> row(static_cast<std::size_t>(c.cols > 0 ? c.cols : 1),
                                   c.fill);
    // The comparison below reads from the buffer's start, so bytes of an earlier case must go
    // first.
    out_discard();
    EXPECT_EQ(put_row(row.data(), c.cols, 0), static_cast<int>(c.bytes.size()))
        << "cols " << c.cols;
    EXPECT_EQ(std::string(reinterpret_cast<char *>(out_buffer), out_pending()), c.bytes)
        << "cols " << c.cols;
  }
  out_discard();
}

} // namespace
