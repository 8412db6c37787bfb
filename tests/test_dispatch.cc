// The programs take the widest path that this build and processor have:
// what kernels() returns when no test has chosen a path.
#include "kernels/kernels.h"

#include <gtest/gtest.h>

TEST(Dispatch, TheProgramsTakeTheWidestPath) {
  const kernel_table *chosen_by_test = chosen_kernels.exchange(nullptr);
  const kernel_table *taken = &kernels();
  chosen_kernels.store(chosen_by_test);
  const kernel_table *widest = nullptr;
  for (vector_path path : all_vector_paths)
    if (const kernel_table *k = kernels_by(path))
      widest = k;
  EXPECT_EQ(taken, widest) << "took " << taken->name << ", not " << widest->name;
}
