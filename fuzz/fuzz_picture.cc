// img2bitgraph's whole work on a file of any bytes: the loader that its
// first bytes name, with the program's limits (read_picture_bytes), the
// rendering, each dithering, and the writing of the stream and of the PBM
// image.
//
// Input: a byte of flags (the dither method, whether to enlarge, a black
// background), the screen's width and height (a byte each, plus one), then
// the file's bytes.
//
// Checks: a picture that is read fits the screen, every bitmap byte is 0 or
// 1, and the stream written is the one pbm2bitgraph writes from the PBM image
// written; a picture that is refused says why.
#include "byte_streams.h"
#include "convert_in_process.h"
#include "picture/dither.h"
#include "picture/options.h"
#include "picture/output.h"
#include "picture/read.h"
#include "run/streams.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <vips/vips.h>

namespace {

void check(bool condition) {
  if (!condition)
    std::abort();
}

// What write sends to the output stream.
template <typename Write> std::string captured(Write write) {
  std::FILE *out = open_scratch();
  out_discard();
  out_redirect(file_descriptor(out));
  write();
  out_drain();
  std::string bytes = read_back(out);
  out_redirect(1);
  std::fclose(out);
  return bytes;
}

void dither_and_write(const grey_picture &grey, const picture_options &options) {
  std::vector<unsigned char> bitmap(grey.light.size(), 2);
  dither(options.method, grey.light.data(), grey.width, grey.height, bitmap.data());
  for (unsigned char pixel : bitmap)
    check(pixel <= 1);
  bitmap_picture picture = {grey.width, grey.height, bitmap.data()};
  std::string stream = captured([&] { write_stream(picture, options); });
  std::string pbm = captured([&] { write_pbm(picture); });
  program_run through = convert_in_process(pbm, {std::to_string(options.header_code),
                                                 std::to_string(options.lead_in[0]),
                                                 std::to_string(options.lead_in[1])});
  check(through.status == 0);
  check(through.out == stream);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***argv) {
  std::string problem;
  if (!start_picture_reading((*argv)[0], &problem))
    std::abort();
  vips_concurrency_set(1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size < 3)
    return 0;
  unsigned flags = data[0];
  picture_options options;
  options.box = {data[1] + 1, data[2] + 1};
  options.method = static_cast<dither_method>(flags & 3);
  options.enlarge = flags & 4;
  options.black_background = flags & 8;
  options.has_lead_in = true;
  options.header_code = static_cast<int>(flags) - 100;
  options.lead_in[0] = data[1] - 128;
  options.lead_in[1] = -data[2];
  grey_picture grey;
  std::string problem;
  if (!read_picture_bytes(data + 3, size - 3, options, &grey, &problem)) {
    check(!problem.empty());
    return 0;
  }
  check(grey.width >= 1 && grey.height >= 1 && grey.width <= options.box.width &&
        grey.height <= options.box.height);
  check(grey.light.size() == static_cast<std::size_t>(grey.width) * grey.height);
  dither_and_write(grey, options);
  return 0;
}
