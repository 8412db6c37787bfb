// Whole runs of the built converter whose output fills its buffer many
// times (conversion_cases.h), against the reference. Whether a given image
// shows a fault of the room asked for depends on where its chunks end, so
// the conversion in process (test_output_buffer.cc), whose buffer is
// followed by an unreadable page and which puts a chunk's end at every
// offset of a fill, is what guards it; here the built program, whose buffer
// has no guard, must agree.
#include "conversion_cases.h"
#include "run_program.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

TEST(ProgramOutput, LargeOutputsMatchTheReference) {
  std::mt19937 random(41);
  for (const large_output &size : large_outputs) {
    test_image image = random_image(random, size.cols, size.rows, size.black_percent);
    program_run run = run_program(PBM2BITGRAPH_PATH, {}, raw_pbm(image, true));
    const std::string what =
        std::to_string(size.cols) + " x " + std::to_string(size.rows);
    EXPECT_EQ(run.status, 0) << what;
    EXPECT_EQ(run.err, "") << what;
    EXPECT_TRUE(run.out == reference_stream(image, {})) << what;
  }
}

} // namespace
