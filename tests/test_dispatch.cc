// The programs take the widest path that this build and processor have:
// what kernels() returns when no test has chosen a path, against the path
// that the processor's features call for, as the kernels' comments list
// them (src/kernels/x86/).
#include "kernels/kernels.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string expected_path() {
#if defined(HAVE_X86_KERNELS)
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt"))
    return "avx2";
#endif
  return "portable";
}

TEST(Dispatch, TheProgramsTakeTheWidestPath) {
  const kernel_table *chosen_by_test = chosen_kernels.exchange(nullptr);
  const kernel_table *taken = &kernels();
  chosen_kernels.store(chosen_by_test);
  EXPECT_EQ(taken->name, expected_path());
}

} // namespace
