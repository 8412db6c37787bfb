#include "picture/read.h"

#include "format/signature.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gmodule.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

// libvips's warnings about the picture being read, such as "not enough
// data" from a PNG decoder that then reports only a read error: kept for
// its message rather than printed, from whichever thread of libvips's.
static std::mutex warnings_lock;
static std::string warnings;

static void keep_warning(const char *, GLogLevelFlags, const char *message, void *) {
  std::lock_guard<std::mutex> hold(warnings_lock);
  if (warnings.size() < 4096)
    warnings.append(message).append("\n");
}

// The warnings kept since the last call.
static std::string take_warnings() {
  std::lock_guard<std::mutex> hold(warnings_lock);
  std::string kept;
  kept.swap(warnings);
  return kept;
}

// libvips loads its modules (HEIF, JPEG XL, PDF, OpenSlide, ImageMagick's
// formats) and the large libraries they link as it starts, a cost at every
// start that most pictures do not need. Started with its home in a folder
// that does not exist, it loads none; they are loaded, from the folder it
// would have used, when a picture comes that none of its built-in loaders
// reads. Empty once they are loaded.
static std::string module_folder;

static void load_modules() {
  GDir *dir = g_dir_open(module_folder.c_str(), 0, nullptr);
  while (const char *name = dir != nullptr ? g_dir_read_name(dir) : nullptr) {
    if (!g_str_has_suffix(name, "." G_MODULE_SUFFIX))
      continue;
    std::string path = module_folder + "/" + name;
    if (GModule *module = g_module_open(path.c_str(), G_MODULE_BIND_LAZY))
      g_module_make_resident(module);
  }
  if (dir != nullptr)
    g_dir_close(dir);
  module_folder.clear();
  // The loaders just added are blocked as the others are.
  vips_block_untrusted_set(TRUE);
}

bool start_picture_reading(const char *argv0, std::string *problem) {
  // libvips's own folder, or under a VIPSHOME that names another prefix,
  // the folder of that name there (lib, lib64, x86_64-linux-gnu...).
  const char *home = std::getenv("VIPSHOME");
  std::string libdir = home != nullptr && std::strcmp(home, VIPS_PREFIX) != 0
                           ? home + std::string(std::strrchr("/" VIPS_LIBDIR, '/'))
                           : VIPS_LIBDIR;
  module_folder = libdir + "/vips-modules-" + std::to_string(vips_version(0)) + "." +
                  std::to_string(vips_version(1));
  std::string kept_home = home != nullptr ? home : "";
  setenv("VIPSHOME", "/nonexistent/img2bitgraph", 1);
  int failed = VIPS_INIT(argv0);
  if (home != nullptr)
    setenv("VIPSHOME", kept_home.c_str(), 1);
  else
    unsetenv("VIPSHOME");
  if (failed != 0) {
    *problem = take_vips_error();
    return false;
  }
  // Each picture is read once: a cache would only hold on to their memory.
  vips_cache_set_max(0);
  vips_block_untrusted_set(TRUE);
  g_log_set_handler(
      "VIPS", static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE),
      keep_warning, nullptr);
  return true;
}

void end_picture_reading() {
  vips_shutdown();
}

namespace {

// The format a loader of libvips reads, by its type name
// (VipsForeignLoadJpegFile and so on).
constexpr struct {
  const char *part;
  const char *format;
} loader_formats[] = {{"Jpeg", "JPEG"},   {"Png", "PNG"},   {"Gif", "GIF"},
                      {"Webp", "WebP"},   {"Tiff", "TIFF"}, {"Heif", "HEIF"},
                      {"Ppm", "PNM"},     {"Svg", "SVG"},   {"Jp2k", "JPEG 2000"},
                      {"Jxl", "JPEG XL"}, {"Pdf", "PDF"},   {"Rad", "Radiance"},
                      {"Vips", "VIPS"},   {"Csv", "CSV"},   {"Matrix", "matrix"}};

const char *loader_format(const char *loader) {
  // Every name starts so; what follows names the format.
  const char *prefix = "VipsForeignLoad";
  if (std::strncmp(loader, prefix, std::strlen(prefix)) == 0)
    loader += std::strlen(prefix);
  for (const auto &entry : loader_formats)
    if (std::strstr(loader, entry.part) != nullptr)
      return entry.format;
  return "picture";
}

bool is_jpeg_loader(const char *loader) {
  return std::strstr(loader, "Jpeg") != nullptr;
}

// Whether libvips's message says that the picture's data ended early.
bool says_cut_short(const std::string &message) {
  static const char *const phrases[] = {
      "runcated",    "remature end",   "end of file",     "EOF",
      "ended early", "unexpected end", "not enough data", "out of data"};
  for (const char *phrase : phrases)
    if (message.find(phrase) != std::string::npos)
      return true;
  return false;
}

// What was wrong with a picture of format that libvips failed to read or
// decode, after its message.
std::string damage(const std::string &format, const std::string &message) {
  std::string what = says_cut_short(message + "\n" + take_warnings())
                         ? "a " + format + " image cut short"
                         : "a damaged " + format + " image";
  return message.empty() ? what : what + ": " + message;
}

// Where a picture is read from: a file by name, or standard input through a
// libvips source.
struct picture_input {
  const char *path;
  VipsSource *source;
};

// Opens the picture at its header (no pixel is decoded), as libvips's loader
// for its format would, decoding a JPEG at 1/shrink of its size.
VipsImage *open_picture(const picture_input &input, const char *loader, int shrink) {
  VipsImage *picture = nullptr;
  bool jpeg = is_jpeg_loader(loader);
  if (input.path != nullptr) {
    if (jpeg)
      vips_jpegload(input.path, &picture, "shrink", shrink, "access",
                    VIPS_ACCESS_SEQUENTIAL, "fail_on", VIPS_FAIL_ON_TRUNCATED, nullptr);
    else
      picture = vips_image_new_from_file(input.path, "access", VIPS_ACCESS_SEQUENTIAL,
                                         "fail_on", VIPS_FAIL_ON_TRUNCATED, nullptr);
  } else {
    if (jpeg)
      vips_jpegload_source(input.source, &picture, "shrink", shrink, "access",
                           VIPS_ACCESS_SEQUENTIAL, "fail_on", VIPS_FAIL_ON_TRUNCATED,
                           nullptr);
    else
      picture =
          vips_image_new_from_source(input.source, "", "access", VIPS_ACCESS_SEQUENTIAL,
                                     "fail_on", VIPS_FAIL_ON_TRUNCATED, nullptr);
  }
  return picture;
}

// What the first bytes say the input is, for a message about an input that
// no loader reads.
std::string not_a_picture(const unsigned char *bytes, std::size_t size) {
  if (size == 0)
    return "empty, not a picture";
  const char *name = file_format_name(recognize_signature(bytes, size));
  if (name[0] != '\0')
    return std::string("not a picture that libvips reads: ") + name;
  return "not a picture (in no format that libvips reads)";
}

// Checks that path can be read as a file, and sniffs its first bytes.
bool check_file(const char *path, unsigned char *bytes, std::size_t *size,
                std::string *problem) {
  std::FILE *file = std::fopen(path, "rb");
  if (file == nullptr) {
    *problem = errno == ENOENT ? "not found"
                               : std::string("cannot be read: ") + std::strerror(errno);
    return false;
  }
  struct stat status;
  if (fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode)) {
    std::fclose(file);
    *problem = "a folder, not a picture";
    return false;
  }
  *size = std::fread(bytes, 1, signature_size, file);
  std::fclose(file);
  return true;
}

// The loader's name for the input, or null when no loader of libvips takes
// it, with problem set.
const char *find_loader(const picture_input &input, std::string *problem) {
  unsigned char bytes[signature_size];
  std::size_t size = 0;
  const char *loader = nullptr;
  if (input.path != nullptr) {
    if (!check_file(input.path, bytes, &size, problem))
      return nullptr;
    if (size > 0)
      loader = vips_foreign_find_load(input.path);
  } else {
    unsigned char *data = nullptr;
    gint64 got = vips_source_sniff_at_most(input.source, &data, signature_size);
    if (got > 0) {
      size = static_cast<std::size_t>(got);
      std::memcpy(bytes, data, size);
      loader = vips_foreign_find_load_source(input.source);
    } else if (got < 0) {
      *problem = "cannot be read: " + take_vips_error();
      return nullptr;
    }
  }
  if (loader == nullptr && size > 0 && !module_folder.empty()) {
    vips_error_clear();
    load_modules();
    loader = input.path != nullptr ? vips_foreign_find_load(input.path)
                                   : vips_foreign_find_load_source(input.source);
  }
  if (loader == nullptr) {
    vips_error_clear();
    *problem = not_a_picture(bytes, size);
  }
  return loader;
}

bool read_from(const picture_input &input, const picture_options &options,
               grey_picture *grey, std::string *problem) {
  const char *loader = find_loader(input, problem);
  if (loader == nullptr)
    return false;
  std::string format = loader_format(loader);
  VipsImage *header = open_picture(input, loader, 1);
  if (header == nullptr) {
    std::string message = take_vips_error();
    // A loader that libvips does not trust with input from anywhere (its
    // ImageMagick one, say) is blocked (start_picture_reading).
    if (message.find("is blocked") != std::string::npos)
      *problem = "not a picture that libvips reads safely (" + message + ")";
    else
      *problem = damage(format, message);
    return false;
  }
  picture_size size = upright_size(header);
  long long pixels = static_cast<long long>(size.width) * size.height;
  if (pixels > options.max_pixels) {
    g_object_unref(header);
    *problem = "too large: a " + format + " image of " + std::to_string(size.width) +
               " x " + std::to_string(size.height) + " pixels, more than " +
               std::to_string(options.max_pixels) + " (--max-pixels)";
    return false;
  }
  picture_size fitted = fit_within(size, options.box, options.enlarge);
  VipsImage *picture = header;
  int shrink = is_jpeg_loader(loader) ? decoder_shrink(size, fitted) : 1;
  if (shrink > 1) {
    picture = open_picture(input, loader, shrink);
    g_object_unref(header);
    if (picture == nullptr) {
      *problem = damage(format, take_vips_error());
      return false;
    }
  }
  std::string message;
  bool done = render_grey(picture, fitted, options.black_background, grey, &message);
  g_object_unref(picture);
  if (!done)
    *problem = damage(format, message);
  return done;
}

} // namespace

bool read_picture(const char *path, const picture_options &options, grey_picture *grey,
                  std::string *problem) {
  take_warnings();
  picture_input input = {path, nullptr};
  // Standard input, and a file that is no regular file (a FIFO, or a shell's
  // <(...)), can be read only once: through a source, which keeps what the
  // loaders look at twice.
  int fd = path == nullptr ? 0 : -1;
  struct stat status;
  if (path != nullptr && stat(path, &status) == 0 && !S_ISREG(status.st_mode) &&
      !S_ISDIR(status.st_mode)) {
    fd = open(path, O_RDONLY);
    if (fd < 0) {
      *problem = std::string("cannot be read: ") + std::strerror(errno);
      return false;
    }
    input.path = nullptr;
  }
  if (fd >= 0) {
    input.source = vips_source_new_from_descriptor(fd);
    if (input.source == nullptr) {
      *problem = "cannot be read: " + take_vips_error();
      if (fd > 0)
        close(fd);
      return false;
    }
  }
  bool done = read_from(input, options, grey, problem);
  if (input.source != nullptr)
    g_object_unref(input.source);
  if (fd > 0)
    close(fd);
  return done;
}
