// img2bitgraph's own work after decoding, on a picture of any size and any
// greys: the fitting (fit_within, decoder_shrink), the rendering
// (render_grey: upright, grey, transparency, resampling), each
// dithering, and the writing of the stream and of the PBM image.
//
// Input: a byte of flags (the dither method, whether to enlarge, a black
// background, grey with alpha, floats, the orientation tag), then the
// picture's width and height and the screen's width and height (a byte
// each, plus one), then the samples: bytes, or with the float flag 4-byte
// floats of any value (NaN and infinities too), which go to the dithering
// as they are.
//
// Checks: the fitted size lies within the screen (or is the picture's own),
// the rendered picture has it, every bitmap byte is 0 or 1, and the stream
// written is the one pbm2bitgraph writes from the PBM image written.
#include "byte_streams.h"
#include "convert_in_process.h"
#include "picture/dither.h"
#include "picture/fit.h"
#include "picture/options.h"
#include "picture/output.h"
#include "picture/render.h"
#include "run/streams.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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
  if (VIPS_INIT((*argv)[0]) != 0)
    std::abort();
  vips_cache_set_max(0);
  vips_concurrency_set(1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size < 5)
    return 0;
  unsigned flags = data[0];
  picture_size size_of = {data[1] + 1, data[2] + 1};
  picture_options options;
  options.box = {data[3] + 1, data[4] + 1};
  options.method = static_cast<dither_method>(flags & 3);
  options.enlarge = flags & 4;
  options.black_background = flags & 8;
  bool alpha = flags & 16;
  bool floats = flags & 32;
  int orientation = 1 + static_cast<int>(flags >> 6) * 2; // 1, 3, 5 or 7
  options.has_lead_in = true;
  options.header_code = static_cast<int>(flags) - 100;
  options.lead_in[0] = data[1] - 128;
  options.lead_in[1] = -data[2];
  data += 5;
  size -= 5;

  picture_size fitted = fit_within(size_of, options.box, options.enlarge);
  check(fitted.width >= 1 && fitted.height >= 1);
  if (options.enlarge || size_of.width > options.box.width ||
      size_of.height > options.box.height)
    check(fitted.width <= options.box.width && fitted.height <= options.box.height &&
          (fitted.width == options.box.width || fitted.height == options.box.height));
  else
    check(fitted.width == size_of.width && fitted.height == size_of.height);
  int shrink = decoder_shrink(size_of, fitted);
  check(shrink == 1 || (size_of.width / shrink >= 2 * fitted.width &&
                        size_of.height / shrink >= 2 * fitted.height));

  std::size_t count = static_cast<std::size_t>(size_of.width) * size_of.height;
  if (floats) {
    // Any floats, straight to the dithering.
    grey_picture grey;
    grey.width = size_of.width;
    grey.height = size_of.height;
    grey.light.assign(count, 0.5f);
    std::memcpy(grey.light.data(), data,
                size < count * sizeof(float) ? size : count * sizeof(float));
    dither_and_write(grey, options);
    return 0;
  }

  // Bytes, as a grey picture (with alpha) that libvips renders.
  int bands = alpha ? 2 : 1;
  std::vector<std::uint8_t> samples(count * bands, 128);
  std::memcpy(samples.data(), data, size < samples.size() ? size : samples.size());
  VipsImage *picture =
      vips_image_new_from_memory_copy(samples.data(), samples.size(), size_of.width,
                                      size_of.height, bands, VIPS_FORMAT_UCHAR);
  check(picture != nullptr);
  picture->Type = VIPS_INTERPRETATION_B_W;
  vips_image_set_int(picture, "orientation", orientation);
  picture_size upright = upright_size(picture);
  picture_size upright_fitted = fit_within(upright, options.box, options.enlarge);
  grey_picture grey;
  std::string problem;
  check(render_grey(picture, upright_fitted, options.black_background, &grey, &problem));
  g_object_unref(picture);
  check(grey.width == upright_fitted.width && grey.height == upright_fitted.height);
  check(grey.light.size() == static_cast<std::size_t>(grey.width) * grey.height);
  dither_and_write(grey, options);
  return 0;
}
