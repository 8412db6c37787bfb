// The PBM forms read here, byte by byte:
//
//   magic     'P' '1' (plain) or 'P' '4' (raw)
//   header    white space, width, white space, height: the numbers are
//             decimal digits only, 0 to 2147483647; white space is
//             SP HT LF VT FF CR, and '#' starts a comment, which runs to the
//             end of its line and counts as white space
//   raw       exactly one white-space byte after the height (a comment
//             there ends with its line feed), then per row ceil(width / 8)
//             bytes, most significant bit first, 1 = black; the bits past the
//             width are padding and are dropped
//   plain     per pixel one '0' or '1' (1 = black); white space and
//             comments may stand between pixels but are not required
//
// Only the first image is read; nothing after its last row is touched.
#include "pbm/pbm_read.h"

#include "kernels/kernels.h"
#include "run/message.h"
#include "run/streams.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

constexpr int pbm_max_dimension = 2147483647;

static bool is_pbm_space(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

static bool is_decimal_digit(int c) {
  return c >= '0' && c <= '9';
}

static bool record_failure(pbm_failure *failure, pbm_error error, int byte) {
  failure->error = error;
  failure->byte = byte;
  return false;
}

// After end of input or a short read: an error of the stream, or the end.
static bool record_end_of_input(std::FILE *in, pbm_failure *failure, pbm_error at_end) {
  if (std::ferror(in)) {
    failure->system_error = errno;
    return record_failure(failure, pbm_error::read_error, EOF);
  }
  return record_failure(failure, at_end, EOF);
}

// Skips the rest of a comment, up to and including its line feed. Returns the
// line feed, or EOF when the input ends inside the comment.
static int skip_comment(std::FILE *in) {
  int c;
  do
    c = read_byte(in);
  while (c != '\n' && c != EOF);
  return c;
}

// Returns the first byte that is neither white space nor part of a comment.
static int skip_space(std::FILE *in) {
  for (;;) {
    int c = read_byte(in);
    if (c == '#')
      c = skip_comment(in);
    if (!is_pbm_space(c))
      return c;
  }
}

// Whether c, the byte after a header token, ends it: white space, the end
// of the input, or a comment, which is then skipped.
static bool ends_token(std::FILE *in, int c) {
  if (c == '#') {
    skip_comment(in);
    return true;
  }
  return c == EOF || is_pbm_space(c);
}

// Reads one header number after optional white space, and the white-space
// byte or the comment that ends it: the raw form's one separator.
static bool read_number(std::FILE *in, int *value, pbm_error bad, pbm_error too_large,
                        pbm_failure *failure) {
  int c = skip_space(in);
  if (c == EOF)
    return record_end_of_input(in, failure, bad);
  if (!is_decimal_digit(c))
    return record_failure(failure, bad, c);
  std::int64_t n = 0;
  for (; is_decimal_digit(c); c = read_byte(in)) {
    n = n * 10 + (c - '0');
    if (n > pbm_max_dimension)
      return record_failure(failure, too_large, c);
  }
  if (!ends_token(in, c))
    return record_failure(failure, bad, c);
  *value = static_cast<int>(n);
  return true;
}

// A magic that is neither P1 nor P4: reads on as far as it takes for the
// message to name what the input is instead (the run ends here anyway).
static bool record_other_format(std::FILE *in, int p, int kind, pbm_failure *failure) {
  unsigned char start[signature_size] = {static_cast<unsigned char>(p)};
  std::size_t size = 1;
  if (kind != EOF) {
    start[size++] = static_cast<unsigned char>(kind);
    size += std::fread(start + size, 1, signature_size - size, in);
  }
  failure->format = recognize_signature(start, size);
  return record_failure(failure, pbm_error::not_pbm, p != 'P' ? p : kind);
}

bool pbm_read_header(std::FILE *in, pbm_header *header, pbm_failure *failure) {
  int p = read_byte(in);
  if (p == EOF)
    return record_end_of_input(in, failure, pbm_error::empty_input);
  int kind = read_byte(in);
  if (kind == EOF && std::ferror(in))
    return record_end_of_input(in, failure, pbm_error::read_error);
  if (p != 'P' || (kind != '1' && kind != '4'))
    return record_other_format(in, p, kind, failure);
  int after_magic = read_byte(in);
  if (!ends_token(in, after_magic))
    return record_failure(failure, pbm_error::not_pbm, after_magic);

  if (!read_number(in, &header->cols, pbm_error::bad_width, pbm_error::width_too_large,
                   failure) ||
      !read_number(in, &header->rows, pbm_error::bad_height, pbm_error::height_too_large,
                   failure))
    return false;
  header->format = 'P' * 256 + kind;
  // A read error may have ended the height or a comment after it: no end of
  // the input, although an image without pixels reads nothing after it.
  if (std::ferror(in))
    return record_end_of_input(in, failure, pbm_error::read_error);
  return true;
}

std::size_t pbm_row_buffer_size(int cols) {
  std::size_t packed = (static_cast<std::size_t>(cols < 0 ? 0 : cols) + 7) / 8;
  // unpacked bytes (whole bytes of 8), then the packed row itself
  return packed * 8 + packed + 16;
}

static bool read_raw_row(std::FILE *in, unsigned char *row, int cols,
                         pbm_failure *failure) {
  std::size_t packed_size = (static_cast<std::size_t>(cols) + 7) / 8;
  unsigned char *packed = row + packed_size * 8;
  if (std::fread(packed, 1, packed_size, in) != packed_size)
    return record_end_of_input(in, failure, pbm_error::ended_early);
  kernels().unpack_bits(packed, packed_size, row);
  // The padding bits of the last byte landed past the width: clear them.
  std::memset(row + cols, 0, packed_size * 8 - static_cast<std::size_t>(cols));
  return true;
}

// Reads at most as many bytes as there are pixels still missing, so that no
// read waits on a pipe for bytes past the image, into the row itself, and
// compacts the pixels towards its start. Each read starts at a pixel: white
// space and comments are taken a byte at a time from the stream's buffer.
static bool read_plain_row(std::FILE *in, unsigned char *row, int cols,
                           pbm_failure *failure) {
  std::size_t filled = 0;
  const std::size_t wanted = static_cast<std::size_t>(cols);
  const kernel_table &k = kernels();
  while (filled < wanted) {
    int next = skip_space(in);
    if (next != EOF)
      std::ungetc(next, in);
    unsigned char *to = row + filled;
    const unsigned char *from = to;
    std::size_t got = std::fread(to, 1, wanted - filled, in);
    if (got == 0)
      return record_end_of_input(in, failure, pbm_error::ended_early);
    const unsigned char *end = from + got;
    while (from < end) {
      std::size_t pixels = 0;
      from +=
          k.unpack_plain_pixels(from, static_cast<std::size_t>(end - from), to, &pixels);
      to += pixels;
      if (from == end)
        break;
      unsigned char c = *from++;
      if (c != '#')
        return record_failure(failure, pbm_error::bad_raster_byte, c);
      // A comment runs to its line feed, here or further on in the stream.
      auto line_end = static_cast<const unsigned char *>(
          std::memchr(from, '\n', static_cast<std::size_t>(end - from)));
      if (line_end == nullptr) {
        skip_comment(in);
        break;
      }
      from = line_end + 1;
    }
    filled = static_cast<std::size_t>(to - row);
  }
  return true;
}

bool pbm_read_row(std::FILE *in, unsigned char *row, int cols, int format,
                  pbm_failure *failure) {
  if (cols <= 0)
    return true;
  if (format == pbm_raw_format)
    return read_raw_row(in, row, cols, failure);
  return read_plain_row(in, row, cols, failure);
}

// Writes what is wrong into text, as snprintf does, and returns what
// snprintf returns.
static int describe_error(const pbm_failure &f, char *text, std::size_t size) {
  char found[32];
  describe_byte(f.byte, found, sizeof found);
  switch (f.error) {
  case pbm_error::empty_input:
    return std::snprintf(text, size, "not a PBM image: the input is empty");
  case pbm_error::not_pbm:
    if (f.format == file_format::bitgraph)
      return std::snprintf(text, size, "not a PBM image but already a BitGraph stream");
    if (f.format != file_format::none)
      return std::snprintf(text, size, "not a PBM image but %s",
                           file_format_name(f.format));
    return std::snprintf(text, size, "not a PBM image: it must start with P1 or P4");
  case pbm_error::bad_width:
  case pbm_error::bad_height:
    return std::snprintf(text, size, "header: bad %s: expected decimal digits, found %s",
                         f.error == pbm_error::bad_width ? "width" : "height", found);
  case pbm_error::width_too_large:
  case pbm_error::height_too_large:
    return std::snprintf(text, size, "header: %s is larger than %d",
                         f.error == pbm_error::width_too_large ? "width" : "height",
                         pbm_max_dimension);
  case pbm_error::bad_raster_byte:
    return std::snprintf(text, size, "%s is not a pixel (0 or 1)", found);
  case pbm_error::ended_early:
    return std::snprintf(text, size, "input ended early");
  case pbm_error::read_error:
    return std::snprintf(text, size, "read error: %s", std::strerror(f.system_error));
  case pbm_error::none:
    break;
  }
  return 0;
}

void pbm_describe(const pbm_failure &f, char *text, std::size_t size) {
  int at = f.row > 0 ? std::snprintf(text, size, "row %ld of %ld: ", f.row, f.rows) : 0;
  if (at >= 0 && static_cast<std::size_t>(at) < size)
    describe_error(f, text + at, size - static_cast<std::size_t>(at));
}
