// A sheet of photos beside their dithered pictures, for the eye: each photo
// beside two bitmaps of it, two photos to a row; the photo made the
// bitmaps' size in linear light, and of each of the three, the middle
// WIDTH x 3/4 WIDTH pixels, dot for dot.
//
//   tone_sheet OUT WIDTH PHOTO FIRST.pbm SECOND.pbm [PHOTO FIRST SECOND]...
//
// OUT's suffix names its format (.png, .jpg).
#include "vips_tool.h"

#include <vips/vips.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// The part of picture at the middle of it, width x height (or less).
VipsImage *middle(VipsObject *context, VipsImage *picture, int width, int height) {
  int w = std::min(width, vips_image_get_width(picture));
  int h = std::min(height, vips_image_get_height(picture));
  VipsImage **t = local_images(context, 1);
  if (vips_extract_area(picture, &t[0], (vips_image_get_width(picture) - w) / 2,
                        (vips_image_get_height(picture) - h) / 2, w, h, nullptr) != 0)
    die();
  return t[0];
}

// The photo turned upright and made the size of the bitmaps, in linear
// light, then in sRGB.
VipsImage *photo(VipsObject *context, const char *path, VipsImage *bitmap) {
  VipsImage **t = local_images(context, 3);
  if (vips_thumbnail(path, &t[0], vips_image_get_width(bitmap), "height",
                     vips_image_get_height(bitmap), "size", VIPS_SIZE_FORCE, "linear",
                     TRUE, nullptr) != 0 ||
      vips_colourspace(t[0], &t[1], VIPS_INTERPRETATION_sRGB, nullptr) != 0 ||
      vips_flatten(t[1], &t[2], "background", vips_array_double_newv(1, 255.0),
                   nullptr) != 0)
    die();
  return vips_image_hasalpha(t[1]) ? t[2] : t[1];
}

// A bitmap (0 black, 255 white as loaded) as sRGB, three bands to join the
// photo's.
VipsImage *bitmap_image(VipsObject *context, const char *path) {
  VipsImage **t = local_images(context, 2);
  t[0] = vips_image_new_from_file(path, nullptr);
  if (t[0] == nullptr)
    die();
  VipsImage *grey[3] = {t[0], t[0], t[0]};
  if (vips_bandjoin(grey, &t[1], 3, nullptr) != 0)
    die();
  return t[1];
}

// a and b side by side or one below the other, 18 pixels of white between.
VipsImage *joined(VipsObject *context, VipsImage *a, VipsImage *b,
                  VipsDirection direction) {
  VipsImage **t = local_images(context, 1);
  if (vips_join(a, b, &t[0], direction, "shim", 18, "background",
                vips_array_double_newv(1, 255.0), "expand", TRUE, nullptr) != 0)
    die();
  return t[0];
}

} // namespace

int main(int argc, char **argv) {
  if (VIPS_INIT(argv[0]) != 0)
    die();
  if (argc < 6 || (argc - 3) % 3 != 0) {
    std::fprintf(stderr, "usage: tone_sheet OUT WIDTH PHOTO FIRST.pbm SECOND.pbm...\n");
    return 2;
  }
  int width = std::atoi(argv[2]);
  int height = width * 3 / 4;
  VipsObject *context = VIPS_OBJECT(vips_image_new());
  // Each photo's three side by side, two photos to a row; the rows one
  // below the other, each as tall as its tallest.
  VipsImage *sheet = nullptr;
  for (int i = 3; i < argc; i += 6) {
    VipsImage *row = nullptr;
    for (int j = i; j < argc && j < i + 6; j += 3) {
      VipsImage *first = bitmap_image(context, argv[j + 1]);
      VipsImage *cells[3] = {
          middle(context, photo(context, argv[j], first), width, height),
          middle(context, first, width, height),
          middle(context, bitmap_image(context, argv[j + 2]), width, height)};
      VipsImage **t = local_images(context, 1);
      if (vips_arrayjoin(cells, &t[0], 3, "shim", 6, "background",
                         vips_array_double_newv(1, 255.0), nullptr) != 0)
        die();
      row = row == nullptr ? t[0] : joined(context, row, t[0], VIPS_DIRECTION_HORIZONTAL);
    }
    sheet = sheet == nullptr ? row : joined(context, sheet, row, VIPS_DIRECTION_VERTICAL);
  }
  if (vips_image_write_to_file(sheet, argv[1], nullptr) != 0)
    die();
  g_object_unref(context);
  vips_shutdown();
  return 0;
}
