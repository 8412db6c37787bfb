// The converter's vectorized and table-driven paths against the plain
// per-pixel reference: every width from 0 to 70 and a few wide ones, random
// heights and content, raw rows whose padding bits are set, plain rows in
// every layout, with and without arguments.
#include "convert_in_process.h"
#include "reference.h"
#include "run/streams.h"

#include <gtest/gtest.h>

#include <algorithm>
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
      program_run c = convert_in_process(input, args);
      ASSERT_EQ(c.status, 0) << "cols " << cols;
      ASSERT_EQ(c.out, expected) << "cols " << cols << " rows " << rows;
    }
  }
}

// Output several times larger than the stream's buffer goes out in several
// writes; each drain lands in the middle of a row and of a line, where the
// encoder must keep its column.
TEST(FastPaths, OutputSpanningManyBufferFills) {
  std::mt19937 random(8);
  test_image image = random_image(random, 16000, 300);
  program_run c = convert_in_process(raw_pbm(image, true), {});
  ASSERT_EQ(c.status, 0);
  ASSERT_GT(c.out.size(), 3 * out_capacity);
  std::string expected = reference_stream(image, {});
  auto differ =
      std::mismatch(c.out.begin(), c.out.end(), expected.begin(), expected.end());
  EXPECT_TRUE(c.out == expected)
      << "first difference at byte " << differ.first - c.out.begin() << " of "
      << expected.size();
}

} // namespace
