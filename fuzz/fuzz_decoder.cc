// The stream decoder over arbitrary bytes, in all three output modes. Every
// input is decoded or refused with an error, never a fault; each accepted
// stream (an input may hold several) gives a raw image of exactly the
// header's size, and that image, encoded again and decoded again, comes back
// unchanged.
#include "convert_in_process.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern const char program_name[] = "fuzz_decoder";

namespace {

void check(bool condition) {
  if (!condition)
    std::abort();
}

// Bytes of a raw image of cols x rows, or -1 when the text is not its header.
long long raw_size(const std::string &pbm, int cols, int rows) {
  std::string header = "P4\n" + std::to_string(cols) + " " + std::to_string(rows) + "\n";
  if (pbm.compare(0, header.size(), header) != 0)
    return -1;
  return static_cast<long long>(header.size()) +
         static_cast<long long>(rows) * ((static_cast<long long>(cols) + 7) / 8);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  std::string stream(reinterpret_cast<const char *>(data), size);
  decoding raw = decode_in_process(stream, decode_mode::raw);
  decoding plain = decode_in_process(stream, decode_mode::plain);
  decoding info = decode_in_process(stream, decode_mode::info);
  check(raw.ok == plain.ok && raw.ok == info.ok);
  if (!raw.ok) {
    check(raw.failure.error != bg_error::none);
    check(raw.failure.error == plain.failure.error &&
          raw.failure.error == info.failure.error);
    return 0;
  }
  // One info line per stream, each naming a size; the raw output is one image
  // of exactly that many bytes per line, one after the other.
  std::size_t image_at = 0;
  int images = 0;
  for (std::size_t line = 0; line < info.out.size(); ++images) {
    std::size_t end = info.out.find('\n', line);
    check(end != std::string::npos);
    int cols = 0, rows = 0;
    std::size_t at = info.out.find(" width=", line);
    check(at < end);
    check(std::sscanf(info.out.c_str() + at, " width=%d height=%d", &cols, &rows) == 2);
    std::string rest = raw.out.substr(image_at);
    long long size = raw_size(rest, cols, rows);
    check(size >= 0 && size <= static_cast<long long>(rest.size()));
    std::string image = rest.substr(0, static_cast<std::size_t>(size));

    // Decoded, encoded again and decoded again: the same image (only for
    // images of modest size; a zero-width image of any height costs nothing).
    if (static_cast<long long>(cols) * rows <= (1 << 20)) {
      conversion again = convert_in_process(image, {});
      check(again.ok);
      check(decode_in_process(again.out, decode_mode::raw).out == image);
      if (info.out.size() == end + 1 && images == 0) // the only stream
        check(convert_in_process(plain.out, {}).out == again.out);
    }
    image_at += image.size();
    line = end + 1;
  }
  check(images > 0 && image_at == raw.out.size());
  return 0;
}
