// The converter's vectorized and table-driven paths against the plain
// per-pixel reference: every width from 0 to 70 and a few wide ones, and
// smaller images of random size, with random heights, content and
// arguments; raw rows whose padding bits are set, plain rows in every layout
// (conversion_cases.h; the built program gets the same, test_program.cc).
#include "conversion_cases.h"
#include "convert_in_process.h"

#include <gtest/gtest.h>

namespace {

TEST(FastPaths, WholeConversionsMatchTheReference) {
  for (const conversion_case &c : random_conversions()) {
    const std::string expected = reference_stream(c.image, c.args);
    for (const auto &input : c.inputs) {
      program_run run = convert_in_process(input, c.args);
      ASSERT_EQ(run.status, 0) << "cols " << c.image.cols;
      ASSERT_EQ(run.out, expected) << "cols " << c.image.cols << " rows " << c.image.rows;
    }
  }
}

} // namespace
