// The portable kernels: plain loops that every other path must match.
#include "kernels/kernels.h"

#include <cstring>

unsigned pack_pixels(const unsigned char *pixels, int count) {
  unsigned word = 0;
  unsigned mask = 0x8000;
  for (int i = 0; i < count; ++i, mask >>= 1)
    if (pixels[i] == 1)
      word |= mask;
  return word;
}

static std::size_t pack_words_portable(const unsigned char *pixels, std::size_t n,
                                       std::uint16_t *words) {
  for (std::size_t i = 0; i < n; ++i)
    words[i] = static_cast<std::uint16_t>(pack_pixels(pixels + 16 * i, 16));
  return n;
}

// Each packed byte as its eight pixel bytes, most significant bit first.
struct unpack_pixel_table {
  unsigned char pixels[256][8];
};

static constexpr unpack_pixel_table make_unpack_table() {
  unpack_pixel_table table{};
  for (int value = 0; value < 256; ++value)
    for (int bit = 0; bit < 8; ++bit)
      table.pixels[value][bit] = static_cast<unsigned char>((value >> (7 - bit)) & 1);
  return table;
}

static constexpr unpack_pixel_table unpack_table = make_unpack_table();

static std::size_t unpack_bits_portable(const unsigned char *packed, std::size_t n,
                                        unsigned char *pixels) {
  for (std::size_t i = 0; i < n; ++i)
    std::memcpy(pixels + 8 * i, unpack_table.pixels[packed[i]], 8);
  return n;
}

static std::size_t digit_run_portable(const unsigned char *from, std::size_t size,
                                      unsigned char *to) {
  constexpr std::size_t block = 16;
  std::size_t done = 0;
  for (; done + block <= size; done += block) {
    unsigned others = 0;
    for (std::size_t i = 0; i < block; ++i)
      others |= (from[done + i] | 1u) ^ '1';
    if (others != 0)
      break;
    for (std::size_t i = 0; i < block; ++i)
      to[done + i] = static_cast<unsigned char>(from[done + i] - '0');
  }
  return done;
}

static block_masks classify_block_portable(const unsigned char *p) {
  std::uint64_t ends = 0;
  std::uint64_t data = 0;
  std::uint64_t line_feeds = 0;
  for (int i = 0; i < 64; ++i) {
    std::uint64_t bit = std::uint64_t{1} << i;
    if (p[i] >= 0x20 && p[i] <= 0x3F)
      ends |= bit;
    if (p[i] >= 0x20 && p[i] <= 0x7F)
      data |= bit;
    if (p[i] == 0x0A)
      line_feeds |= bit;
  }
  return {ends, line_feeds, ~(data | line_feeds)};
}

const kernel_table portable_kernels = {
    vector_path::portable, "portable",         pack_words_portable,
    unpack_bits_portable,  digit_run_portable, classify_block_portable,
};

void pack_words(const kernel_table &k, const unsigned char *pixels, std::size_t n,
                std::uint16_t *words) {
  std::size_t done = k.pack_words(pixels, n, words);
  pack_words_portable(pixels + 16 * done, n - done, words + done);
}

void unpack_bits(const kernel_table &k, const unsigned char *packed, std::size_t n,
                 unsigned char *pixels) {
  std::size_t done = k.unpack_bits(packed, n, pixels);
  unpack_bits_portable(packed + done, n - done, pixels + 8 * done);
}

std::size_t digit_run(const kernel_table &k, const unsigned char *from, std::size_t size,
                      unsigned char *to) {
  std::size_t done = k.digit_run(from, size, to);
  return done + digit_run_portable(from + done, size - done, to + done);
}
