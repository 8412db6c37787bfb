// The kernel tables of every path this build and processor have, the
// portable one first: what the kernel tests run each case on.
#ifndef TESTS_AVAILABLE_PATHS_H
#define TESTS_AVAILABLE_PATHS_H

#include "kernels/kernels.h"

#include <vector>

inline std::vector<const kernel_table *> available_paths() {
  std::vector<const kernel_table *> paths;
  for (vector_path path : all_vector_paths)
    if (const kernel_table *k = kernels_by(path))
      paths.push_back(k);
  return paths;
}

#endif
