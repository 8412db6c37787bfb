// The programs take the widest path that this build and processor have:
// what kernels() returns when no test has chosen a path, against the path
// that the processor's feature flags call for, read here from the
// processor itself (cpuid, and xgetbv for the registers the system saves),
// not through the kernels' own feature checks, so that a wrong check fails.
#include "kernels/kernels.h"

#include <gtest/gtest.h>

#if defined(HAVE_X86_KERNELS)
#include <cpuid.h>
#endif

#include <string>

namespace {

std::string expected_path() {
#if defined(HAVE_X86_KERNELS)
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
    return "portable";
  const bool popcnt = (ecx >> 23) & 1;
  const bool osxsave = (ecx >> 27) & 1; // xgetbv may be used
  const bool avx2 = __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) && ((ebx >> 5) & 1);
  unsigned xcr0 = 0;
  if (osxsave) {
    unsigned high = 0;
    __asm__("xgetbv" : "=a"(xcr0), "=d"(high) : "c"(0));
  }
  // The system saves the SSE and AVX registers (XCR0 bits 1 and 2).
  if (avx2 && popcnt && (xcr0 & 6) == 6)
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
