// The empty band that error diffusion leaves where a dark area starts, as
// img2bitgraph makes it: IMG2BITGRAPH --pbm [OPTION...] run on a 768 x 480
// field of one dark sRGB grey, and on one whose top 240 rows are sRGB 230
// and whose bottom 240 rows are that grey. For the greys 30 and 45, prints
// the share of white in the field's first 8 rows (the whole width), in its
// first 8 columns (the whole height), inside it (all but 8 pixels at each
// edge), and in the 8 rows after the edge of the second field (the whole
// width); then each band's share over the inside's (1 when there is no
// band; - when the inside has no white).
//
//   start_band IMG2BITGRAPH [OPTION...]
#include "bitmap_texture.h"
#include "vips_tool.h"

#include <glib/gstdio.h>
#include <vips/vips.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int width = 768;
constexpr int height = 480;
constexpr int edge_row = 240;
constexpr int bright = 230;
constexpr int band = 8;

// An sRGB field of grey, width x rows.
VipsImage *field(VipsObject *context, int grey, int rows) {
  VipsImage **t = local_images(context, 4);
  if (vips_black(&t[0], width, rows, "bands", 3, nullptr) != 0 ||
      vips_linear1(t[0], &t[1], 1.0, static_cast<double>(grey), nullptr) != 0 ||
      vips_cast_uchar(t[1], &t[2], nullptr) != 0 ||
      vips_copy(t[2], &t[3], "interpretation", VIPS_INTERPRETATION_sRGB, nullptr) != 0)
    die();
  return t[3];
}

// The field of grey below one of bright, edge_row rows each.
VipsImage *edge(VipsObject *context, int grey) {
  VipsImage **t = local_images(context, 1);
  if (vips_join(field(context, bright, edge_row), field(context, grey, height - edge_row),
                &t[0], VIPS_DIRECTION_VERTICAL, nullptr) != 0)
    die();
  return t[0];
}

// img2bitgraph's bitmap of picture, saved as a PNG at in, its PBM at out.
bitmap dithered(VipsImage *picture, const std::string &in, const std::string &out,
                const char *program, const std::vector<const char *> &options) {
  if (vips_pngsave(picture, in.c_str(), nullptr) != 0)
    die();
  std::vector<const char *> argv = {program, "--pbm"};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.push_back(in.c_str());
  argv.push_back(nullptr);
  pid_t child = fork();
  if (child < 0) {
    std::perror("start_band: fork");
    std::exit(1);
  }
  if (child == 0) {
    int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || dup2(fd, 1) < 0)
      _exit(126);
    execv(program, const_cast<char *const *>(argv.data()));
    std::perror("start_band: exec");
    _exit(127);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "start_band: %s failed on %s\n", program, in.c_str());
    std::exit(1);
  }
  VipsImage *loaded =
      vips_image_new_from_file(out.c_str(), "access", VIPS_ACCESS_SEQUENTIAL, nullptr);
  if (loaded == nullptr)
    die();
  bitmap b = bitmap_from(loaded);
  g_object_unref(loaded);
  return b;
}

} // namespace

int main(int argc, char **argv) {
  if (VIPS_INIT(argv[0]) != 0)
    die();
  if (argc < 2) {
    std::fprintf(stderr, "usage: start_band IMG2BITGRAPH [OPTION...]\n");
    return 2;
  }
  std::vector<const char *> options(argv + 2, argv + argc);
  GError *error = nullptr;
  char *folder = g_dir_make_tmp("start_band-XXXXXX", &error);
  if (folder == nullptr) {
    std::fprintf(stderr, "start_band: %s\n", error->message);
    return 1;
  }
  std::string in = std::string(folder) + "/field.png";
  std::string out = std::string(folder) + "/field.pbm";
  std::printf("%-5s %8s %8s %8s %8s %8s %8s %8s\n", "sRGB", "rows", "columns", "inside",
              "edge", "rows/in", "cols/in", "edge/in");
  for (int grey : {30, 45}) {
    VipsObject *context = VIPS_OBJECT(vips_image_new());
    bitmap flat = dithered(field(context, grey, height), in, out, argv[1], options);
    bitmap after = dithered(edge(context, grey), in, out, argv[1], options);
    g_object_unref(context);
    if (flat.width != width || flat.height != height || after.width != width ||
        after.height != height) {
      std::fprintf(stderr, "start_band: %s made a bitmap of another size than %dx%d\n",
                   argv[1], width, height);
      return 1;
    }
    double rows = white_share(flat, 0, 0, width, band);
    double columns = white_share(flat, 0, 0, band, height);
    double inside = white_share(flat, band, band, width - 2 * band, height - 2 * band);
    double edge_rows = white_share(after, 0, edge_row, width, band);
    std::printf("%-5d %8.4f %8.4f %8.4f %8.4f", grey, rows, columns, inside, edge_rows);
    for (double share : {rows, columns, edge_rows})
      if (inside > 0)
        std::printf(" %8.3f", share / inside);
      else
        std::printf(" %8s", "-");
    std::printf("\n");
  }
  std::remove(in.c_str());
  std::remove(out.c_str());
  g_rmdir(folder);
  g_free(folder);
  vips_shutdown();
  return 0;
}
