// A sheet of photos beside their dithered pictures, for the eye: each row a
// photo and two bitmaps of it, all three reduced to WIDTH pixels across in
// linear light (so a bitmap's dots average to the grey they stand for, as
// seen from a little way off), then shown in sRGB.
//
//   tone_sheet OUT WIDTH PHOTO FIRST.pbm SECOND.pbm [PHOTO FIRST SECOND]...
//
// OUT's suffix names its format (.png, .jpg).
#include "vips_tool.h"

#include <vips/vips.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The photo turned upright and made width pixels across, in sRGB.
VipsImage *photo(VipsObject *context, const char *path, int width) {
  VipsImage **t = local_images(context, 3);
  if (vips_thumbnail(path, &t[0], width, "height", 100000, "linear", TRUE, nullptr) !=
          0 ||
      vips_colourspace(t[0], &t[1], VIPS_INTERPRETATION_sRGB, nullptr) != 0 ||
      vips_flatten(t[1], &t[2], "background", vips_array_double_newv(1, 255.0),
                   nullptr) != 0)
    die();
  return vips_image_hasalpha(t[1]) ? t[2] : t[1];
}

// A bitmap (0 black, 255 white as loaded) as light, reduced to width
// pixels across, then in sRGB, three bands to join the photo's.
VipsImage *bitmap(VipsObject *context, const char *path, int width) {
  VipsImage **t = local_images(context, 6);
  t[0] = vips_image_new_from_file(path, nullptr);
  if (t[0] == nullptr)
    die();
  double scale = static_cast<double>(width) / vips_image_get_width(t[0]);
  if (vips_linear1(t[0], &t[1], 1 / 255.0, 0, nullptr) != 0 ||
      vips_resize(t[1], &t[2], scale, "kernel", VIPS_KERNEL_LINEAR, nullptr) != 0 ||
      vips_copy(t[2], &t[3], "interpretation", VIPS_INTERPRETATION_scRGB, nullptr) != 0 ||
      vips_bandjoin_const1(t[3], &t[4], 0, nullptr) != 0)
    die();
  // One band of light as the three of scRGB.
  VipsImage *grey[3] = {t[3], t[3], t[3]};
  if (vips_bandjoin(grey, &t[4], 3, nullptr) != 0 ||
      vips_copy(t[4], &t[5], "interpretation", VIPS_INTERPRETATION_scRGB, nullptr) != 0)
    die();
  VipsImage **u = local_images(context, 2);
  if (vips_colourspace(t[5], &u[0], VIPS_INTERPRETATION_sRGB, nullptr) != 0 ||
      vips_cast_uchar(u[0], &u[1], nullptr) != 0)
    die();
  return u[1];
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
  VipsObject *context = VIPS_OBJECT(vips_image_new());
  std::vector<VipsImage *> cells;
  for (int i = 3; i < argc; i += 3) {
    cells.push_back(photo(context, argv[i], width));
    cells.push_back(bitmap(context, argv[i + 1], width));
    cells.push_back(bitmap(context, argv[i + 2], width));
  }
  VipsImage **t = local_images(context, 1);
  if (vips_arrayjoin(cells.data(), &t[0], static_cast<int>(cells.size()), "across", 3,
                     "shim", 6, "background", vips_array_double_newv(1, 255.0),
                     nullptr) != 0 ||
      vips_image_write_to_file(t[0], argv[1], nullptr) != 0)
    die();
  g_object_unref(context);
  vips_shutdown();
  return 0;
}
