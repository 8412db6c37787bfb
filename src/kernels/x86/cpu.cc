/*
 * Asks the running processor for groups of instruction sets; one missing member makes the answer
 * false.
 */
#include "kernels/x86/cpu.h"

bool cpu_has_avx2() {
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
}

bool cpu_has_avx512() {
  // Processors with avx512f may still lack avx512vbmi2, so each extension is tested.
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi") &&
         __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("bmi2") &&
         __builtin_cpu_supports("popcnt");
}
