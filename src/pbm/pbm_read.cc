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
#include "pbm_read.h"

#include "fail.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "cpu.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if HAVE_AVX2_PATH
#include <immintrin.h>
#endif

static bool is_pbm_space(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

static bool is_digit(int c) {
  return c >= '0' && c <= '9';
}

static bool fail_with(pbm_failure *failure, pbm_error error, int byte) {
  failure->error = error;
  failure->byte = byte;
  return false;
}

// After end of input or a short read: an error of the stream, or the end.
static bool fail_at_end(std::FILE *in, pbm_failure *failure, pbm_error at_end) {
  if (std::ferror(in)) {
    failure->system_error = errno;
    return fail_with(failure, pbm_error::read_error, EOF);
  }
  return fail_with(failure, at_end, EOF);
}

// Skips the rest of a comment, up to and including its line feed. Returns the
// line feed, or EOF when the input ends inside the comment.
static int skip_comment(std::FILE *in) {
  int c;
  do
    c = getc_unlocked(in);
  while (c != '\n' && c != EOF);
  return c;
}

// Returns the first byte that is neither white space nor part of a comment.
static int skip_space(std::FILE *in) {
  for (;;) {
    int c = getc_unlocked(in);
    if (c == '#')
      c = skip_comment(in);
    if (!is_pbm_space(c))
      return c;
  }
}

// Reads one header number after optional white space. The byte that ends the
// digits is left in *next, already consumed.
static bool read_number(std::FILE *in, int *value, int *next, pbm_error bad,
                        pbm_error too_large, pbm_failure *failure) {
  int c = skip_space(in);
  if (!is_digit(c)) {
    if (c == EOF && std::ferror(in))
      return fail_at_end(in, failure, bad);
    return fail_with(failure, bad, c);
  }
  std::int64_t n = 0;
  for (; is_digit(c); c = getc_unlocked(in)) {
    n = n * 10 + (c - '0');
    if (n > pbm_max_dimension)
      return fail_with(failure, too_large, c);
  }
  if (c != EOF && c != '#' && !is_pbm_space(c))
    return fail_with(failure, bad, c);
  *value = static_cast<int>(n);
  *next = c;
  return true;
}

bool pbm_read_header(std::FILE *in, pbm_header *header, pbm_failure *failure) {
  int p = getc_unlocked(in);
  if (p == EOF)
    return fail_at_end(in, failure, pbm_error::empty_input);
  int kind = getc_unlocked(in);
  if (p != 'P')
    return fail_with(failure, pbm_error::not_pbm, p);
  switch (kind) {
  case '1':
  case '4':
    break;
  case '2':
  case '5':
    return fail_with(failure, pbm_error::graymap, kind);
  case '3':
  case '6':
    return fail_with(failure, pbm_error::pixmap, kind);
  case '7':
    return fail_with(failure, pbm_error::pam, kind);
  default:
    return fail_with(failure, pbm_error::not_pbm, kind);
  }
  int after_magic = getc_unlocked(in);
  if (after_magic == '#')
    after_magic = skip_comment(in);
  if (after_magic != EOF && !is_pbm_space(after_magic))
    return fail_with(failure, pbm_error::not_pbm, after_magic);

  int next = 0;
  if (!read_number(in, &header->cols, &next, pbm_error::bad_width,
                   pbm_error::width_too_large, failure))
    return false;
  if (next == '#')
    std::ungetc(next, in);
  if (!read_number(in, &header->rows, &next, pbm_error::bad_height,
                   pbm_error::height_too_large, failure))
    return false;
  header->format = 'P' * 256 + kind;

  // The byte that ended the height is the raw form's one separator; a comment
  // there runs up to its line feed. The plain form may have more white space,
  // which the row reader skips.
  if (next == '#') {
    if (header->format == pbm_raw_format)
      skip_comment(in);
    else
      std::ungetc(next, in);
  }
  return true;
}

std::size_t pbm_row_buffer_size(int cols) {
  std::size_t packed = (static_cast<std::size_t>(cols < 0 ? 0 : cols) + 7) / 8;
  // unpacked bytes (whole bytes of 8), then the packed row itself
  return packed * 8 + packed + 16;
}

// Each packed byte as its eight pixel bytes, most significant bit first.
struct unpack_table_t {
  unsigned char pixels[256][8];
};

static constexpr unpack_table_t make_unpack_table() {
  unpack_table_t table{};
  for (int value = 0; value < 256; ++value)
    for (int bit = 0; bit < 8; ++bit)
      table.pixels[value][bit] = static_cast<unsigned char>((value >> (7 - bit)) & 1);
  return table;
}

static constexpr unpack_table_t unpack_table = make_unpack_table();

static void unpack_portable(const unsigned char *packed, std::size_t n,
                            unsigned char *pixels) {
  for (std::size_t i = 0; i < n; ++i)
    std::memcpy(pixels + 8 * i, unpack_table.pixels[packed[i]], 8);
}

#if HAVE_AVX2_PATH
// Eight packed bytes at a time: each byte is copied into the eight pixel
// positions it covers, and each position keeps only its own bit.
AVX2_FUNCTION static void unpack_avx2(const unsigned char *packed, std::size_t n,
                                      unsigned char *pixels) {
  const __m256i spread = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1,
                                          2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3);
  const __m256i bits = _mm256_set1_epi64x(0x0102040810204080);
  const __m256i one = _mm256_set1_epi8(1);
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::int64_t eight;
    std::memcpy(&eight, packed + i, 8);
    __m256i all = _mm256_set1_epi64x(eight);
    __m256i low = _mm256_shuffle_epi8(all, spread);
    __m256i high = _mm256_shuffle_epi8(_mm256_srli_epi64(all, 32), spread);
    auto to = reinterpret_cast<__m256i *>(pixels + 8 * i);
    _mm256_storeu_si256(
        to, _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_and_si256(low, bits), bits), one));
    _mm256_storeu_si256(
        to + 1,
        _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_and_si256(high, bits), bits), one));
  }
  unpack_portable(packed + i, n - i, pixels + 8 * i);
}
#endif

bool pbm_unpack_by(vector_path path, const unsigned char *packed, std::size_t n,
                   unsigned char *pixels) {
  switch (path) {
  case vector_path::portable:
  case vector_path::sse2:
    unpack_portable(packed, n, pixels);
    return true;
  case vector_path::avx2:
#if HAVE_AVX2_PATH
    if (!cpu_has_avx2())
      return false;
    unpack_avx2(packed, n, pixels);
    return true;
#else
    return false;
#endif
  }
  return false;
}

static bool read_raw_row(std::FILE *in, unsigned char *row, int cols,
                         pbm_failure *failure) {
  std::size_t packed_size = (static_cast<std::size_t>(cols) + 7) / 8;
  unsigned char *packed = row + packed_size * 8;
  if (std::fread(packed, 1, packed_size, in) != packed_size)
    return fail_at_end(in, failure, pbm_error::ended_early);
#if HAVE_AVX2_PATH
  if (cpu_has_avx2())
    unpack_avx2(packed, packed_size, row);
  else
#endif
    unpack_portable(packed, packed_size, row);
  // The padding bits of the last byte landed past the width: clear them.
  std::memset(row + cols, 0, packed_size * 8 - static_cast<std::size_t>(cols));
  return true;
}

// Plain rasters are mostly long runs of digits: these convert whole blocks
// of '0' and '1' characters to pixels and stop at the first block that holds
// anything else, returning the number of bytes converted.
static std::size_t digit_run_portable(const unsigned char *from, std::size_t size,
                                      unsigned char *to) {
  std::size_t done = 0;
  for (; done + 16 <= size; done += 16) {
    unsigned others = 0;
    for (int i = 0; i < 16; ++i)
      others |= (from[done + i] | 1u) ^ '1';
    if (others != 0)
      break;
    for (int i = 0; i < 16; ++i)
      to[done + i] = static_cast<unsigned char>(from[done + i] - '0');
  }
  return done;
}

#if defined(__SSE2__)
static std::size_t digit_run_sse2(const unsigned char *from, std::size_t size,
                                  unsigned char *to) {
  const __m128i one = _mm_set1_epi8(1);
  const __m128i char_one = _mm_set1_epi8('1');
  const __m128i char_zero = _mm_set1_epi8('0');
  std::size_t done = 0;
  for (; done + 16 <= size; done += 16) {
    __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + done));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(chars, one), char_one)) != 0xFFFF)
      break;
    _mm_storeu_si128(reinterpret_cast<__m128i *>(to + done),
                     _mm_sub_epi8(chars, char_zero));
  }
  return done;
}
#endif

#if HAVE_AVX2_PATH
AVX2_FUNCTION static std::size_t digit_run_avx2(const unsigned char *from,
                                                std::size_t size, unsigned char *to) {
  const __m256i one = _mm256_set1_epi8(1);
  const __m256i char_one = _mm256_set1_epi8('1');
  const __m256i char_zero = _mm256_set1_epi8('0');
  std::size_t done = 0;
  for (; done + 32 <= size; done += 32) {
    __m256i chars = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from + done));
    __m256i digits = _mm256_cmpeq_epi8(_mm256_or_si256(chars, one), char_one);
    if (static_cast<unsigned>(_mm256_movemask_epi8(digits)) != 0xFFFFFFFFu)
      break;
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(to + done),
                        _mm256_sub_epi8(chars, char_zero));
  }
  return done + digit_run_sse2(from + done, size - done, to + done);
}
#endif

std::size_t pbm_digit_run_by(vector_path path, const unsigned char *from,
                             std::size_t size, unsigned char *to) {
  switch (path) {
  case vector_path::portable:
    return digit_run_portable(from, size, to);
  case vector_path::sse2:
#if defined(__SSE2__)
    return digit_run_sse2(from, size, to);
#else
    return 0;
#endif
  case vector_path::avx2:
#if HAVE_AVX2_PATH
    return cpu_has_avx2() ? digit_run_avx2(from, size, to) : 0;
#else
    return 0;
#endif
  }
  return 0;
}

static std::size_t digit_run(const unsigned char *from, std::size_t size,
                             unsigned char *to) {
#if HAVE_AVX2_PATH
  if (cpu_has_avx2())
    return digit_run_avx2(from, size, to);
#endif
#if defined(__SSE2__)
  return digit_run_sse2(from, size, to);
#else
  return digit_run_portable(from, size, to);
#endif
}

// Reads only as many bytes as there are pixels still missing, so the read
// never runs past the row's last pixel; the bytes are read into the row
// itself and the pixels compacted towards its start. The compaction writes
// a block only over bytes it has already read.
static bool read_plain_row(std::FILE *in, unsigned char *row, int cols,
                           pbm_failure *failure) {
  std::size_t filled = 0;
  const std::size_t wanted = static_cast<std::size_t>(cols);
  bool in_comment = false;
  while (filled < wanted) {
    unsigned char *to = row + filled;
    const unsigned char *from = to;
    std::size_t got = std::fread(to, 1, wanted - filled, in);
    if (got == 0)
      return fail_at_end(in, failure, pbm_error::ended_early);
    const unsigned char *end = from + got;
    while (from < end) {
      if (in_comment) {
        auto line_end = static_cast<const unsigned char *>(
            std::memchr(from, '\n', static_cast<std::size_t>(end - from)));
        in_comment = line_end == nullptr;
        from = in_comment ? end : line_end + 1;
        continue;
      }
      std::size_t run = digit_run(from, static_cast<std::size_t>(end - from), to);
      from += run;
      to += run;
      if (from == end)
        break;
      unsigned char c = *from++;
      if (c == '0' || c == '1')
        *to++ = static_cast<unsigned char>(c - '0');
      else if (c == '#')
        in_comment = true;
      else if (!is_pbm_space(c))
        return fail_with(failure, pbm_error::bad_raster_byte, c);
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

void pbm_describe(const pbm_failure &f, char *text, std::size_t size) {
  char found[32];
  describe_byte(f.byte, found, sizeof found);
  switch (f.error) {
  case pbm_error::none:
    std::snprintf(text, size, "no error");
    break;
  case pbm_error::empty_input:
    std::snprintf(text, size, "not a PBM image: the input is empty");
    break;
  case pbm_error::not_pbm:
    std::snprintf(text, size, "not a PBM image: it must start with P1 or P4");
    break;
  case pbm_error::graymap:
    std::snprintf(text, size,
                  "not a PBM image but a graymap (P%c): turn it into PBM first", f.byte);
    break;
  case pbm_error::pixmap:
    std::snprintf(text, size,
                  "not a PBM image but a pixmap (P%c): turn it into PBM first", f.byte);
    break;
  case pbm_error::pam:
    std::snprintf(text, size,
                  "not a PBM image but a PAM image (P7): turn it into PBM first");
    break;
  case pbm_error::bad_width:
    std::snprintf(text, size, "header: bad width: expected decimal digits, found %s",
                  found);
    break;
  case pbm_error::width_too_large:
    std::snprintf(text, size, "header: width is larger than %d", pbm_max_dimension);
    break;
  case pbm_error::bad_height:
    std::snprintf(text, size, "header: bad height: expected decimal digits, found %s",
                  found);
    break;
  case pbm_error::height_too_large:
    std::snprintf(text, size, "header: height is larger than %d", pbm_max_dimension);
    break;
  case pbm_error::bad_raster_byte:
    std::snprintf(text, size, "row %ld of %ld: %s is not a pixel (0 or 1)", f.row, f.rows,
                  found);
    break;
  case pbm_error::ended_early:
    std::snprintf(text, size, "row %ld of %ld: input ended early", f.row, f.rows);
    break;
  case pbm_error::read_error:
    if (f.rows > 0)
      std::snprintf(text, size, "row %ld of %ld: read error: %s", f.row, f.rows,
                    std::strerror(f.system_error));
    else
      std::snprintf(text, size, "read error: %s", std::strerror(f.system_error));
    break;
  case pbm_error::out_of_memory:
    std::snprintf(text, size, "out of memory for a row of %ld pixels", f.cols);
    break;
  }
}
