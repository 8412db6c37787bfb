// pbm2bitgraph's whole run in this process, on arbitrary bytes and
// arguments, in the layout of fuzz_input.h.
//
// On accepted input the output must be exactly the per-pixel reference's,
// start with the lead-in (if any) and the graphics header, end with the
// terminator, hold only line feeds and bytes 0x20-0x7F between them, and no
// line longer than the encoder allows; nothing goes to standard error.
// --help and --version are answered instead, with status 0. On
// refused input the run must end with status 1 and one line
// "pbm2bitgraph: ..." on standard error, and output that holds the graphics
// header must end with the terminator.
#include "convert_in_process.h"
#include "format/bitgraph.h"
#include "fuzz_input.h"
#include "fuzz_limits.h"
#include "reference.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void check(bool condition) {
  if (!condition)
    std::abort();
}

// The pixels of an accepted image, read again with the parsing core.
test_image pixels_of(const std::string &image) {
  std::FILE *in = fmemopen(const_cast<char *>(image.data()), image.size(), "rb");
  pbm_header header;
  pbm_failure failure;
  check(pbm_read_header(in, &header, &failure));
  test_image result{header.cols, header.rows, {}};
  std::vector<unsigned char> row(pbm_row_buffer_size(header.cols));
  for (int r = 0; r < header.rows; ++r) {
    check(pbm_read_row(in, row.data(), header.cols, header.format, &failure));
    result.pixels.insert(result.pixels.end(), row.begin(), row.begin() + header.cols);
  }
  std::fclose(in);
  return result;
}

// Whether the image's header asks for more than fuzzing should spend on
// (fuzz_limits.h).
bool too_large(const std::string &image) {
  std::FILE *in = fmemopen(const_cast<char *>(image.data()), image.size(), "rb");
  if (in == nullptr)
    return false;
  pbm_header header;
  pbm_failure failure;
  bool large = pbm_read_header(in, &header, &failure) && fuzz_too_large(header);
  std::fclose(in);
  return large;
}

void check_data(const std::string &out, std::size_t from, std::size_t to) {
  int line = 0;
  for (std::size_t i = from; i < to; ++i) {
    auto byte = static_cast<unsigned char>(out[i]);
    if (byte == bitgraph::line_feed) {
      check(line > bitgraph::wrap_after);
      line = 0;
      continue;
    }
    check(bitgraph::is_data_char(byte));
    check(++line <= bitgraph::longest_line);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size == 0)
    return 0;
  fuzz_convert_input input =
      split_fuzz_convert_input(std::string(reinterpret_cast<const char *>(data), size));
  const std::string &image = input.image;
  const std::vector<std::string> &args = input.args;
  if (too_large(image))
    return 0;

  program_run c = convert_in_process(image, args);
  const std::string terminator = "\33\\\n";
  auto ends_with_terminator = [&] {
    return c.out.size() >= terminator.size() &&
           c.out.compare(c.out.size() - terminator.size(), terminator.size(),
                         terminator) == 0;
  };
  for (const std::string &arg : args) {
    if (arg == "--help" || arg == "--version") {
      // Answered in place of a conversion (the first one counts).
      check(c.status == 0 && c.err.empty());
      check(c.out.rfind(arg == "--help" ? "Usage: pbm2bitgraph" : "pbm2bitgraph ", 0) ==
            0);
      return 0;
    }
  }
  std::size_t header = c.out.find("\33P:");
  if (c.status != 0) {
    check(c.status == 1);
    check(c.err.rfind("pbm2bitgraph: ", 0) == 0 && c.err.find('\n') == c.err.size() - 1);
    // A refusal after the graphics header still closes the graphics string.
    check(header == std::string::npos || ends_with_terminator());
    return 0;
  }
  check(c.err.empty());
  check(c.out == reference_stream(pixels_of(image), args));
  check(header == 0 ||
        (c.out[0] == '\33' && c.out[1] == ':' && c.out[header - 1] == 'm'));
  std::size_t data_start = c.out.find("s\n", header) + 2;
  check(c.out.size() >= data_start + terminator.size());
  check(ends_with_terminator());
  check_data(c.out, data_start, c.out.size() - terminator.size());
  return 0;
}
