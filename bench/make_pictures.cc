// Makes the pictures that bench/picture_bench.sh times img2bitgraph on,
// with libvips, so that none is committed:
//
//   make_pictures photo WIDTH HEIGHT OUT.jpg   a photo-like JPEG (quality 90)
//   make_pictures plain WIDTH HEIGHT OUT.png   the same without its fine grain,
//                                              as a PNG
//
// The photo is noise at four scales, each band its own: broad shapes and
// shading, middle detail, and a fine grain like a camera sensor's, so that
// the JPEG decoder has about as much to do as for a real photo of that size.
#include <vips/vips.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

[[noreturn]] void die() {
  std::fprintf(stderr, "make_pictures: %s", vips_error_buffer());
  std::exit(1);
}

// Noise of the given deviation, made at 1/scale of the size and enlarged,
// so that its features are about scale pixels wide.
VipsImage *noise(VipsObject *context, int width, int height, int scale, double sigma,
                 int seed) {
  VipsImage **t = reinterpret_cast<VipsImage **>(vips_object_local_array(context, 2));
  if (vips_gaussnoise(&t[0], width / scale + 2, height / scale + 2, "sigma", sigma,
                      "mean", 0.0, "seed", seed, nullptr) != 0 ||
      vips_resize(t[0], &t[1], scale, "kernel", VIPS_KERNEL_CUBIC, nullptr) != 0)
    die();
  return t[1];
}

VipsImage *photo(VipsObject *context, int width, int height, bool grain) {
  VipsImage **bands = reinterpret_cast<VipsImage **>(vips_object_local_array(context, 3));
  for (int b = 0; b < 3; ++b) {
    VipsImage **t = reinterpret_cast<VipsImage **>(vips_object_local_array(context, 5));
    VipsImage *layers[] = {noise(context, width, height, 256, 60, 10 + b),
                           noise(context, width, height, 32, 30, 20 + b),
                           noise(context, width, height, 4, 15, 30 + b),
                           noise(context, width, height, 1, grain ? 6 : 0.01, 40 + b)};
    if (vips_sum(layers, &t[0], 4, nullptr) != 0 ||
        vips_extract_area(t[0], &t[1], 0, 0, width, height, nullptr) != 0 ||
        vips_linear1(t[1], &t[2], 1, 120 + 10 * b, nullptr) != 0 ||
        vips_cast_uchar(t[2], &bands[b], nullptr) != 0)
      die();
  }
  VipsImage **t = reinterpret_cast<VipsImage **>(vips_object_local_array(context, 2));
  if (vips_bandjoin(bands, &t[0], 3, nullptr) != 0 ||
      vips_copy(t[0], &t[1], "interpretation", VIPS_INTERPRETATION_sRGB, nullptr) != 0)
    die();
  return t[1];
}

} // namespace

int main(int argc, char **argv) {
  if (VIPS_INIT(argv[0]) != 0)
    die();
  if (argc != 5 ||
      (std::strcmp(argv[1], "photo") != 0 && std::strcmp(argv[1], "plain") != 0)) {
    std::fprintf(stderr, "usage: make_pictures photo|plain WIDTH HEIGHT OUT\n");
    return 2;
  }
  VipsObject *context = VIPS_OBJECT(vips_image_new());
  bool grain = std::strcmp(argv[1], "photo") == 0;
  VipsImage *picture = photo(context, std::atoi(argv[2]), std::atoi(argv[3]), grain);
  if (grain ? vips_jpegsave(picture, argv[4], "Q", 90, nullptr) != 0
            : vips_pngsave(picture, argv[4], nullptr) != 0)
    die();
  g_object_unref(context);
  vips_shutdown();
  return 0;
}
