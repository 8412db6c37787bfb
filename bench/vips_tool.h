// What the bench's programs that use libvips share: ending on libvips's
// error, and images released together with a context.
#ifndef BENCH_VIPS_TOOL_H
#define BENCH_VIPS_TOOL_H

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

#endif
