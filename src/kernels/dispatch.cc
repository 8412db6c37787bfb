// The one place that decides which kernels run.
#include "kernels/kernels.h"

const kernel_table *kernels_by(vector_path path) {
  switch (path) {
  case vector_path::portable:
    return &portable_kernels;
#if defined(HAVE_X86_KERNELS)
  case vector_path::avx2:
    return x86_avx2_kernels();
#endif
  default:
    return nullptr;
  }
}

// Not a function-local static: its guard would make every program load the
// C++ runtime library only for that. Two threads racing in kernels() would
// only store the same pointer.
std::atomic<const kernel_table *> chosen_kernels{nullptr};

const kernel_table &kernels() {
  const kernel_table *k = chosen_kernels.load(std::memory_order_relaxed);
  if (k == nullptr) {
    for (vector_path path : all_vector_paths)
      if (const kernel_table *wider = kernels_by(path))
        k = wider;
    chosen_kernels.store(k, std::memory_order_relaxed);
  }
  return *k;
}
