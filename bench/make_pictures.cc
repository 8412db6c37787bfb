// Makes the pictures that bench/picture_bench.sh times img2bitgraph on, and
// those that bench/picture_memory.sh measures its memory on, with libvips, so
// that none is committed:
//
//   make_pictures photo WIDTH HEIGHT OUT.jpg   a photo-like JPEG (quality 90)
//   make_pictures plain WIDTH HEIGHT OUT.png   the same without its fine grain,
//                                              as a PNG
//   make_pictures dark-text OUT.png            a screenshot of a dark-themed
//                                              editor, 1280 x 480: text in
//                                              light grey, comments in a dimmer
//                                              grey, on near black
//   make_pictures grey-ramp WIDTH HEIGHT OUT.png
//                                              sRGB greys from 0 on the left
//                                              to 255 on the right
//   make_pictures limit KIND WIDTH HEIGHT OUT  a gentle colour ramp (flat for
//                                              avif and webp) in the format
//                                              and kind that KIND names:
//     jpeg             baseline JPEG, quality 90, no chroma subsampling
//     jpeg-progressive the same, progressive
//     png              PNG, 8-bit RGB
//     png-interlaced   the same, interlaced (Adam7)
//     tiff             TIFF in strips, deflate
//     tiff-tiled       TIFF in tiles of 4096 x 4096, deflate
//     ppm              raw PPM
//     gif              GIF
//     webp             lossy WebP of the simple layout (a "VP8 " chunk alone),
//                      by libwebp
//     webp-lossless    lossless WebP
//     avif             AVIF, 8-bit, at the encoder's fastest
//
// The photo is noise at four scales, each band its own: broad shapes and
// shading, middle detail, and a fine grain like a camera sensor's, so that
// the JPEG decoder has about as much to do as for a real photo of that size.
#include "vips_tool.h"

#include <vips/vips.h>
#include <webp/encode.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Noise of the given deviation, made at 1/scale of the size and enlarged,
// so that its features are about scale pixels wide.
VipsImage *noise(VipsObject *context, int width, int height, int scale, double sigma,
                 int seed) {
  VipsImage **t = local_images(context, 2);
  if (vips_gaussnoise(&t[0], width / scale + 2, height / scale + 2, "sigma", sigma,
                      "mean", 0.0, "seed", seed, nullptr) != 0 ||
      vips_resize(t[0], &t[1], scale, "kernel", VIPS_KERNEL_CUBIC, nullptr) != 0)
    die();
  return t[1];
}

VipsImage *photo(VipsObject *context, int width, int height, bool grain) {
  VipsImage **bands = local_images(context, 3);
  for (int b = 0; b < 3; ++b) {
    VipsImage **t = local_images(context, 5);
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
  VipsImage **t = local_images(context, 2);
  if (vips_bandjoin(bands, &t[0], 3, nullptr) != 0 ||
      vips_copy(t[0], &t[1], "interpretation", VIPS_INTERPRETATION_sRGB, nullptr) != 0)
    die();
  return t[1];
}

// A ramp of red across and of green down, on a middle blue: 8-bit sRGB, its
// colours changing every few dozen pixels. Flat instead: one colour.
VipsImage *ramp(VipsObject *context, int width, int height, bool flat) {
  VipsImage **t = local_images(context, 4);
  double across = flat ? 0 : 200.0 / width;
  double down = flat ? 0 : 200.0 / height;
  double scale[] = {across, down};
  double offset[] = {30, 40};
  if (vips_xyz(&t[0], width, height, nullptr) != 0 ||
      vips_linear(t[0], &t[1], scale, offset, 2, "uchar", TRUE, nullptr) != 0 ||
      vips_bandjoin_const1(t[1], &t[2], 140, nullptr) != 0 ||
      vips_copy(t[2], &t[3], "interpretation", VIPS_INTERPRETATION_sRGB, nullptr) != 0)
    die();
  return t[3];
}

// sRGB greys from 0 in the first column to 255 in the last.
VipsImage *grey_ramp(VipsObject *context, int width, int height) {
  VipsImage **t = local_images(context, 5);
  double step = width > 1 ? 255.0 / (width - 1) : 0;
  if (vips_xyz(&t[0], width, height, nullptr) != 0 ||
      vips_extract_band(t[0], &t[1], 0, nullptr) != 0 ||
      vips_linear1(t[1], &t[2], step, 0.5, "uchar", TRUE, nullptr) != 0 ||
      vips_copy(t[2], &t[3], "interpretation", VIPS_INTERPRETATION_B_W, nullptr) != 0 ||
      vips_colourspace(t[3], &t[4], VIPS_INTERPRETATION_sRGB, nullptr) != 0)
    die();
  return t[4];
}

// Writes picture to path as a lossy WebP by libwebp itself: its simple layout
// ("VP8 " alone, where libvips writes it inside a "VP8X" chunk), one segment
// and the modes coarsened as needed, so that a picture of WebP's largest
// size fits the 512 KiB that a VP8 frame gives them.
int save_plain_webp(VipsImage *picture, const char *path) {
  std::size_t size = 0;
  void *pixels = vips_image_write_to_memory(picture, &size);
  if (pixels == nullptr)
    return -1;
  WebPConfig config;
  WebPPicture frame;
  WebPMemoryWriter writer;
  WebPConfigInit(&config);
  WebPPictureInit(&frame);
  WebPMemoryWriterInit(&writer);
  config.quality = 75;
  config.method = 0;
  config.segments = 1;
  config.sns_strength = 0;
  config.partition_limit = 100;
  frame.width = vips_image_get_width(picture);
  frame.height = vips_image_get_height(picture);
  frame.writer = WebPMemoryWrite;
  frame.custom_ptr = &writer;
  int failed = -1;
  if (WebPPictureImportRGB(&frame, static_cast<const std::uint8_t *>(pixels),
                           3 * frame.width) &&
      WebPEncode(&config, &frame)) {
    if (FILE *out = std::fopen(path, "wb")) {
      bool written = std::fwrite(writer.mem, 1, writer.size, out) == writer.size;
      failed = std::fclose(out) == 0 && written ? 0 : -1;
    }
    if (failed != 0)
      vips_error("make_pictures", "cannot write %s\n", path);
  } else {
    vips_error("make_pictures", "libwebp's error %d\n", frame.error_code);
  }
  WebPMemoryWriterClear(&writer);
  WebPPictureFree(&frame);
  g_free(pixels);
  return failed;
}

// Saves picture to path in the format and kind that kind names; false for an
// unknown kind.
bool save_kind(VipsImage *picture, const char *kind, const char *path) {
  auto is = [&](const char *name) { return std::strcmp(kind, name) == 0; };
  int failed = 0;
  if (is("jpeg") || is("jpeg-progressive"))
    failed = vips_jpegsave(picture, path, "Q", 90, "interlace", is("jpeg-progressive"),
                           "subsample_mode", VIPS_FOREIGN_SUBSAMPLE_OFF, "strip", TRUE,
                           nullptr);
  else if (is("png") || is("png-interlaced"))
    failed = vips_pngsave(picture, path, "compression", 1, "interlace",
                          is("png-interlaced"), "strip", TRUE, nullptr);
  else if (is("tiff"))
    failed = vips_tiffsave(picture, path, "compression",
                           VIPS_FOREIGN_TIFF_COMPRESSION_DEFLATE, "strip", TRUE, nullptr);
  else if (is("tiff-tiled"))
    failed = vips_tiffsave(
        picture, path, "compression", VIPS_FOREIGN_TIFF_COMPRESSION_DEFLATE, "tile", TRUE,
        "tile_width", 4096, "tile_height", 4096, "strip", TRUE, nullptr);
  else if (is("ppm"))
    failed = vips_ppmsave(picture, path, "strip", TRUE, nullptr);
  else if (is("gif"))
    failed = vips_gifsave(picture, path, "effort", 1, "strip", TRUE, nullptr);
  else if (is("webp"))
    failed = save_plain_webp(picture, path);
  else if (is("webp-lossless"))
    failed = vips_webpsave(picture, path, "lossless", TRUE, "effort", 0, "strip", TRUE,
                           nullptr);
  else if (is("avif"))
    failed =
        vips_heifsave(picture, path, "compression", VIPS_FOREIGN_HEIF_COMPRESSION_AV1,
                      "effort", 0, "bitdepth", 8, "strip", TRUE, nullptr);
  else
    return false;
  if (failed != 0)
    die();
  return true;
}

// A dark-themed editor's window: lines of code in light grey with comments
// in a dimmer one, on near black, as a screenshot holds them.
VipsImage *dark_text(VipsObject *context) {
  VipsImage **t = local_images(context, 8);
  const char *code =
      "<span foreground='#c9d1d9'>"
      "<span foreground='#6a737d'>// The stream of one picture, row by row.</span>\n"
      "static void write_rows(const struct picture *p, FILE *out)\n"
      "{\n"
      "    for (int y = 0; y &lt; p-&gt;height; y++) {\n"
      "        <span foreground='#6a737d'>/* each row in words of 16 pixels */</span>\n"
      "        const unsigned char *row = p-&gt;bits + y * p-&gt;stride;\n"
      "        for (int x = 0; x &lt; p-&gt;width; x += 16)\n"
      "            put_word(out, row[x / 8] &lt;&lt; 8 | row[x / 8 + 1]);\n"
      "    }\n"
      "}\n"
      "\n"
      "<span foreground='#6a737d'>$ make check</span>\n"
      "<span foreground='#8b949e'>  CC       stream.o\n"
      "  CCLD     pbm2bitgraph\n"
      "PASS: round trip (12 of 12)</span>\n"
      "\n"
      "<span foreground='#6a737d'>$ git log --oneline | head -3</span>\n"
      "<span foreground='#e3b341'>4f2a9c1</span> stream: rows in words of 16 pixels\n"
      "<span foreground='#e3b341'>9b07d3e</span> reader: a plain PBM's comments\n"
      "<span foreground='#e3b341'>1c5e8aa</span> first light\n"
      "</span>";
  if (vips_text(&t[0], code, "font", "Monospace 17", "width", 1200, "rgba", TRUE,
                nullptr) != 0)
    die();
  double background[3] = {30, 31, 34};
  if (vips_flatten(t[0], &t[1], "background", vips_array_double_new(background, 3),
                   nullptr) != 0)
    die();
  if (vips_embed(t[1], &t[2], 40, 30, 1280, 480, "extend", VIPS_EXTEND_BACKGROUND,
                 "background", vips_array_double_new(background, 3), nullptr) != 0)
    die();
  return t[2];
}

} // namespace

int main(int argc, char **argv) {
  if (VIPS_INIT(argv[0]) != 0)
    die();
  VipsObject *context = VIPS_OBJECT(vips_image_new());
  if (argc == 6 && std::strcmp(argv[1], "limit") == 0) {
    bool flat = std::strcmp(argv[2], "avif") == 0 || std::strcmp(argv[2], "webp") == 0;
    VipsImage *picture = ramp(context, std::atoi(argv[3]), std::atoi(argv[4]), flat);
    if (!save_kind(picture, argv[2], argv[5])) {
      std::fprintf(stderr, "make_pictures: unknown kind %s\n", argv[2]);
      return 2;
    }
    g_object_unref(context);
    vips_shutdown();
    return 0;
  }
  if (argc == 5 && std::strcmp(argv[1], "grey-ramp") == 0) {
    if (vips_pngsave(grey_ramp(context, std::atoi(argv[2]), std::atoi(argv[3])), argv[4],
                     nullptr) != 0)
      die();
    g_object_unref(context);
    vips_shutdown();
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "dark-text") == 0) {
    if (vips_pngsave(dark_text(context), argv[2], nullptr) != 0)
      die();
    g_object_unref(context);
    vips_shutdown();
    return 0;
  }
  if (argc != 5 ||
      (std::strcmp(argv[1], "photo") != 0 && std::strcmp(argv[1], "plain") != 0)) {
    std::fprintf(stderr, "usage: make_pictures photo|plain WIDTH HEIGHT OUT\n"
                         "       make_pictures dark-text OUT.png\n"
                         "       make_pictures grey-ramp WIDTH HEIGHT OUT.png\n"
                         "       make_pictures limit KIND WIDTH HEIGHT OUT\n");
    return 2;
  }
  bool grain = std::strcmp(argv[1], "photo") == 0;
  VipsImage *picture = photo(context, std::atoi(argv[2]), std::atoi(argv[3]), grain);
  if (grain ? vips_jpegsave(picture, argv[4], "Q", 90, nullptr) != 0
            : vips_pngsave(picture, argv[4], nullptr) != 0)
    die();
  g_object_unref(context);
  vips_shutdown();
  return 0;
}
