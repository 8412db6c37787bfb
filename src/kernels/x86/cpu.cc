#include "kernels/x86/cpu.h"

bool cpu_has_avx2() {
  return __builtin_cpu_supports("avx2");
}
