// Whole runs of the built converter whose output fills its buffer many
// times, against the reference: rows of one partial word (a word stored
// without a room check crashes the program), and noise of the sizes where
// reserving too little room before a chunk of characters loses the end of
// the output. Whether a given image shows that fault depends on where its
// chunks end, so the conversion in process (test_output_buffer.cc), whose
// buffer is followed by an unreadable page and which puts a chunk's end at
// every offset of a fill, is what guards it; here the built program, whose
// buffer has no guard, must agree.
#include "reference.h"
#include "run_program.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

TEST(ProgramOutput, LargeOutputsMatchTheReference) {
  std::mt19937 random(41);
  const struct {
    int cols, rows;
  } sizes[] = {{8, 100000}, {15, 60000}, {4957, 242}, {384, 3125}};
  for (auto size : sizes) {
    test_image image = random_image(random, size.cols, size.rows);
    program_run run = run_program(PBM2BITGRAPH_PATH, {}, raw_pbm(image));
    const std::string what =
        std::to_string(size.cols) + " x " + std::to_string(size.rows);
    EXPECT_EQ(run.status, 0) << what;
    EXPECT_EQ(run.err, "") << what;
    EXPECT_TRUE(run.out == reference_stream(image, {})) << what;
  }
}

} // namespace
