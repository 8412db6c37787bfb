// The test programs' main. Besides GoogleTest's own options it takes
// --path=NAME (portable, sse2, avx2 or avx512): every conversion, kernel and
// decoder in the process then runs on that vector path instead of the
// widest, and where the processor lacks it, every test is skipped and says
// why. Before any test, the page after the output buffer is made unreadable.
#include "guarded_buffer.h"
#include "kernels/kernels.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

// The output and input layers report fatal errors under this name.
extern const char program_name[] = "pbm2bitgraph";

namespace {

constexpr struct {
  vector_path path;
  const char *name;
} path_names[] = {{vector_path::portable, "portable"},
                  {vector_path::sse2, "sse2"},
                  {vector_path::avx2, "avx2"},
                  {vector_path::avx512, "avx512"}};

struct missing_path : testing::Environment {
  std::string name;
  explicit missing_path(const char *path_name) : name(path_name) {}
  void SetUp() override { GTEST_SKIP() << "this processor has no " << name << " path"; }
};

// Takes --path=NAME out of the arguments and runs the process on that path.
// Returns false for a name that is no path.
bool choose_path(int &argc, char **argv) {
  const char *option = "--path=";
  const std::size_t option_length = std::strlen(option);
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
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
      if (const kernel_table *k = kernels_by(path.path))
        chosen_kernels.store(k);
      else
        testing::AddGlobalTestEnvironment(new missing_path(path.name));
    }
    if (!known) {
      std::fprintf(stderr, "%s: no path %s (portable, sse2, avx2 or avx512)\n", argv[0],
                   name);
      return false;
    }
  }
  argc = kept;
  argv[argc] = nullptr;
  return true;
}

} // namespace

int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  if (!choose_path(argc, argv))
    return 2;
  guard_out_buffer();
  return RUN_ALL_TESTS();
}
