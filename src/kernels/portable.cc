// The portable kernels: plain loops that every other path must match. Each
// does the whole of what it is given; the whole operations of kernels.h
// finish with them what a path's kernel leaves.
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

// Decodes the words that end at the set bits of ends among the first 63 of
// the 64 bytes at p, each its last character with the digit characters
// right before it that the bits of digits mark (up to two; the bytes before
// p hold none, but p[-2] and p[-1] must be readable). Stores the words in
// order and returns how many; sets *out_of_range when any of them is out of
// the 16-bit range.
static std::size_t block_words(const unsigned char *p, std::uint64_t ends,
                               std::uint64_t digits, std::uint16_t *words,
                               bool *out_of_range) {
  std::uint64_t two_before = digits << 2; // bit e: byte e-2, bit e+1: byte e-1
  std::uint32_t all = 0; // or of every magnitude, less one for a negative word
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
  *out_of_range = all > bitgraph::max_positive_magnitude;
  return i;
}

struct block_plan {
  std::uint64_t ends;   // the words to decode: a bit at each one's last character
  std::uint64_t digits; // the block's digit characters
  int last_end;         // the last word's last character, or -1 for none
};

// The words of a block (which starts right after a word, or at the first
// word) up to the first byte that needs the byte reader. A word ending in
// the block's last byte waits for the next block (the two bytes before a
// last character say how long its word is, and for the last byte one of
// them is past the masks). No more than room words.
static block_plan plan_block(const block_masks &m, std::size_t room) {
  constexpr std::uint64_t last_byte = std::uint64_t{1} << 63;
  std::uint64_t stop = m.others | (m.line_feeds & ((m.others | m.line_feeds) >> 1)) |
                       (m.line_feeds & last_byte);
  std::uint64_t ends = m.ends & ~last_byte;
  if (stop != 0)
    ends &= (std::uint64_t{1} << std::countr_zero(stop)) - 1;
  if (room < 64) // (no popcount otherwise: a call on processors without one)
    for (int extra = std::popcount(ends) - static_cast<int>(room); extra > 0; --extra)
      ends &= ~(std::uint64_t{1} << (63 - std::countl_zero(ends)));
  int last_end = ends != 0 ? 63 - std::countl_zero(ends) : -1;
  return {ends, ~(m.ends | m.line_feeds | m.others), last_end};
}

// Whether the bytes up to the plan's last word hold no three digit
// characters in a row, a line feed only right after a word, and no word out
// of range.
static bool block_is_well_formed(const block_masks &m, const block_plan &plan,
                                 bool after_word, bool out_of_range) {
  std::uint64_t consumed = ~std::uint64_t{0} >> (63 - plan.last_end);
  std::uint64_t word_before = m.ends << 1 | std::uint64_t{after_word};
  std::uint64_t own_digits = plan.digits & consumed;
  return (own_digits & own_digits >> 1 & own_digits >> 2) == 0 &&
         (m.line_feeds & consumed & ~word_before) == 0 && !out_of_range;
}

// Adds a block decoded by its plan, which starts where the progress got to.
static void add_planned_block(decode_progress *progress, const block_plan &plan,
                              std::size_t words) {
  // the last word's digits: the one or two bytes before its last character
  unsigned before = static_cast<unsigned>((plan.digits << 2 >> plan.last_end) & 3);
  progress->bytes += static_cast<std::size_t>(plan.last_end) + 1;
  progress->words += words;
  progress->last_length = 1 + static_cast<int>((before >> 1) << (before & 1));
}

std::size_t decode_words_by_blocks(block_masks (*classify)(const unsigned char *p),
                                   const unsigned char *p, std::size_t size,
                                   bool after_word, std::uint16_t *words, std::size_t n,
                                   decode_progress *progress) {
  std::size_t bytes = 0;
  std::size_t done = 0;
  while (size - bytes >= 64 && done < n) {
    const unsigned char *q = p + bytes;
    block_masks m = classify(q);
    block_plan plan = plan_block(m, n - done);
    if (plan.last_end < 0)
      break;
    bool out_of_range = false;
    std::size_t got = block_words(q, plan.ends, plan.digits, words + done, &out_of_range);
    if (!block_is_well_formed(m, plan, after_word, out_of_range))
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
                                         std::size_t n, decode_progress *progress) {
  return decode_words_by_blocks(classify_block_portable, p, size, after_word, words, n,
                                progress);
}

const kernel_table portable_kernels = {
    .path = vector_path::portable,
    .name = "portable",
    .pack_some_words = pack_words_portable,
    .unpack_some_bits = unpack_bits_portable,
    .unpack_some_digits = unpack_digits_portable,
    .encode_some_words = encode_words_portable,
    .decode_some_words = decode_words_portable,
};

void pack_words(const kernel_table &k, const unsigned char *pixels, std::size_t n,
                std::uint16_t *words) {
  std::size_t done =
      k.pack_some_words != nullptr ? k.pack_some_words(pixels, n, words) : 0;
  pack_words_portable(pixels + 16 * done, n - done, words + done);
}

void unpack_bits(const kernel_table &k, const unsigned char *packed, std::size_t n,
                 unsigned char *pixels) {
  std::size_t done =
      k.unpack_some_bits != nullptr ? k.unpack_some_bits(packed, n, pixels) : 0;
  unpack_bits_portable(packed + done, n - done, pixels + 8 * done);
}

std::size_t unpack_digits(const kernel_table &k, const unsigned char *from,
                          std::size_t size, unsigned char *to, std::size_t *pixels) {
  std::size_t written = 0;
  std::size_t done = k.unpack_some_digits != nullptr
                         ? k.unpack_some_digits(from, size, to, &written)
                         : 0;
  done += unpack_digits_portable(from + done, size - done, to + written, &written);
  *pixels += written;
  return done;
}

std::size_t encode_words(const kernel_table &k, const std::uint16_t *words, std::size_t n,
                         unsigned char *chars) {
  std::size_t length = 0;
  std::size_t done =
      k.encode_some_words != nullptr ? k.encode_some_words(words, n, chars, &length) : 0;
  encode_words_portable(words + done, n - done, chars + length, &length);
  return length;
}
