// How close dithered pictures look to their original, seen from a little
// way off: both blurred by a Gaussian of SIGMA pixels (the eye's low-pass),
// in linear light, where a dot pattern's light adds up. Prints, for each
// dithered picture, the root mean square of the difference and the mean
// difference (the tone), both in linear light, 0 to 1, and how alike the
// two look in lightness: the structural similarity (SSIM, a Gaussian window
// of 1.5 pixels) of their CIE L*, 1 when they are the same, and its
// contrast and structure alone (cs, SSIM without its term for the mean
// lightness), which tells whether detail such as text is kept whatever the
// tone of the areas around it. Then three figures of the dithered
// picture's texture alone (bitmap_texture.h): the dash index (touching
// minority dots side by side over those one above the other; above 1,
// horizontal dashes), those two kinds of pair per minority dot, and the
// column-stripe index (the largest share of minority dots at one phase of
// x mod 16 over their mean; 1 even, 16 all at one phase).
//
//   picture_quality SIGMA ORIGINAL DITHERED.pbm...
//
// The original is turned upright, made grey by its luminance in linear
// light and resampled (Lanczos-3, in linear light) to each dithered
// picture's size; a dithered pixel is 0 (black) or 1 (white).
#include "bitmap_texture.h"
#include "vips_tool.h"

#include <vips/vips.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The original's luminance in linear light at width x height.
VipsImage *reference(VipsObject *context, const char *path, int width, int height) {
  VipsImage **t = local_images(context, 8);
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
  VipsImage **t = local_images(context, 2);
  if (vips_cast_float(in, &t[0], nullptr) != 0 ||
      vips_gaussblur(t[0], &t[1], sigma, "precision", VIPS_PRECISION_FLOAT, nullptr) != 0)
    die();
  return t[1];
}

// A picture's pixels, one float each, row by row.
struct plane {
  int width;
  int height;
  std::vector<float> v;
};

plane pixels_of(VipsImage *in) {
  VipsImage *f = nullptr;
  if (vips_cast_float(in, &f, nullptr) != 0)
    die();
  plane p = {vips_image_get_width(f), vips_image_get_height(f), {}};
  std::size_t size = 0;
  auto *data = static_cast<float *>(vips_image_write_to_memory(f, &size));
  if (data == nullptr)
    die();
  p.v.assign(data, data + size / sizeof(float));
  g_free(data);
  g_object_unref(f);
  return p;
}

// CIE L* (0 to 100) of a luminance in linear light (0 to 1).
float lightness(float y) {
  double t = y < 0 ? 0 : y;
  double f = t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116;
  return static_cast<float>(116 * f - 16);
}

// p blurred by a Gaussian of sigma 1.5 (taps to 3.5 sigma), edges repeated.
plane window(const plane &p) {
  constexpr int radius = 5;
  double taps[2 * radius + 1];
  double sum = 0;
  for (int i = -radius; i <= radius; ++i)
    sum += taps[i + radius] = std::exp(-i * i / (2 * 1.5 * 1.5));
  plane across = p;
  plane out = p;
  auto at = [](int i, int n) { return i < 0 ? 0 : i >= n ? n - 1 : i; };
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      double s = 0;
      for (int i = -radius; i <= radius; ++i)
        s += taps[i + radius] * p.v[y * p.width + at(x + i, p.width)];
      across.v[y * p.width + x] = static_cast<float>(s / sum);
    }
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      double s = 0;
      for (int i = -radius; i <= radius; ++i)
        s += taps[i + radius] * across.v[at(y + i, p.height) * p.width + x];
      out.v[y * p.width + x] = static_cast<float>(s / sum);
    }
  return out;
}

struct similarity {
  double ssim; // the mean SSIM
  double cs;   // the mean of its contrast and structure terms
};

// The SSIM of a and b, in L*, whose range is 100.
similarity ssim(plane a, plane b) {
  for (float &y : a.v)
    y = lightness(y);
  for (float &y : b.v)
    y = lightness(y);
  plane aa = a, bb = b, ab = a;
  for (std::size_t i = 0; i < a.v.size(); ++i) {
    aa.v[i] = a.v[i] * a.v[i];
    bb.v[i] = b.v[i] * b.v[i];
    ab.v[i] = a.v[i] * b.v[i];
  }
  plane ma = window(a), mb = window(b);
  aa = window(aa);
  bb = window(bb);
  ab = window(ab);
  const double c1 = 1.0 * 1.0, c2 = 3.0 * 3.0; // (0.01 L) and (0.03 L) squared
  double total = 0;
  double cs_total = 0;
  for (std::size_t i = 0; i < a.v.size(); ++i) {
    double mx = ma.v[i], my = mb.v[i];
    double vx = aa.v[i] - mx * mx, vy = bb.v[i] - my * my, cxy = ab.v[i] - mx * my;
    double cs = (2 * cxy + c2) / (vx + vy + c2);
    total += (2 * mx * my + c1) / (mx * mx + my * my + c1) * cs;
    cs_total += cs;
  }
  double n = static_cast<double>(a.v.size());
  return {total / n, cs_total / n};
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
    VipsImage **t = local_images(context, 6);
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
    similarity alike = ssim(pixels_of(seen), pixels_of(meant));
    bitmap dots = bitmap_from(t[0]);
    touching_pairs pairs = touching(dots);
    std::printf("%s %dx%d rms %.4f mean %+.4f ssim_lstar %.4f cs_lstar %.4f dash %.3f "
                "side %.4f above %.4f stripe %.3f\n",
                argv[i], width, height, std::sqrt(square), mean, alike.ssim, alike.cs,
                dash_index(pairs), per_dot(pairs, pairs.side_by_side),
                per_dot(pairs, pairs.one_above), stripe_index(dots));
    g_object_unref(context);
  }
  vips_shutdown();
  return 0;
}
