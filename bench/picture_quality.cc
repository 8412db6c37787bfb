// How close dithered pictures look to their original, seen from a little
// way off: both blurred by a Gaussian of SIGMA pixels (the eye's low-pass),
// in linear light, where a dot pattern's light adds up. Prints, for each
// dithered picture, the root mean square of the difference and the mean
// difference (the tone), both in linear light, 0 to 1.
//
//   picture_quality SIGMA ORIGINAL DITHERED.pbm...
//
// The original is turned upright, made grey by its luminance in linear
// light and resampled (Lanczos-3, in linear light) to each dithered
// picture's size; a dithered pixel is 0 (black) or 1 (white).
#include <vips/vips.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void die() {
  std::fprintf(stderr, "picture_quality: %s", vips_error_buffer());
  std::exit(1);
}

VipsImage **steps(VipsObject *context, int n) {
  return reinterpret_cast<VipsImage **>(vips_object_local_array(context, n));
}

// The original's luminance in linear light at width x height.
VipsImage *reference(VipsObject *context, const char *path, int width, int height) {
  VipsImage **t = steps(context, 8);
  t[0] = vips_image_new_from_file(path, nullptr);
  if (t[0] == nullptr || vips_autorot(t[0], &t[1], nullptr) != 0)
    die();
  VipsImage *in = t[1];
  if (vips_image_hasalpha(in)) {
    if (vips_flatten(in, &t[2], nullptr) != 0)
      die();
    in = t[2];
  }
  t[3] = vips_image_new_matrixv(3, 1, 0.2126, 0.7152, 0.0722);
  if (vips_colourspace(in, &t[4], VIPS_INTERPRETATION_scRGB, nullptr) != 0 ||
      vips_recomb(t[4], &t[5], t[3], nullptr) != 0 ||
      vips_resize(t[5], &t[6], static_cast<double>(width) / vips_image_get_width(t[5]),
                  "vscale", static_cast<double>(height) / vips_image_get_height(t[5]),
                  "kernel", VIPS_KERNEL_LANCZOS3, nullptr) != 0)
    die();
  return t[6];
}

VipsImage *blurred(VipsObject *context, VipsImage *in, double sigma) {
  VipsImage **t = steps(context, 2);
  if (vips_cast_float(in, &t[0], nullptr) != 0 ||
      vips_gaussblur(t[0], &t[1], sigma, "precision", VIPS_PRECISION_FLOAT, nullptr) != 0)
    die();
  return t[1];
}

} // namespace

int main(int argc, char **argv) {
  if (VIPS_INIT(argv[0]) != 0)
    die();
  if (argc < 4) {
    std::fprintf(stderr, "usage: picture_quality SIGMA ORIGINAL DITHERED.pbm...\n");
    return 2;
  }
  double sigma = std::atof(argv[1]);
  for (int i = 3; i < argc; ++i) {
    VipsObject *context = VIPS_OBJECT(vips_image_new());
    VipsImage **t = steps(context, 6);
    t[0] = vips_image_new_from_file(argv[i], nullptr);
    if (t[0] == nullptr)
      die();
    int width = vips_image_get_width(t[0]);
    int height = vips_image_get_height(t[0]);
    // 0 or 255 as loaded: the light of each pixel, 0 or 1.
    if (vips_linear1(t[0], &t[1], 1 / 255.0, 0, nullptr) != 0)
      die();
    VipsImage *seen = blurred(context, t[1], sigma);
    VipsImage *meant =
        blurred(context, reference(context, argv[2], width, height), sigma);
    double mean = 0;
    double square = 0;
    if (vips_subtract(seen, meant, &t[2], nullptr) != 0 ||
        vips_avg(t[2], &mean, nullptr) != 0 ||
        vips_multiply(t[2], t[2], &t[3], nullptr) != 0 ||
        vips_avg(t[3], &square, nullptr) != 0)
      die();
    std::printf("%s %dx%d rms %.4f mean %+.4f\n", argv[i], width, height,
                std::sqrt(square), mean);
    g_object_unref(context);
  }
  vips_shutdown();
  return 0;
}
