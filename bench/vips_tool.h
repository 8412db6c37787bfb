// What the bench's programs that use libvips share: ending on libvips's
// error, images released together with a context, and a dithered picture
// read as a bitmap.
#ifndef BENCH_VIPS_TOOL_H
#define BENCH_VIPS_TOOL_H

#include "bitmap_texture.h"

#include <vips/vips.h>

#include <cstdio>
#include <cstdlib>

// Prints libvips's error after the program's name (as VIPS_INIT set it)
// and ends the run.
[[noreturn]] inline void die() {
  std::fprintf(stderr, "%s: %s", vips_get_prgname(), vips_error_buffer());
  std::exit(1);
}

// n image pointers, each released with context.
inline VipsImage **local_images(VipsObject *context, int n) {
  return reinterpret_cast<VipsImage **>(vips_object_local_array(context, n));
}

// The dithered picture in, 0 (black) or 255 (white), as a bitmap.
inline bitmap bitmap_from(VipsImage *in) {
  std::size_t size = 0;
  auto *data = static_cast<unsigned char *>(vips_image_write_to_memory(in, &size));
  if (data == nullptr)
    die();
  bitmap b = bitmap_of(vips_image_get_width(in), vips_image_get_height(in), data);
  g_free(data);
  return b;
}

#endif
