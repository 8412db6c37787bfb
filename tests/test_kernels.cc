// Every vector path that this build and processor have, kernel by kernel,
// against the portable one; paths that are missing here are skipped.
#include "bitgraph/format.h"
#include "kernels/kernels.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

std::string path_name(vector_path path) {
  const kernel_table *k = kernels_by(path);
  return k != nullptr ? k->name : "missing path";
}

// The programs take the widest path, or in a test build pinned to a path,
// that one.
TEST(Kernels, PortableIsAlwaysThereAndTheChosenPathIsTheWidest) {
  ASSERT_EQ(kernels_by(vector_path::portable), &portable_kernels);
#if defined(PINNED_PATH)
  const kernel_table *expected = kernels_by(vector_path::PINNED_PATH);
#else
  const kernel_table *expected = nullptr;
  for (vector_path path : all_vector_paths)
    if (const kernel_table *k = kernels_by(path))
      expected = k;
#endif
  EXPECT_EQ(&kernels(), expected);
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

// All paths convert whole blocks of digits, so the whole operation stops in
// the last portable block: within 16 bytes before the first other byte.
TEST(Kernels, DigitRunsStopAtTheBlockOfTheFirstOtherByte) {
  std::mt19937 random(5);
  for (int trial = 0; trial < 300; ++trial) {
    std::string chars(static_cast<std::size_t>(random() % 120), '0');
    for (auto &c : chars)
      c = static_cast<char>('0' + (random() & 1));
    std::size_t other =
        chars.empty() || random() % 3 == 0 ? chars.size() : random() % chars.size();
    if (other < chars.size())
      chars[other] = "x \n#2/"[random() % 6];
    for (vector_path path : all_vector_paths) {
      const kernel_table *k = kernels_by(path);
      if (k == nullptr)
        continue;
      std::vector<unsigned char> to(chars.size() + 1, 0xEE);
      auto from = reinterpret_cast<const unsigned char *>(chars.data());
      std::size_t done = digit_run(*k, from, chars.size(), to.data());
      ASSERT_LE(done, other) << path_name(path);
      ASSERT_LT(other - done, 16u) << path_name(path);
      for (std::size_t i = 0; i < done; ++i)
        ASSERT_EQ(to[i], chars[i] - '0') << path_name(path);
      EXPECT_EQ(to[done], 0xEE) << path_name(path) << " wrote past what it converted";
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
