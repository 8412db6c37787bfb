// The PBM parsing core over arbitrary bytes: it must accept or refuse every
// input without a fault, fill rows with only 0 and 1, and describe every
// refusal.
#include "fuzz_limits.h"
#include "pbm/pbm_read.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

extern const char program_name[] = "fuzz_reader";

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size == 0)
    return 0;
  std::FILE *in = fmemopen(const_cast<std::uint8_t *>(data), size, "rb");
  pbm_header header;
  pbm_failure failure;
  bool ok = pbm_read_header(in, &header, &failure);
  if (ok && !fuzz_too_large(header)) {
    std::vector<unsigned char> row(pbm_row_buffer_size(header.cols));
    for (int r = 0; ok && r < header.rows; ++r) {
      ok = pbm_read_row(in, row.data(), header.cols, header.format, &failure);
      for (int c = 0; ok && c < header.cols; ++c)
        if (row[static_cast<std::size_t>(c)] > 1)
          std::abort();
    }
  }
  if (!ok) {
    char text[256];
    pbm_describe(failure, text, sizeof text);
    if (failure.error == pbm_error::none || std::strlen(text) == 0)
      std::abort();
  }
  std::fclose(in);
  return 0;
}
