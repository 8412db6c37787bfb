// Run-time choice of wider vector code. The release build targets every
// x86-64, so AVX2 paths are compiled separately and taken only when the
// processor has them.
#ifndef CPU_H
#define CPU_H

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define HAVE_AVX2_PATH 1
#define AVX2_FUNCTION __attribute__((target("avx2")))
inline bool cpu_has_avx2() {
  return __builtin_cpu_supports("avx2");
}
#else
#define HAVE_AVX2_PATH 0
inline bool cpu_has_avx2() {
  return false;
}
#endif

// The code paths of the vectorized loops, for tests and benchmarks that
// compare them.
enum class vector_path { portable, sse2, avx2 };

#endif
