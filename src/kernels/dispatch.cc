// The one place that decides which kernels run.
#include "kernels/kernels.h"

#if defined(HAVE_X86_KERNELS)
#include "kernels/x86/x86_kernels.h"
#endif

// A test build may pin every program to one path (see the CMake option
// PBM2BITGRAPH_FORCE_PATH); a release build always takes the widest.
#if defined(PBM2BITGRAPH_FORCE_PATH)
#include <cstdio>
#include <cstdlib>
#define FORCED_PATH_TEXT(path) #path
#define FORCED_PATH_NAME(path) FORCED_PATH_TEXT(path)
#endif

const kernel_table *kernels_by(vector_path path) {
  switch (path) {
  case vector_path::portable:
    return &portable_kernels;
#if defined(HAVE_X86_KERNELS)
  case vector_path::sse2:
    return x86_sse2_kernels();
  case vector_path::avx2:
    return x86_avx2_kernels();
#else
  case vector_path::sse2:
  case vector_path::avx2:
    return nullptr;
#endif
  }
  return nullptr;
}

static const kernel_table *choose_kernels() {
#if defined(PBM2BITGRAPH_FORCE_PATH)
  const kernel_table *forced = kernels_by(vector_path::PBM2BITGRAPH_FORCE_PATH);
  if (forced == nullptr) {
    std::fprintf(stderr, "this test build needs the %s path, which is missing here\n",
                 FORCED_PATH_NAME(PBM2BITGRAPH_FORCE_PATH));
    std::abort();
  }
  return forced;
#else
  const kernel_table *widest = &portable_kernels;
  for (vector_path path : all_vector_paths)
    if (const kernel_table *k = kernels_by(path))
      widest = k;
  return widest;
#endif
}

const kernel_table &kernels() {
  static const kernel_table *chosen = choose_kernels();
  return *chosen;
}
