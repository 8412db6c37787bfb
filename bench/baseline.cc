// The benchmark baseline: a small, plain converter of raw PBM (P4) to the
// BitGraph stream, written the obvious way. It is what the real program's
// speed is measured against, so it stays simple: stdio for input and output,
// every row unpacked to a byte per pixel through a table, sixteen pixels packed into a
// word with one SSE2 movemask and a bit reversal, and a 256 KiB table holding each word's
// characters. Usage: baseline < image.pbm > image.bg
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <emmintrin.h>

static void die(const char *message) {
  std::fprintf(stderr, "baseline: %s\n", message);
  std::exit(1);
}

static bool is_space(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Skips white space and comments; returns the next byte.
static int next_token_byte() {
  int c = std::getchar();
  for (;;) {
    if (c == '#') {
      while (c != '\n' && c != EOF)
        c = std::getchar();
    } else if (!is_space(c)) {
      return c;
    }
    c = std::getchar();
  }
}

// A header number; the byte after it is consumed (or, for '#', the comment
// up to its line feed).
static long read_number() {
  int c = next_token_byte();
  if (c < '0' || c > '9')
    die("bad header");
  long n = 0;
  for (; c >= '0' && c <= '9'; c = std::getchar()) {
    n = n * 10 + (c - '0');
    if (n > 2147483647)
      die("bad header");
  }
  if (c == '#')
    while (c != '\n' && c != EOF)
      c = std::getchar();
  else if (c != EOF && !is_space(c))
    die("bad header");
  return n;
}

// Each word's characters, first in the low byte, and their number in the top
// byte.
static std::uint32_t word_table[65536];

static void make_word_table() {
  for (unsigned word = 0; word < 65536; ++word) {
    unsigned negative = word >> 15;
    unsigned m = negative ? 0x10000 - word : word;
    unsigned char chars[3];
    unsigned n = 0;
    if (m >= 0x400)
      chars[n++] = static_cast<unsigned char>(0x40 + (m >> 10));
    if (m >= 0x10)
      chars[n++] = static_cast<unsigned char>(0x40 + ((m >> 4) & 63));
    chars[n++] = static_cast<unsigned char>((negative ? 0x20 : 0x30) + (m & 15));
    std::uint32_t entry = n << 24;
    for (unsigned i = 0; i < n; ++i)
      entry |= static_cast<std::uint32_t>(chars[i]) << (8 * i);
    word_table[word] = entry;
  }
}

static unsigned char reverse_bits[256];

// Each packed byte as its eight pixel bytes, leftmost pixel first.
static unsigned char unpack_bits[256][8];

static void make_reverse_table() {
  for (int v = 0; v < 256; ++v) {
    int r = 0;
    for (int bit = 0; bit < 8; ++bit)
      r |= ((v >> bit) & 1) << (7 - bit);
    reverse_bits[v] = static_cast<unsigned char>(r);
    for (int bit = 0; bit < 8; ++bit)
      unpack_bits[v][bit] = static_cast<unsigned char>((v >> (7 - bit)) & 1);
  }
}

static unsigned char out[1 << 16];
static std::size_t out_len = 0;
static int column = 0;

static void flush_out() {
  if (std::fwrite(out, 1, out_len, stdout) != out_len)
    die("write error");
  out_len = 0;
}

static void put_word(unsigned word) {
  if (out_len + 8 > sizeof out)
    flush_out();
  if (column > 75) {
    out[out_len++] = '\n';
    column = 0;
  }
  std::uint32_t entry = word_table[word];
  std::memcpy(out + out_len, &entry, 4);
  out_len += entry >> 24;
  column += static_cast<int>(entry >> 24);
}

int main() {
  if (std::getchar() != 'P' || std::getchar() != '4')
    die("not a raw PBM image");
  long cols = read_number();
  long rows = read_number();
  make_word_table();
  make_reverse_table();

  std::printf("\33P:3;%ld;%lds\n", cols, rows);
  const std::size_t row_bytes = static_cast<std::size_t>(cols + 7) / 8;
  const std::size_t words = static_cast<std::size_t>(cols + 15) / 16;
  std::vector<unsigned char> packed(row_bytes);
  std::vector<unsigned char> pixels(row_bytes * 8 + 16);
  const __m128i one = _mm_set1_epi8(1);
  for (long r = 0; r < rows; ++r) {
    if (std::fread(packed.data(), 1, row_bytes, stdin) != row_bytes)
      die("input ended early");
    for (std::size_t b = 0; b < row_bytes; ++b)
      std::memcpy(&pixels[8 * b], unpack_bits[packed[b]], 8);
    // the padding bits past the width are not pixels
    std::memset(&pixels[cols], 0, pixels.size() - cols);
    for (std::size_t w = 0; w < words; ++w) {
      __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(&pixels[16 * w]));
      unsigned bits =
          static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, one)));
      put_word(static_cast<unsigned>(reverse_bits[bits & 0xFF]) << 8 |
               reverse_bits[bits >> 8]);
    }
  }
  flush_out();
  std::printf("\33\\\n");
  if (std::fflush(stdout) != 0)
    die("write error");
  return 0;
}
