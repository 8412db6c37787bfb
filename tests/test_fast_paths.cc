// The converter's vectorized and table-driven paths against the plain
// per-pixel reference: every width from 0 to 70 and a few wide ones, random
// heights and content, raw rows whose padding bits are set, plain rows in
// every layout, with and without arguments.
#include "convert_in_process.h"
#include "pbm_read.h"
#include "reference.h"

#include <gtest/gtest.h>

#include <random>

namespace {

TEST(FastPaths, WholeConversionsMatchTheReference) {
  std::mt19937 random(2024);
  const std::vector<std::vector<std::string>> arg_sets = {{}, {"5"}, {"-1", "77"}};
  std::vector<int> widths;
  for (int w = 0; w <= 70; ++w)
    widths.push_back(w);
  for (int w : {127, 128, 129, 255, 256, 257, 1000, 1023, 4099, 8200, 20000})
    widths.push_back(w);
  for (int cols : widths) {
    int rows = static_cast<int>(random() % (cols > 1000 ? 4 : 40));
    int black = std::vector<int>{0, 3, 50, 97, 100}[random() % 5];
    test_image image = random_image(random, cols, rows, black);
    const auto &args = arg_sets[static_cast<std::size_t>(cols) % arg_sets.size()];
    std::string expected = reference_stream(image, args);
    const std::string inputs[] = {raw_pbm(image, true), raw_pbm(image, false),
                                  plain_pbm(image, static_cast<int>(random() % 4))};
    for (const auto &input : inputs) {
      conversion c = convert_in_process(input, args);
      ASSERT_TRUE(c.ok) << "cols " << cols;
      ASSERT_EQ(c.out, expected) << "cols " << cols << " rows " << rows;
    }
  }
}

// Output larger than the stream's buffer goes out in several writes.
TEST(FastPaths, OutputSpanningManyBufferFills) {
  std::mt19937 random(8);
  test_image image = random_image(random, 3000, 400);
  conversion c = convert_in_process(raw_pbm(image, true), {});
  ASSERT_TRUE(c.ok);
  EXPECT_EQ(c.out, reference_stream(image, {}));
}

TEST(FastPaths, UnpackAndDigitRunsAgreeOnEveryPath) {
  std::mt19937 random(4);
  const vector_path paths[] = {vector_path::portable, vector_path::sse2,
                               vector_path::avx2};
  for (std::size_t n : {0u, 1u, 7u, 8u, 9u, 31u, 64u, 100u}) {
    std::vector<unsigned char> packed(n);
    for (auto &b : packed)
      b = static_cast<unsigned char>(random());
    std::vector<unsigned char> expected(8 * n);
    for (std::size_t i = 0; i < 8 * n; ++i)
      expected[i] = (packed[i / 8] >> (7 - i % 8)) & 1;
    for (vector_path path : paths) {
      std::vector<unsigned char> pixels(8 * n, 0xEE);
      if (pbm_unpack_by(path, packed.data(), n, pixels.data())) {
        EXPECT_EQ(pixels, expected) << "path " << static_cast<int>(path) << " n " << n;
      }
    }
  }
  // Digit runs: all paths convert whole blocks and stop at the block that
  // holds the first other byte.
  for (int trial = 0; trial < 200; ++trial) {
    std::string chars(static_cast<std::size_t>(random() % 120), '0');
    for (auto &c : chars)
      c = static_cast<char>('0' + (random() & 1));
    std::size_t other =
        chars.empty() || random() % 3 == 0 ? chars.size() : random() % chars.size();
    if (other < chars.size())
      chars[other] = "x \n#2/"[random() % 6];
    for (vector_path path : paths) {
      std::vector<unsigned char> to(chars.size() + 1, 0xEE);
      auto from = reinterpret_cast<const unsigned char *>(chars.data());
      std::size_t done = pbm_digit_run_by(path, from, chars.size(), to.data());
      EXPECT_LE(done, other);
      EXPECT_LT(other - done, path == vector_path::avx2 ? 32u : 16u);
      for (std::size_t i = 0; i < done; ++i)
        ASSERT_EQ(to[i], chars[i] - '0');
    }
  }
}

} // namespace
