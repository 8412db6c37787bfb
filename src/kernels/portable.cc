// The portable kernels: plain loops that every other path must match.
#include "kernels/kernels.h"

#include "format/bitgraph.h"
#include "kernels/stream_block.h"

#include <bit>
#include <cstring>

unsigned pack_pixels(const unsigned char *pixels, int count) {
  unsigned word = 0;
  unsigned mask = bitgraph::leftmost_bit;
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

static bool is_plain_space(unsigned char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// A block with white space is compacted: each character is stored at the
// next pixel's place, which is never after its own, and only a digit moves
// that place on.
static std::size_t unpack_digits_portable(const unsigned char *from, std::size_t size,
                                          unsigned char *to, std::size_t *pixels) {
  constexpr std::size_t block = 16;
  std::size_t done = 0;
  std::size_t written = 0;
  for (; done + block <= size; done += block) {
    bool others = false;
    for (std::size_t i = 0; i < block; ++i) {
      unsigned char c = from[done + i];
      others |= (c | 1u) != '1' && !is_plain_space(c);
    }
    if (others)
      break;
    for (std::size_t i = 0; i < block; ++i) {
      unsigned char c = from[done + i];
      to[written] = static_cast<unsigned char>(c - '0');
      written += (c | 1u) == '1';
    }
  }
  *pixels += written;
  return done;
}

static constexpr word_character_table make_word_table() {
  word_character_table table{};
  for (unsigned word = 0; word < 65536; ++word)
    table.entry[word] = bitgraph::word_characters(word);
  return table;
}

constexpr word_character_table word_table = make_word_table();

static std::size_t encode_words_portable(const std::uint16_t *words, std::size_t n,
                                         unsigned char *chars, std::size_t *length) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < n; ++i)
    at += store_characters(chars + at, words[i]);
  *length += at;
  return n;
}

static block_masks classify_block_portable(const unsigned char *p) {
  std::uint64_t ends = 0;
  std::uint64_t data = 0;
  std::uint64_t line_feeds = 0;
  for (int i = 0; i < 64; ++i) {
    std::uint64_t bit = std::uint64_t{1} << i;
    if (bitgraph::is_last_char(p[i]))
      ends |= bit;
    if (bitgraph::is_data_char(p[i]))
      data |= bit;
    if (p[i] == bitgraph::line_feed)
      line_feeds |= bit;
  }
  return {ends, line_feeds, ~(data | line_feeds)};
}

// The three bytes at p, first in the low byte.
static std::uint32_t load_three(const unsigned char *p) {
  return p[0] | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16;
}

// Of the three bytes ending in a word's last character, those of the word,
// by which of the two bytes before the last character are digit characters
// (bit 0: the first, bit 1: the second). A digit without the second is the
// previous word's.
static constexpr std::uint32_t word_bytes[4] = {0xFF0000u, 0xFF0000u, 0xFFFF00u,
                                                0xFFFFFFu};

static std::size_t block_words_portable(const unsigned char *p, std::uint64_t ends,
                                        std::uint64_t digits, std::uint16_t *words,
                                        std::uint32_t *magnitudes) {
  std::uint64_t two_before = digits << 2; // bit e: byte e-2, bit e+1: byte e-1
  std::uint32_t all = 0;
  std::size_t i = 0;
  for (; ends != 0; ends &= ends - 1) {
    int end = std::countr_zero(ends);
    // bytes end-2, end-1 and end, first in the low byte
    std::uint32_t y = load_three(p + end - 2) & word_bytes[(two_before >> end) & 3];
    std::uint32_t magnitude = (y & 0x3F) << 10 | (y & 0x3F00) >> 4 | (y >> 16 & 0xF);
    std::uint32_t negative = (~y >> 20) & 1; // last character below 0x30
    all |= magnitude - negative;
    words[i++] = static_cast<std::uint16_t>((magnitude ^ (0u - negative)) + negative);
  }
  *magnitudes |= all;
  return i;
}

// Decodes block after block, each classified and decoded by the path's kernels.
static std::size_t decode_words_by_blocks(const kernel_table &k, const unsigned char *p,
                                          std::size_t size, bool after_word,
                                          std::uint16_t *words, std::size_t n,
                                          decode_progress *progress) {
  std::size_t bytes = 0;
  std::size_t done = 0;
  while (size - bytes >= 64 && done < n) {
    const unsigned char *q = p + bytes;
    block_masks m = k.classify_block(q);
    block_plan plan = plan_block(m, n - done);
    if (plan.last_end < 0)
      break;
    std::uint32_t magnitudes = 0;
    std::size_t got =
        block_words(k, q, plan.ends, plan.digits, words + done, &magnitudes);
    if (!block_is_well_formed(m, plan, after_word, magnitudes))
      break;
    decode_progress before = *progress;
    add_planned_block(progress, plan, got);
    bytes += progress->bytes - before.bytes;
    done += got;
    after_word = true;
  }
  return done;
}

static std::size_t decode_words_portable(const unsigned char *p, std::size_t size,
                                         bool after_word, std::uint16_t *words,
                                         std::size_t n, decode_progress *progress);

const kernel_table portable_kernels = {
    vector_path::portable,   "portable",
    pack_words_portable,     unpack_bits_portable,
    unpack_digits_portable,  encode_words_portable,
    classify_block_portable, block_words_portable,
    decode_words_portable,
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

std::size_t unpack_digits(const kernel_table &k, const unsigned char *from,
                          std::size_t size, unsigned char *to, std::size_t *pixels) {
  std::size_t written = 0;
  std::size_t done = k.unpack_digits(from, size, to, &written);
  done += unpack_digits_portable(from + done, size - done, to + written, &written);
  *pixels += written;
  return done;
}

std::size_t encode_words(const kernel_table &k, const std::uint16_t *words, std::size_t n,
                         unsigned char *chars) {
  std::size_t length = 0;
  std::size_t done = k.encode_words(words, n, chars, &length);
  encode_words_portable(words + done, n - done, chars + length, &length);
  return length;
}

static std::size_t decode_words_portable(const unsigned char *p, std::size_t size,
                                         bool after_word, std::uint16_t *words,
                                         std::size_t n, decode_progress *progress) {
  return decode_words_by_blocks(portable_kernels, p, size, after_word, words, n,
                                progress);
}

std::size_t decode_words(const kernel_table &k, const unsigned char *p, std::size_t size,
                         bool after_word, std::uint16_t *words, std::size_t n,
                         decode_progress *progress) {
  std::size_t start = progress->bytes;
  std::size_t done = k.decode_words(p, size, after_word, words, n, progress);
  std::size_t bytes = progress->bytes - start;
  if (done > 0)
    after_word = true;
  return done + decode_words_by_blocks(k, p + bytes, size - bytes, after_word,
                                       words + done, n - done, progress);
}
