#include <gtest/gtest.h>

// The output and input layers report fatal errors under this name.
extern const char program_name[] = "pbm2bitgraph";

int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
