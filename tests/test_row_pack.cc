/*
 * Checks the packing of pixel bytes into 16-bit words: against fixed words, by random agreement of
 * pack_word with pack_pixels, and as the bytes put_row leaves for whole rows. The row test reads
 * output state shared between calls, so it clears that state before each row.
 */
#include "row_pack.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

TEST(RowPack, OnlyAByteOfExactlyOneIsBlack) {
  // The first pixel is the highest bit: in the mixed case the ones at indexes 3, 7 and 15 give
  // 0x1000 + 0x0100 + 0x0001 = 0x1101.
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
    EXPECT_EQ(pack_word(c.pixels.data()), c.word);
    EXPECT_EQ(pack_pixels(c.pixels.data(), 16), c.word);
  }
}

TEST(RowPack, FastWordAgreesWithPerPixelPacking) {
  std::mt19937 random(11);
  // Repeats weight the draw: five in eight are 0 or 1, the rest bytes that must count as white.
  const unsigned char values[] = {0, 1, 1, 2, 0x80, 0xFF, 0, 1};
  unsigned char pixels[16];
  for (int trial = 0; trial < 20000; ++trial) {
    for (auto &p : pixels)
      p = values[random() % 8];
    ASSERT_EQ(pack_word(pixels), pack_pixels(pixels, 16));
  }
}

TEST(RowPack, RowsGiveWholeWordsThenAPartialOne) {
  const struct {
    int cols;
    unsigned char fill;
    std::string bytes;
  } cases[] = {
      {0, 1, ""},
      {1, 1, "\x60\x40\x20"},             // 0x8000
      {16, 0, "\x30"},                    // one word, no second
      {17, 1, "\x21\x60\x40\x20"},        // 0xFFFF, 0x8000
      {40, 1, "\x21\x21\x50\x20"},        // 0xFFFF 0xFFFF 0xFF00
      {32, 2, "\x30\x30"},                // 2 is white
  };
  for (const auto &c : cases) {
    std::vector<unsigned char> row(static_cast<std::size_t>(c.cols), c.fill);
    out_discard();
    // Reset with the buffer, so that no case depends on the one before.
    column_count = 0;
    put_row(row.data(), c.cols);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(out_buffer), out_pending()), c.bytes)
        << "cols " << c.cols;
  }
  // Leaves none of the last case's bytes pending for whatever runs next.
  out_discard();
}

} // namespace
