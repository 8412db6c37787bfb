#include "picture/read.h"

#include "picture/render.h"

#include "format/signature.h"
#include "picture/pnm_header.h"
#include "picture/pnm_raster.h"
#include "picture/reason.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gmodule.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// libvips's warnings about the picture being read, such as a JPEG
// decoder's "premature end of data segment" for data that stops before its
// end marker: kept for the picture's message rather than printed, from
// whichever thread of libvips's.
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

// Only the loaders that libvips counts as safe for untrusted input, and its
// PNM loader, which it does not count so but which reads a format as plain
// as its header; fuzzed here through fuzz_picture.
static void block_untrusted_loaders() {
  vips_block_untrusted_set(TRUE);
  vips_operation_block_set("VipsForeignLoadPpm", FALSE);
}

// libvips loads its modules (HEIF, JPEG XL, PDF, OpenSlide, ImageMagick's
// formats) and the large libraries they link as it starts, a cost at every
// start that most pictures do not need. Started with its home in a folder
// that does not exist, it loads none; they are loaded, from the folder it
// would have used, when a picture needs one. Empty once they are loaded.
static std::string module_folder;

static void load_modules() {
  if (module_folder.empty())
    return;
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
  block_untrusted_loaders();
}

// The C library keeps memory in a pool for each thread that allocates: what
// one of libvips's threads freed, another could not take, and over a batch
// each pool would grow to the largest picture it worked on. One pool for
// all keeps a batch to its largest picture.
static void share_one_memory_pool() {
#ifdef __GLIBC__
  mallopt(M_ARENA_MAX, 1);
#endif
}

// Before each picture, when the pool holds more than a photo's worth of free
// memory, it is given back; less is kept, as giving it back and taking it
// again costs time.
static void give_back_memory() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 33)
  if (mallinfo2().fordblks > 64 * 1024 * 1024)
    malloc_trim(0);
#endif
}

bool start_picture_reading(const char *argv0, std::string *problem) {
  share_one_memory_pool();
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
  // Each of libvips's threads holds its own strips (a row's width, in
  // floats where the picture is converted): two, one decoding while the
  // other is taken, keep a run's memory the same on a machine of any size.
  if (vips_concurrency_get() > 2)
    vips_concurrency_set(2);
  block_untrusted_loaders();
  g_log_set_handler(
      "VIPS", static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE),
      keep_warning, nullptr);
  return true;
}

void end_picture_reading() {
  vips_shutdown();
}

namespace {

// How a format's loader holds a picture while it decodes it.
enum class decoding {
  strips,     // a strip of rows at a time, as they are asked for
  whole,      // the whole picture at once, at its full size
  interlaced, // a strip at a time, but an interlaced PNG or a JPEG in
              // several scans whole (a JPEG's coefficients)
  webp,       // whole, at the size it is scaled to as it is decoded; a
              // lossless or extended one also whole at its full size inside
  tiles,      // a strip at a time, but a tiled TIFF a row of tiles at a
              // time, and a TIFF through a pipe held whole as it came
};

// The loader that reads each format, by the signature of its first bytes,
// and the bytes it holds per pixel of a picture decoded whole (of a row of
// tiles, for a tiled TIFF): so many, plus so many per byte of a decoded
// pixel's samples.
struct format_reader {
  file_format format;
  const char *loader; // libvips's name for its loader from a source
  bool in_module;     // the loader is in one of libvips's modules
  bool pnm;           // PBM, PGM or PPM: its header checked first (pnm_header.h),
                      // its bytes as they pass (pnm_raster.h), and a file
                      // read unmapped (libvips would map it whole)
  decoding held;
  double bytes_per_pixel;
  double bytes_per_sample_byte;
};

constexpr format_reader readers[] = {
    {file_format::jpeg, "jpegload_source", false, false, decoding::interlaced, 0, 2},
    {file_format::png, "pngload_source", false, false, decoding::interlaced, 0, 1.1},
    {file_format::tiff, "tiffload_source", false, false, decoding::tiles, 0, 1},
    {file_format::gif, "gifload_source", false, false, decoding::whole, 6, 0},
    {file_format::webp, "webpload_source", false, false, decoding::webp, 5, 0},
    {file_format::heif, "heifload_source", true, false, decoding::whole, 0, 2.5},
    {file_format::avif, "heifload_source", true, false, decoding::whole, 0, 2.5},
    {file_format::pbm, "ppmload_source", false, true, decoding::strips, 0, 0},
    {file_format::pgm, "ppmload_source", false, true, decoding::strips, 0, 0},
    {file_format::ppm, "ppmload_source", false, true, decoding::strips, 0, 0},
};

const format_reader *reader_for(file_format format) {
  for (const format_reader &reader : readers)
    if (reader.format == format)
      return &reader;
  return nullptr;
}

// The most that a picture decoded whole may take, so that a run stays well
// under 400 MiB with libvips's own needs and the rendering's.
constexpr double whole_budget = 320.0 * 1024 * 1024;

// The most bytes standard input (or a pipe) may bring. A loader that needs
// to seek, as TIFF's does, holds the whole input in memory.
constexpr long long input_limit = 256LL * 1024 * 1024;

// The first bytes of an input, enough for its signature, the header fields
// read below and the header of a PNM image with a few comments.
constexpr std::size_t header_size = 1024;

struct picture_input {
  VipsSource *source = nullptr;
  int fd = -1;          // the descriptor that img2bitgraph opened, or -1
  bool regular = false; // a file, not a pipe or a device
  // The picture in memory (read_picture_bytes), or null.
  const unsigned char *memory = nullptr;
  std::size_t memory_size = 0;
  unsigned char header[header_size] = {};
  std::size_t header_length = 0;
  // Through a source of img2bitgraph's own: the most it may read (a pipe or
  // a device: input_limit), what it has read, and whether it went past.
  long long limit = 0;
  long long taken = 0;
  bool too_long = false;
  // What was read through that source while sniffed is set, and how much of
  // it the PNM source has read again.
  bool sniffed = false;
  std::string early;
  std::size_t early_read = 0;
  // A PNM image: its bytes as the loader reads them, those of out from
  // out_read on still to hand it, and whether the input has ended.
  pnm_raster pnm;
  std::string out;
  std::size_t out_read = 0;
  bool ended = false;
  // A TIFF's tiles, from its first directory ({0, 0}: in strips), and the
  // bytes of it held in memory, as a pipe's TIFF is.
  picture_size tile = {0, 0};
  long long held_input = 0;
  // A JPEG's frame marker: SOF2 (progressive) and so on.
  unsigned char jpeg_frame = 0;
};

int descriptor(const picture_input &input) {
  return input.fd >= 0 ? input.fd : 0;
}

// Reads at most length bytes of input into buffer: from its memory, or from
// its descriptor up to its limit.
gint64 read_input(picture_input *input, void *buffer, gint64 length) {
  if (input->memory != nullptr) {
    std::size_t size = std::min<std::size_t>(static_cast<std::size_t>(length),
                                             input->memory_size - input->taken);
    std::memcpy(buffer, input->memory + input->taken, size);
    input->taken += static_cast<long long>(size);
    return static_cast<gint64>(size);
  }
  int fd = descriptor(*input);
  long long left = input->limit - input->taken;
  // At the limit, one byte more tells an input that ends there from one that
  // goes on.
  char extra;
  void *into = left > 0 ? buffer : &extra;
  std::size_t size =
      left > 0 ? static_cast<std::size_t>(std::min<long long>(length, left)) : 1;
  ssize_t got;
  do
    got = read(fd, into, size);
  while (got < 0 && errno == EINTR);
  if (got > 0 && left <= 0) {
    input->too_long = true;
    return -1;
  }
  if (got > 0)
    input->taken += got;
  return got;
}

gint64 read_bounded(VipsSourceCustom *, void *buffer, gint64 length, void *user) {
  auto *input = static_cast<picture_input *>(user);
  gint64 got = read_input(input, buffer, length);
  if (got > 0 && input->sniffed)
    input->early.append(static_cast<const char *>(buffer), static_cast<std::size_t>(got));
  return got;
}

// Hands the loader a PNM image's bytes through pnm_raster: the input from
// its first byte, those already read again first. On a fault, fails with
// it in input->pnm.
gint64 read_pnm(VipsSourceCustom *, void *buffer, gint64 length, void *user) {
  auto *input = static_cast<picture_input *>(user);
  while (input->out_read == input->out.size()) {
    input->out.clear();
    input->out_read = 0;
    if (input->ended || pnm_raster_whole(input->pnm))
      return 0;
    unsigned char chunk[16384];
    gint64 got;
    if (input->early_read < input->early.size()) {
      got = static_cast<gint64>(input->early.copy(reinterpret_cast<char *>(chunk),
                                                  sizeof chunk, input->early_read));
      input->early_read += static_cast<std::size_t>(got);
    } else {
      got = read_input(input, chunk, sizeof chunk);
    }
    if (got < 0)
      return -1;
    input->ended = got == 0;
    bool fine = input->ended
                    ? pnm_raster_end(&input->pnm, &input->out)
                    : pnm_raster_take(&input->pnm, chunk, static_cast<std::size_t>(got),
                                      &input->out);
    if (!fine) {
      vips_error("img2bitgraph", "%s", input->pnm.fault.c_str());
      return -1;
    }
  }
  std::size_t size = std::min<std::size_t>(static_cast<std::size_t>(length),
                                           input->out.size() - input->out_read);
  std::memcpy(buffer, input->out.data() + input->out_read, size);
  input->out_read += size;
  return static_cast<gint64>(size);
}

// A source of img2bitgraph's own on input, which read fills; libvips
// cannot map it.
VipsSource *own_source(picture_input *input,
                       gint64 (*read)(VipsSourceCustom *, void *, gint64, void *)) {
  VipsSourceCustom *custom = vips_source_custom_new();
  g_signal_connect(custom, "read", G_CALLBACK(read), input);
  return VIPS_SOURCE(custom);
}

// Opens path (null: standard input) as a source.
bool open_input(const char *path, picture_input *input, std::string *problem) {
  int fd = 0;
  if (path != nullptr) {
    fd = open(path, O_RDONLY);
    if (fd < 0) {
      *problem = errno == ENOENT ? "not found"
                                 : std::string("cannot be read: ") + std::strerror(errno);
      return false;
    }
    input->fd = fd;
  }
  struct stat status;
  if (fstat(fd, &status) != 0) {
    *problem = std::string("cannot be read: ") + std::strerror(errno);
    return false;
  }
  if (S_ISDIR(status.st_mode)) {
    *problem = "a folder, not a picture";
    return false;
  }
  input->regular = S_ISREG(status.st_mode);
  // A pipe, a terminal or a device can be read only once, and may never
  // end: read through a source that stops at input_limit.
  input->limit = input_limit;
  input->source = input->regular ? vips_source_new_from_descriptor(fd)
                                 : own_source(input, read_bounded);
  return true;
}

// Keeps the first bytes of input's source.
bool sniff_header(picture_input *input, std::string *problem) {
  if (input->source == nullptr) {
    *problem = "cannot be read: " + take_vips_error();
    return false;
  }
  unsigned char *bytes = nullptr;
  input->sniffed = true;
  gint64 got = vips_source_sniff_at_most(input->source, &bytes, header_size);
  input->sniffed = false;
  if (got < 0) {
    *problem = "cannot be read: " + take_vips_error();
    return false;
  }
  input->header_length = static_cast<std::size_t>(got);
  std::memcpy(input->header, bytes, input->header_length);
  return true;
}

void close_input(picture_input *input) {
  if (input->source != nullptr)
    g_object_unref(input->source);
  if (input->fd >= 0)
    close(input->fd);
}

// The picture that reader's loader makes of input, its pixels decoded only
// as they are asked for; a WebP decoded at 1/shrink of its size.
// Null on failure, with libvips's error pending.
VipsImage *load(const format_reader &reader, picture_input *input, int shrink) {
  VipsOperation *operation = vips_operation_new(reader.loader);
  if (operation == nullptr)
    return nullptr;
  g_object_set(operation, "source", input->source, "access", VIPS_ACCESS_SEQUENTIAL,
               "fail_on", VIPS_FAIL_ON_TRUNCATED, nullptr);
  // A JPEG decoder only warns of data that stops or breaks off before the
  // last row, and gives the rows it lacks flat grey. It is left at its full
  // size, though it could shrink the picture by 2, 4 or 8 faster: that
  // would average sRGB values, not light, and darken fine detail.
  if (reader.format == file_format::jpeg)
    g_object_set(operation, "fail_on", VIPS_FAIL_ON_WARNING, nullptr);
  if (reader.format == file_format::webp)
    g_object_set(operation, "scale", 1.0 / shrink, nullptr);
  VipsImage *picture = nullptr;
  if (vips_cache_operation_buildp(&operation) == 0)
    g_object_get(operation, "out", &picture, nullptr);
  vips_object_unref_outputs(VIPS_OBJECT(operation));
  g_object_unref(operation);
  return picture;
}

// Whether a WebP's first bytes hold a plain lossy picture ("VP8 "), which is
// decoded a few rows at a time inside, at the size it is scaled to; a
// lossless or extended one ("VP8L", "VP8X") is held whole at its full size
// as well.
bool plain_lossy_webp(const picture_input &input) {
  return input.header_length >= 16 && std::memcmp(input.header + 12, "VP8 ", 4) == 0;
}

// Whether the loader marked picture interlaced: an interlaced PNG, or a
// JPEG in several scans (a progressive one, or a sequential one whose
// components come in scans of their own).
bool interlaced(VipsImage *picture) {
  int marked = 0;
  return vips_image_get_typeof(picture, "interlaced") != 0 &&
         vips_image_get_int(picture, "interlaced", &marked) == 0 && marked != 0;
}

// The unsigned number of size bytes at p, big-endian or little-endian.
unsigned long long number_at(const unsigned char *p, int size, bool big_endian) {
  unsigned long long value = 0;
  for (int i = 0; i < size; ++i)
    value |= static_cast<unsigned long long>(p[big_endian ? i : size - 1 - i])
             << (8 * (size - 1 - i));
  return value;
}

// A PNG's width and height, from its header, before libvips reads it: a
// side it would not take makes it fail with no reason.
picture_size png_size(const picture_input &input) {
  if (input.header_length < 24)
    return {0, 0};
  return {
      static_cast<int>(std::min(number_at(input.header + 16, 4, true), 0x7FFFFFFFull)),
      static_cast<int>(std::min(number_at(input.header + 20, 4, true), 0x7FFFFFFFull))};
}

// "a PNG image" and so on, for messages.
std::string format_name(const format_reader &reader) {
  return file_format_name(reader.format);
}

std::string pixels_text(picture_size size) {
  return std::to_string(size.width) + " x " + std::to_string(size.height) + " pixels";
}

// Reads length bytes at offset of source into into: false when the source
// ends before them or cannot be read.
bool read_at(VipsSource *source, unsigned long long offset, unsigned char *into,
             std::size_t length) {
  if (offset > static_cast<unsigned long long>(LLONG_MAX) ||
      vips_source_seek(source, static_cast<gint64>(offset), SEEK_SET) !=
          static_cast<gint64>(offset))
    return false;
  while (length > 0) {
    gint64 got = vips_source_read(source, into, length);
    if (got <= 0)
      return false;
    into += got;
    length -= static_cast<std::size_t>(got);
  }
  return true;
}

// The tile size of the first picture of a TIFF (classic or BigTIFF), from
// the TileWidth and TileLength fields (322 and 323) of its first directory,
// which may lie anywhere in the file; {0, 0} for one in strips, or whose
// directory cannot be read (its loader then says why). Leaves the source
// where it was read last: rewind it before loading.
picture_size tiff_tile_size(VipsSource *source) {
  unsigned char head[16];
  if (!read_at(source, 0, head, sizeof head))
    return {0, 0};
  bool big_endian = head[0] == 'M';
  bool big_tiff = number_at(head + 2, 2, big_endian) == 43;
  // Classic: a count of 2 bytes, entries of 12 with 4-byte counts and
  // values; BigTIFF: 8, 20, 8.
  int count_size = big_tiff ? 8 : 2;
  int entry_size = big_tiff ? 20 : 12;
  int number_size = big_tiff ? 8 : 4;
  unsigned long long directory =
      number_at(head + (big_tiff ? 8 : 4), number_size, big_endian);
  unsigned char count_bytes[8];
  if (!read_at(source, directory, count_bytes, count_size))
    return {0, 0};
  // Its fields come in the order of their tags: the tiles' within the first
  // few dozen.
  unsigned long long entries =
      std::min(number_at(count_bytes, count_size, big_endian), 256ull);
  std::vector<unsigned char> table(entries * entry_size);
  if (!read_at(source, directory + count_size, table.data(), table.size()))
    return {0, 0};
  picture_size tile = {0, 0};
  for (unsigned long long i = 0; i < entries; ++i) {
    const unsigned char *entry = table.data() + i * entry_size;
    unsigned long long tag = number_at(entry, 2, big_endian);
    unsigned long long type = number_at(entry + 2, 2, big_endian);
    const unsigned char *value = entry + 4 + number_size;
    // SHORT, LONG or (in a BigTIFF, whose fields hold 8 bytes) LONG8, the
    // first value in the field itself
    unsigned long long number = type == 3                ? number_at(value, 2, big_endian)
                                : type == 4              ? number_at(value, 4, big_endian)
                                : type == 16 && big_tiff ? number_at(value, 8, big_endian)
                                                         : 0;
    int side = static_cast<int>(std::min(number, 0x7FFFFFFFull));
    if (tag == 322)
      tile.width = side;
    else if (tag == 323)
      tile.height = side;
  }
  if (tile.width <= 0 || tile.height <= 0)
    return {0, 0};
  return tile;
}

// The most bytes of metadata (EXIF, text, colour profiles) before a PNG's
// or a JPEG's pixels that a picture may bring: its loader holds them whole,
// two or three times over. A camera's photo brings less than a megabyte.
constexpr unsigned long long metadata_limit = 16 * 1024 * 1024;

// Whether a PNG's chunk of type holds metadata that its loader keeps.
bool png_metadata(const unsigned char *type) {
  for (const char *kept : {"eXIf", "tEXt", "zTXt", "iTXt", "iCCP"})
    if (std::memcmp(type, kept, 4) == 0)
      return true;
  return false;
}

// A PNG's metadata chunks before its first IDAT chunk, from their headers:
// each chunk's length and type, its data skipped.
// Reads no further than just past metadata_limit.
unsigned long long png_metadata_bytes(VipsSource *source) {
  unsigned long long bytes = 0;
  unsigned long long at = 8; // past the signature
  unsigned char head[8];
  while (bytes <= metadata_limit && read_at(source, at, head, sizeof head) &&
         std::memcmp(head + 4, "IDAT", 4) != 0) {
    unsigned long long length = number_at(head, 4, true);
    if (png_metadata(head + 4))
      bytes += length;
    at += 12 + length; // the length, the type, the data and its CRC
  }
  return bytes;
}

// A JPEG's application segments (APP0 to APP15: EXIF, XMP, colour profiles
// and others, which its loader keeps) before its first scan, from their
// markers and lengths, their data skipped; its frame marker (SOF0 to SOF15)
// into frame. Reads no further than just past metadata_limit.
unsigned long long jpeg_metadata_bytes(VipsSource *source, unsigned char *frame) {
  unsigned long long bytes = 0;
  unsigned long long at = 2; // past the start marker
  unsigned char marker[4];
  while (bytes <= metadata_limit && read_at(source, at, marker, 2)) {
    if (marker[0] != 0xFF)
      break; // not a marker: the loader says what is wrong
    if (marker[1] == 0xFF) {
      at += 1; // a fill byte
      continue;
    }
    if (marker[1] == 0xDA || marker[1] == 0xD9)
      break; // the first scan, or the end
    if (!read_at(source, at + 2, marker + 2, 2))
      break;
    unsigned long long length = number_at(marker + 2, 2, true);
    if (marker[1] >= 0xE0 && marker[1] <= 0xEF)
      bytes += length;
    // SOF0 to SOF15, but DHT, JPG and DAC, which share their range
    if (marker[1] >= 0xC0 && marker[1] <= 0xCF && marker[1] != 0xC4 &&
        marker[1] != 0xC8 && marker[1] != 0xCC)
      *frame = marker[1];
    at += 2 + length;
  }
  return bytes;
}

// Refuses a PNG or a JPEG that brings more metadata than img2bitgraph reads.
// False with the problem; the source rewound.
bool check_metadata(const format_reader &reader, picture_input *input,
                    std::string *problem) {
  if (reader.format != file_format::png && reader.format != file_format::jpeg)
    return true;
  unsigned long long bytes = reader.format == file_format::png
                                 ? png_metadata_bytes(input->source)
                                 : jpeg_metadata_bytes(input->source, &input->jpeg_frame);
  vips_error_clear();
  if (input->too_long) {
    *problem = too_long_message(input_limit);
    return false;
  }
  if (vips_source_rewind(input->source) != 0) {
    *problem = "cannot be read: " + take_vips_error();
    return false;
  }
  if (bytes <= metadata_limit)
    return true;
  *problem = "too much metadata: " + format_name(reader) + " brings more than " +
             std::to_string(metadata_limit) +
             " bytes of EXIF, text or colour profiles before its pixels, which "
             "img2bitgraph does not read: remove its metadata first";
  return false;
}

// Finds a TIFF's tiles and, for a TIFF through a pipe, the bytes of it that
// its loader holds: the whole input, which it reads to seek in it. False
// when a pipe brought more than input_limit; the source rewound.
bool read_tiff_layout(picture_input *input) {
  input->tile = tiff_tile_size(input->source);
  if (!input->regular && input->limit > 0) {
    gint64 length = vips_source_length(input->source);
    input->held_input = std::max<gint64>(length, 0);
  }
  if (input->too_long)
    return false;
  return vips_source_rewind(input->source) == 0;
}

// The pixels that decoding a picture of size full in tiles of size tile
// holds (0 when it is not tiled), each tile decoded whole, however little
// of it the picture covers: as many as three rows of tiles (those that
// libvips's loader keeps, and the strips taken from them, converted), and
// one tile more for each of libvips's two threads.
double tile_pixels_held(picture_size full, picture_size tile) {
  if (tile.width <= 0 || tile.height <= 0)
    return 0;
  double across = std::ceil(static_cast<double>(full.width) / tile.width);
  return (3 * across + 2) * tile.width * tile.height;
}

// The bytes that decoding picture (full, at its full size) holds at once,
// by how its loader holds it.
double bytes_held(const format_reader &reader, const picture_input &input,
                  VipsImage *picture, picture_size full) {
  double full_pixels = static_cast<double>(full.width) * full.height;
  double per_pixel = reader.bytes_per_pixel +
                     reader.bytes_per_sample_byte * VIPS_IMAGE_SIZEOF_PEL(picture);
  switch (reader.held) {
  case decoding::strips:
    return 0;
  case decoding::interlaced:
    return interlaced(picture) ? per_pixel * full_pixels : 0;
  case decoding::whole:
    return per_pixel * full_pixels;
  case decoding::webp:
    // libvips's frame, of four bands at most, at the size decoded
    if (plain_lossy_webp(input))
      return 4.0 * vips_image_get_width(picture) * vips_image_get_height(picture);
    return per_pixel * full_pixels;
  case decoding::tiles:
    return static_cast<double>(input.held_input) +
           per_pixel * tile_pixels_held(full, input.tile);
  }
  return 0;
}

// Whether a JPEG's frame marker is one of a progressive JPEG (SOF2, SOF6,
// SOF10, SOF14). A sequential one whose components come in scans of their
// own is decoded whole as well.
bool progressive_frame(unsigned char frame) {
  return frame == 0xC2 || frame == 0xC6 || frame == 0xCA || frame == 0xCE;
}

// Refuses a picture whose pixels, or whose decoding, would be too many.
bool check_size(const format_reader &reader, const picture_input &input,
                VipsImage *picture, picture_size full, const picture_options &options,
                std::string *problem) {
  long long pixels = static_cast<long long>(full.width) * full.height;
  if (pixels > options.max_pixels) {
    *problem = "too large: " + format_name(reader) + " of " + pixels_text(full) +
               ", more than " + std::to_string(options.max_pixels) + " (--max-pixels)";
    return false;
  }
  if (options.max_pixels_given)
    return true;
  double held = bytes_held(reader, input, picture, full);
  if (held <= whole_budget)
    return true;
  if (reader.held == decoding::tiles) {
    // The most pixels in a row of tiles whose decoding fits, beside the
    // input held.
    double per_pixel = (held - input.held_input) / tile_pixels_held(full, input.tile);
    double tile = static_cast<double>(input.tile.width) * input.tile.height;
    long long limit = static_cast<long long>(
        ((whole_budget - input.held_input) / per_pixel - 2 * tile) / 3);
    *problem = "too large to decode: " + format_name(reader) + " of " +
               pixels_text(full) + " in tiles of " + std::to_string(input.tile.width) +
               " x " + std::to_string(input.tile.height) +
               " is decoded a row of tiles at a time, and img2bitgraph takes rows of at "
               "most " +
               std::to_string(limit) + " pixels of it (--max-pixels sets the limit)";
    return false;
  }
  // The most pixels of this format and kind whose decoding fits.
  long long limit = static_cast<long long>(pixels * (whole_budget / held));
  const char *kind = reader.held != decoding::interlaced   ? ""
                     : reader.format != file_format::jpeg  ? ", interlaced,"
                     : progressive_frame(input.jpeg_frame) ? ", progressive,"
                                                           : ", in several scans,";
  *problem = "too large to decode: " + format_name(reader) + " of " + pixels_text(full) +
             kind + " is decoded whole, and img2bitgraph takes at most " +
             std::to_string(limit) + " pixels of it (--max-pixels sets the limit)";
  return false;
}

// Why a picture that was found to be of reader's format could not be read,
// from libvips's message and warnings.
std::string damage_message(const format_reader &reader, const std::string &message,
                           const std::string &warnings) {
  return describe_damage(format_name(reader), message, warnings);
}

// What a fault found in a PNM image (pnm_header.h, pnm_raster.h) tells the
// user.
std::string pnm_problem(const format_reader &reader, const std::string &fault) {
  return fault == "cut short"
             ? format_name(reader) + " cut short"
             : "a damaged " + format_name(reader).substr(2) + ": " + fault;
}

// Refuses, by its first bytes alone, a picture that libvips would misread or
// refuse without a reason, and a format whose loader is not installed. A
// PNM image's header goes into *pnm.
bool check_header(const format_reader &reader, const picture_input &input,
                  pnm_header *pnm, std::string *problem) {
  if (reader.pnm) {
    std::string fault = pnm_header_fault(input.header, input.header_length,
                                         input.header_length < header_size, pnm);
    if (!fault.empty()) {
      *problem = pnm_problem(reader, fault);
      return false;
    }
  }
  if (reader.format == file_format::png) {
    picture_size size = png_size(input);
    if (size.width > VIPS_MAX_COORD || size.height > VIPS_MAX_COORD) {
      *problem = "too large: " + format_name(reader) + " of " + pixels_text(size) +
                 ", a side more than the " + std::to_string(VIPS_MAX_COORD) +
                 " pixels that libvips reads";
      return false;
    }
  }
  if (vips_type_find("VipsOperation", reader.loader) == 0) {
    *problem = format_name(reader) + ", which this libvips does not read: its module " +
               "for the format is not installed";
    return false;
  }
  return true;
}

// Why reading input failed, when it was not libvips's loader that found
// the fault: "" when it was.
std::string input_problem(const format_reader &reader, const picture_input &input) {
  if (input.too_long)
    return too_long_message(input_limit);
  if (!input.pnm.fault.empty())
    return pnm_problem(reader, input.pnm.fault);
  return "";
}

// Loads the picture from input by reader's loader into loaded[0] (and, when
// its decoder scales it, loaded[1]), checks its size and renders it into
// grey.
bool decode(const format_reader &reader, picture_input *input,
            const picture_options &options, VipsImage **loaded, grey_picture *grey,
            std::string *problem) {
  if (!check_metadata(reader, input, problem))
    return false;
  if (reader.held == decoding::tiles && !read_tiff_layout(input)) {
    vips_error_clear();
    *problem = too_long_message(input_limit);
    return false;
  }
  loaded[0] = load(reader, input, 1);
  if (loaded[0] == nullptr) {
    std::string message = take_vips_error();
    *problem = input_problem(reader, *input);
    if (problem->empty())
      *problem = damage_message(reader, message, take_warnings());
    return false;
  }
  picture_size full = {vips_image_get_width(loaded[0]), vips_image_get_height(loaded[0])};
  picture_size fitted = fit_within(upright_size(loaded[0]), options.box, options.enlarge);
  VipsImage *picture = loaded[0];
  if (reader.format == file_format::webp) {
    int shrink = webp_shrink(full, stored_size(loaded[0], fitted));
    if (shrink > 1) {
      loaded[1] = load(reader, input, shrink);
      if (loaded[1] == nullptr) {
        *problem = damage_message(reader, take_vips_error(), take_warnings());
        return false;
      }
      picture = loaded[1];
    }
  }
  if (!check_size(reader, *input, picture, full, options, problem))
    return false;
  std::string message;
  int maxval = reader.pnm ? pnm_loaded_maxval(input->pnm.header) : 255;
  bool rendered =
      render_grey(picture, fitted, maxval, options.black_background, grey, &message);
  *problem = input_problem(reader, *input);
  if (problem->empty() && !rendered)
    *problem = damage_message(reader, message, take_warnings());
  return problem->empty();
}

// Reads the picture from input, open at its first bytes.
bool read_from(picture_input *input, const picture_options &options, grey_picture *grey,
               std::string *problem) {
  if (input->header_length == 0) {
    *problem = "empty, not a picture";
    return false;
  }
  file_format format = recognize_signature(input->header, input->header_length);
  const format_reader *reader = reader_for(format);
  if (reader == nullptr) {
    *problem = not_a_picture(file_format_name(format));
    return false;
  }
  if (reader->in_module)
    load_modules();
  pnm_header pnm;
  if (!check_header(*reader, *input, &pnm, problem))
    return false;
  // A PNM image is read again from its first byte, through pnm_raster, a
  // strip at a time: libvips would map a file whole, and touch every page.
  if (reader->pnm) {
    if (input->regular) {
      if (lseek(descriptor(*input), 0, SEEK_SET) != 0) {
        *problem = std::string("cannot be read: ") + std::strerror(errno);
        return false;
      }
      input->limit = LLONG_MAX;
      input->taken = 0;
    }
    if (input->memory != nullptr)
      input->taken = 0;
    pnm_raster_start(&input->pnm, pnm);
    g_object_unref(input->source);
    input->source = own_source(input, read_pnm);
  }
  // The images loaded, released together with their context.
  VipsObject *context = VIPS_OBJECT(vips_image_new());
  VipsImage **loaded =
      reinterpret_cast<VipsImage **>(vips_object_local_array(context, 2));
  bool done = decode(*reader, input, options, loaded, grey, problem);
  g_object_unref(context);
  return done;
}

} // namespace

bool read_picture(const char *path, const picture_options &options, grey_picture *grey,
                  std::string *problem) {
  give_back_memory();
  take_warnings();
  vips_error_clear();
  problem->clear();
  picture_input input;
  bool done = open_input(path, &input, problem) && sniff_header(&input, problem) &&
              read_from(&input, options, grey, problem);
  close_input(&input);
  return done;
}

bool read_picture_bytes(const void *bytes, std::size_t size,
                        const picture_options &options, grey_picture *grey,
                        std::string *problem) {
  take_warnings();
  vips_error_clear();
  problem->clear();
  picture_input input;
  input.source = vips_source_new_from_memory(bytes, size);
  input.memory = static_cast<const unsigned char *>(bytes);
  input.memory_size = size;
  bool done = sniff_header(&input, problem) && read_from(&input, options, grey, problem);
  close_input(&input);
  return done;
}
