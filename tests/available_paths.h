// What the kernel tests run each case on: the path the test program was
// started on (--path, see test_main.cc), or without one every path this
// build and processor have, the portable one first.
#ifndef TESTS_AVAILABLE_PATHS_H
#define TESTS_AVAILABLE_PATHS_H

#include "kernels/kernels.h"

#include <vector>

// The table of --path, or null.
extern const kernel_table *path_under_test;

inline std::vector<const kernel_table *> available_paths() {
  if (path_under_test != nullptr)
    return {path_under_test};
  std::vector<const kernel_table *> paths;
  for (vector_path path : all_vector_paths)
    if (const kernel_table *k = kernels_by(path))
      paths.push_back(k);
  return paths;
}

#endif
