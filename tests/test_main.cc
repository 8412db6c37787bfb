// The test programs' main. Besides GoogleTest's own options it takes
// --path=NAME (portable or avx2): every conversion, kernel and
// decoder in the process then runs on that vector path instead of the
// widest. Where the processor lacks the path, no test runs, and the program
// says so and exits with status 77, which CTest counts as skipped.
// --list-paths prints the paths that this build and processor have, one a
// line, and runs no test. Before any test, the output buffer is moved
// against an unreadable page.
#include "available_paths.h"
#include "guarded_buffer.h"
#include "kernels/kernels.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

const kernel_table *path_under_test = nullptr;

namespace {

constexpr struct {
  vector_path path;
  const char *name;
} path_names[] = {{vector_path::portable, "portable"}, {vector_path::avx2, "avx2"}};

constexpr int skipped = 77;

// Takes --path=NAME out of the arguments and runs the process on that path.
// Returns 0, skipped for a path the processor lacks, or 2 for a name that is
// no path.
int choose_path(int &argc, char **argv) {
  const char *option = "--path=";
  const std::size_t option_length = std::strlen(option);
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--list-paths") == 0) {
      for (const auto &path : path_names)
        if (kernels_by(path.path) != nullptr)
          std::printf("%s\n", path.name);
      std::exit(0);
    }
    if (std::strncmp(argv[i], option, option_length) != 0) {
      argv[kept++] = argv[i];
      continue;
    }
    const char *name = argv[i] + option_length;
    bool known = false;
    for (const auto &path : path_names) {
      if (std::strcmp(name, path.name) != 0)
        continue;
      known = true;
      const kernel_table *k = kernels_by(path.path);
      if (k == nullptr) {
        std::fprintf(stderr, "%s: this processor has no %s path; every test skipped\n",
                     argv[0], name);
        return skipped;
      }
      chosen_kernels.store(k);
      path_under_test = k;
    }
    if (!known) {
      std::fprintf(stderr, "%s: no path %s (portable or avx2)\n", argv[0], name);
      return 2;
    }
  }
  argc = kept;
  argv[argc] = nullptr;
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  if (int status = choose_path(argc, argv))
    return status;
  guard_out_buffer();
  return RUN_ALL_TESTS();
}
