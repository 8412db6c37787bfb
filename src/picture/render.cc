#include "picture/render.h"

#include <cstring>

std::string take_vips_error() {
  std::string text = vips_error_buffer();
  vips_error_clear();
  std::size_t end = text.find('\n');
  if (end != std::string::npos)
    text.resize(end);
  return text;
}

picture_size upright_size(VipsImage *picture) {
  int width = vips_image_get_width(picture);
  int height = vips_image_get_height(picture);
  if (vips_image_get_orientation_swap(picture))
    return {height, width};
  return {width, height};
}

namespace {

// The value of an opaque pixel in the alpha band of picture, by the type of
// its values: 16-bit pictures go to 65535, float ones to 1.
double opaque_alpha(VipsImage *picture) {
  switch (vips_image_get_format(picture)) {
  case VIPS_FORMAT_USHORT:
    return 65535;
  case VIPS_FORMAT_FLOAT:
  case VIPS_FORMAT_DOUBLE:
    return 1;
  default:
    return 255;
  }
}

// The images of one rendering, released together with their context.
struct steps {
  VipsObject *context;
  VipsImage **image;
};

// The luminance of picture's colour bands in linear light: one band of
// floats, 0 black and 1 white; null on failure.
VipsImage *luminance(steps &t, VipsImage *colour) {
  if (vips_colourspace(colour, &t.image[0], VIPS_INTERPRETATION_scRGB, nullptr) != 0)
    return nullptr;
  if (vips_image_get_bands(t.image[0]) != 3) {
    vips_error("img2bitgraph", "%d bands, not three colours",
               vips_image_get_bands(t.image[0]));
    return nullptr;
  }
  // Rec. 709's weights, those of sRGB's primaries.
  t.image[1] = vips_image_new_matrixv(3, 1, 0.2126, 0.7152, 0.0722);
  if (vips_recomb(t.image[0], &t.image[2], t.image[1], nullptr) != 0)
    return nullptr;
  return t.image[2];
}

// grey over background by alpha (0 to opaque): grey * a + background * (1 - a).
VipsImage *over_background(steps &t, VipsImage *grey, VipsImage *alpha, double opaque,
                           double background) {
  if (vips_linear1(alpha, &t.image[3], 1 / opaque, 0, nullptr) != 0 ||
      vips_linear1(grey, &t.image[4], 1, -background, nullptr) != 0 ||
      vips_multiply(t.image[4], t.image[3], &t.image[5], nullptr) != 0 ||
      vips_linear1(t.image[5], &t.image[6], 1, background, nullptr) != 0)
    return nullptr;
  return t.image[6];
}

// grey resampled to exactly fitted: Lanczos-3, which libvips's resize runs
// after a box shrink by the whole factor that leaves it at least two to do.
VipsImage *resampled(steps &t, VipsImage *grey, picture_size fitted) {
  int width = vips_image_get_width(grey);
  int height = vips_image_get_height(grey);
  if (width == fitted.width && height == fitted.height)
    return grey;
  double scale_x = static_cast<double>(fitted.width) / width;
  double scale_y = static_cast<double>(fitted.height) / height;
  if (vips_resize(grey, &t.image[7], scale_x, "vscale", scale_y, "kernel",
                  VIPS_KERNEL_LANCZOS3, nullptr) != 0)
    return nullptr;
  VipsImage *out = t.image[7];
  // The resize rounds each side; a pixel more or less is cut or repeated.
  if (vips_image_get_width(out) != fitted.width ||
      vips_image_get_height(out) != fitted.height) {
    if (vips_embed(out, &t.image[8], 0, 0, fitted.width, fitted.height, "extend",
                   VIPS_EXTEND_COPY, nullptr) != 0)
      return nullptr;
    out = t.image[8];
  }
  return out;
}

} // namespace

bool render_grey(VipsImage *picture, picture_size fitted, bool black_background,
                 grey_picture *grey, std::string *problem) {
  steps t;
  t.context = VIPS_OBJECT(vips_image_new());
  t.image = reinterpret_cast<VipsImage **>(vips_object_local_array(t.context, 20));
  VipsImage *out = nullptr;
  if (vips_autorot(picture, &t.image[10], nullptr) == 0) {
    VipsImage *upright = t.image[10];
    int bands = vips_image_get_bands(upright);
    if (vips_image_hasalpha(upright)) {
      if (vips_extract_band(upright, &t.image[11], 0, "n", bands - 1, nullptr) == 0 &&
          vips_extract_band(upright, &t.image[12], bands - 1, nullptr) == 0)
        if (VipsImage *colour = luminance(t, t.image[11]))
          out = over_background(t, colour, t.image[12], opaque_alpha(upright),
                                black_background ? 0 : 1);
    } else {
      out = luminance(t, upright);
    }
  }
  if (out != nullptr)
    out = resampled(t, out, fitted);
  if (out != nullptr && vips_cast_float(out, &t.image[13], nullptr) == 0)
    out = t.image[13];
  else
    out = nullptr;
  bool done = false;
  if (out != nullptr) {
    std::size_t size = 0;
    void *pixels = vips_image_write_to_memory(out, &size);
    if (pixels != nullptr) {
      std::size_t count = static_cast<std::size_t>(fitted.width) * fitted.height;
      grey->width = fitted.width;
      grey->height = fitted.height;
      grey->light.assign(count, 0.0f);
      std::memcpy(grey->light.data(), pixels,
                  size < count * sizeof(float) ? size : count * sizeof(float));
      g_free(pixels);
      done = true;
    }
  }
  if (!done)
    *problem = take_vips_error();
  g_object_unref(t.context);
  return done;
}
