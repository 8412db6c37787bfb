#include "picture/render.h"

#include "picture/profile.h"
#include "picture/resample.h"

#include <algorithm>
#include <cmath>

std::string take_vips_error() {
  std::string text = vips_error_buffer();
  vips_error_clear();
  std::size_t end = text.find('\n');
  if (end != std::string::npos)
    text.resize(end);
  return text;
}

picture_size stored_size(VipsImage *picture, picture_size upright) {
  if (vips_image_get_orientation_swap(picture))
    return {upright.height, upright.width};
  return upright;
}

picture_size upright_size(VipsImage *picture) {
  // A quarter turn swaps the sides either way.
  return stored_size(picture,
                     {vips_image_get_width(picture), vips_image_get_height(picture)});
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

// How the pixels that render_grey reads hold their light.
struct pixel_layout {
  bool bytes;          // 8-bit sRGB (else floats in linear light, scRGB)
  int colours;         // 1 (grey) or 3 (red, green, blue)
  bool alpha;          // an alpha band after the colours
  float opaque;        // alpha's value where opaque
  float background;    // the light behind transparent areas
  float light[3][256]; // bytes: each colour's share of the luminance
};

// The images that one rendering makes, released together with their
// context.
struct rendering_images {
  VipsObject *context;
  VipsImage **image;
};

// Rec. 709's weights, those of sRGB's primaries.
constexpr float weights[3] = {0.2126f, 0.7152f, 0.0722f};

// Whether picture has an embedded colour profile other than sRGB's (by what
// the profile holds): its values then mean what the profile says.
bool other_profile(VipsImage *picture) {
  const void *data = nullptr;
  std::size_t size = 0;
  if (vips_image_get_typeof(picture, VIPS_META_ICC_NAME) == 0)
    return false;
  return vips_image_get_blob(picture, VIPS_META_ICC_NAME, &data, &size) != 0 ||
         !srgb_profile(static_cast<const unsigned char *>(data), size);
}

// picture as pixels that light_row reads: itself when it is 8-bit sRGB or
// grey without a colour profile other than sRGB's, its samples then white
// at maxval, else converted to linear light in floats by libvips (through
// its embedded profile when it has one), alpha kept apart and joined after.
// Null on failure.
VipsImage *pixels_to_read(rendering_images &made, VipsImage *picture, int maxval,
                          pixel_layout *layout) {
  int bands = vips_image_get_bands(picture);
  layout->alpha = vips_image_hasalpha(picture);
  int colours = bands - layout->alpha;
  VipsInterpretation kind = vips_image_get_interpretation(picture);
  layout->opaque = static_cast<float>(opaque_alpha(picture));
  bool profiled = other_profile(picture);
  if (!profiled && vips_image_get_format(picture) == VIPS_FORMAT_UCHAR &&
      (kind == VIPS_INTERPRETATION_sRGB || kind == VIPS_INTERPRETATION_B_W) &&
      (colours == 1 || colours == 3)) {
    layout->bytes = true;
    layout->colours = colours;
    for (int v = 0; v < 256; ++v) {
      // The sRGB transfer function, undone.
      double c = static_cast<double>(v) / maxval;
      double linear = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
      for (int i = 0; i < 3; ++i)
        layout->light[i][v] =
            static_cast<float>(linear * (colours == 1 ? (i == 0) : weights[i]));
    }
    return picture;
  }
  layout->bytes = false;
  layout->colours = 3;
  VipsImage *colour = picture;
  if (layout->alpha) {
    if (vips_extract_band(picture, &made.image[0], 0, "n", colours, nullptr) != 0 ||
        vips_extract_band(picture, &made.image[1], colours, nullptr) != 0 ||
        vips_cast_float(made.image[1], &made.image[2], nullptr) != 0)
      return nullptr;
    colour = made.image[0];
  }
  // A profile says what the values mean: through it to the profile
  // connection space, XYZ under D50's white, then to D65's, sRGB's, by
  // Bradford's adaptation, from which libvips goes on to linear light. One
  // that cannot be read is passed over, as if the picture had none.
  if (profiled) {
    static const double d50_to_d65[9] = {0.9555766,  -0.0230393, 0.0631636,
                                         -0.0282895, 1.0099416,  0.0210077,
                                         0.0122982,  -0.0204830, 1.3299098};
    made.image[8] = vips_image_new_matrix_from_array(3, 3, d50_to_d65, 9);
    if (vips_icc_import(colour, &made.image[6], "embedded", TRUE, "pcs", VIPS_PCS_XYZ,
                        nullptr) == 0 &&
        vips_recomb(made.image[6], &made.image[7], made.image[8], nullptr) == 0)
      colour = made.image[7];
    else
      vips_error_clear();
  }
  if (vips_colourspace(colour, &made.image[3], VIPS_INTERPRETATION_scRGB, nullptr) != 0 ||
      vips_cast_float(made.image[3], &made.image[4], nullptr) != 0)
    return nullptr;
  if (vips_image_get_bands(made.image[4]) != 3) {
    vips_error("img2bitgraph", "%d bands, not three colours",
               vips_image_get_bands(made.image[4]));
    return nullptr;
  }
  if (!layout->alpha)
    return made.image[4];
  if (vips_bandjoin2(made.image[4], made.image[2], &made.image[5], nullptr) != 0)
    return nullptr;
  return made.image[5];
}

// The luminance of one pixel over the background, by its alpha (0 to 1).
inline float over_background(const pixel_layout &layout, float value, float alpha) {
  return layout.background + (value - layout.background) * alpha;
}

// One row of pixels as its luminance in linear light, over the background
// where it is transparent.
void light_row(const pixel_layout &layout, const void *pixels, int width, float *light) {
  const int bands = layout.colours + layout.alpha;
  if (layout.bytes) {
    const auto *p = static_cast<const unsigned char *>(pixels);
    for (int x = 0; x < width; ++x, p += bands) {
      float value = layout.light[0][p[0]];
      if (layout.colours == 3)
        value += layout.light[1][p[1]] + layout.light[2][p[2]];
      light[x] = layout.alpha
                     ? over_background(layout, value, p[layout.colours] / layout.opaque)
                     : value;
    }
    return;
  }
  const auto *p = static_cast<const float *>(pixels);
  for (int x = 0; x < width; ++x, p += bands) {
    float value = weights[0] * p[0] + weights[1] * p[1] + weights[2] * p[2];
    light[x] =
        layout.alpha ? over_background(layout, value, p[3] / layout.opaque) : value;
  }
}

// light, width x height as stored, turned upright by tag (EXIF's 1 to 8)
// into upright: mirrored across, mirrored down, and for 5 to 8 transposed
// first, so that upright pixel (x, y) is stored pixel (u, v) with (u, v) =
// (x, y), or (y, x) when transposed, each then mirrored where the tag says.
void turn_upright(const std::vector<float> &light, int width, int height, int tag,
                  std::vector<float> *upright) {
  bool transposed = tag >= 5 && tag <= 8;
  bool mirror_across = tag == 2 || tag == 3 || tag == 7 || tag == 8;
  bool mirror_down = tag == 3 || tag == 4 || tag == 6 || tag == 7;
  int upright_width = transposed ? height : width;
  int upright_height = transposed ? width : height;
  upright->resize(light.size());
  for (int y = 0; y < upright_height; ++y)
    for (int x = 0; x < upright_width; ++x) {
      int u = transposed ? y : x;
      int v = transposed ? x : y;
      if (mirror_across)
        u = width - 1 - u;
      if (mirror_down)
        v = height - 1 - v;
      (*upright)[static_cast<std::size_t>(y) * upright_width + x] =
          light[static_cast<std::size_t>(v) * width + u];
    }
}

// Where take_rows puts the rows that libvips hands it.
struct rows_job {
  const pixel_layout *layout;
  resampler *r;
  std::vector<float> light; // a row's luminance
};

int take_rows(VipsRegion *region, VipsRect *area, void *data) {
  auto *job = static_cast<rows_job *>(data);
  for (int y = area->top; y < area->top + area->height; ++y) {
    light_row(*job->layout, VIPS_REGION_ADDR(region, area->left, y), area->width,
              job->light.data());
    resample_row(job->r, job->light.data());
  }
  return 0;
}

} // namespace

bool render_grey(VipsImage *picture, picture_size fitted, int maxval,
                 bool black_background, grey_picture *grey, std::string *problem) {
  rendering_images made;
  made.context = VIPS_OBJECT(vips_image_new());
  made.image = reinterpret_cast<VipsImage **>(vips_object_local_array(made.context, 9));
  pixel_layout layout;
  layout.background = black_background ? 0.0f : 1.0f;
  // The picture is read as it is stored, from the top down, as a loader
  // reading it once gives it, and resampled to the fitted size turned the
  // way it is stored; only then is it turned upright.
  int tag = vips_image_get_orientation(picture);
  picture_size stored = stored_size(picture, fitted);
  VipsImage *pixels = pixels_to_read(made, picture, maxval, &layout);
  bool done = pixels != nullptr;
  if (done) {
    int width = vips_image_get_width(pixels);
    int height = vips_image_get_height(pixels);
    std::vector<float> resampled;
    resampler r;
    resample_start(&r, width, height, stored.width, stored.height, &resampled);
    rows_job job = {&layout, &r, std::vector<float>(static_cast<std::size_t>(width))};
    // libvips decodes the next rows in a thread of its own while these are
    // taken, in order from the top.
    done = vips_sink_disc(pixels, take_rows, &job) == 0;
    grey->width = fitted.width;
    grey->height = fitted.height;
    if (tag >= 2 && tag <= 8)
      turn_upright(resampled, stored.width, stored.height, tag, &grey->light);
    else
      grey->light.swap(resampled);
  }
  if (!done)
    *problem = take_vips_error();
  g_object_unref(made.context);
  return done;
}
