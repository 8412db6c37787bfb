// The SSE2 kernels: sixteen bytes at a time.
#include "kernels/stream_block.h"
#include "kernels/x86/cpu.h"
#include "kernels/x86/x86_kernels.h"

#include <immintrin.h>

#include <cstring>

// Bit reversal of a byte: a movemask has the first pixel in bit 0, a word
// wants it in the top bit.
struct bit_reverse_table {
  unsigned char bits[256];
};

static constexpr bit_reverse_table make_reverse_table() {
  bit_reverse_table table{};
  for (int value = 0; value < 256; ++value) {
    int reversed = 0;
    for (int bit = 0; bit < 8; ++bit)
      reversed |= ((value >> bit) & 1) << (7 - bit);
    table.bits[value] = static_cast<unsigned char>(reversed);
  }
  return table;
}

static constexpr bit_reverse_table reverse_table = make_reverse_table();

X86_TARGET("sse2")
static std::size_t pack_some_words_sse2(const unsigned char *pixels, std::size_t n,
                                        std::uint16_t *words) {
  const __m128i one = _mm_set1_epi8(1);
  for (std::size_t i = 0; i < n; ++i) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pixels + 16 * i));
    unsigned black = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, one)));
    words[i] = static_cast<std::uint16_t>(reverse_table.bits[black & 0xFF] << 8 |
                                          reverse_table.bits[black >> 8]);
  }
  return n;
}

// A block of digits is converted as a whole; a block that also holds white
// space is compacted a byte at a time.
X86_TARGET("sse2")
static std::size_t unpack_some_digits_sse2(const unsigned char *from, std::size_t size,
                                           unsigned char *to, std::size_t *pixels) {
  const __m128i one = _mm_set1_epi8(1);
  const __m128i char_one = _mm_set1_epi8('1');
  const __m128i char_zero = _mm_set1_epi8('0');
  const __m128i space = _mm_set1_epi8(' ');
  const __m128i below_tab = _mm_set1_epi8('\t' - 1);
  const __m128i past_return = _mm_set1_epi8('\r' + 1);
  std::size_t done = 0;
  std::size_t written = 0;
  for (; done + 16 <= size; done += 16) {
    __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + done));
    __m128i digits = _mm_cmpeq_epi8(_mm_or_si128(chars, one), char_one);
    __m128i spaces = _mm_or_si128(_mm_cmpeq_epi8(chars, space),
                                  _mm_and_si128(_mm_cmpgt_epi8(chars, below_tab),
                                                _mm_cmplt_epi8(chars, past_return)));
    unsigned digit_bits = static_cast<unsigned>(_mm_movemask_epi8(digits));
    unsigned space_bits = static_cast<unsigned>(_mm_movemask_epi8(spaces));
    if ((digit_bits | space_bits) != 0xFFFF)
      break;
    if (space_bits == 0) {
      _mm_storeu_si128(reinterpret_cast<__m128i *>(to + written),
                       _mm_sub_epi8(chars, char_zero));
      written += 16;
      continue;
    }
    for (std::size_t i = 0; i < 16; ++i) {
      to[written] = static_cast<unsigned char>(from[done + i] - '0');
      written += (digit_bits >> i) & 1;
    }
  }
  *pixels += written;
  return done;
}

// Last characters are 001xxxxx, digit characters 01xxxxxx.
X86_TARGET("sse2")
static block_masks classify_block_sse2(const unsigned char *p) {
  const __m128i last_bits = _mm_set1_epi8(static_cast<char>(0xE0));
  const __m128i digit_bits = _mm_set1_epi8(static_cast<char>(0xC0));
  const __m128i last_value = _mm_set1_epi8(0x20);
  const __m128i digit_value = _mm_set1_epi8(0x40);
  const __m128i line_feed = _mm_set1_epi8(0x0A);
  std::uint64_t last = 0;
  std::uint64_t data = 0;
  std::uint64_t line_feeds = 0;
  for (int k = 0; k < 4; ++k) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * k));
    __m128i is_last = _mm_cmpeq_epi8(_mm_and_si128(v, last_bits), last_value);
    __m128i is_digit = _mm_cmpeq_epi8(_mm_and_si128(v, digit_bits), digit_value);
    __m128i is_data = _mm_or_si128(is_last, is_digit);
    __m128i is_line_feed = _mm_cmpeq_epi8(v, line_feed);
    int shift = 16 * k;
    last |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(is_last))} << shift;
    data |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(is_data))} << shift;
    line_feeds |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(is_line_feed))}
                  << shift;
  }
  return {last, line_feeds, ~(data | line_feeds)};
}

// The block loop of stream_block.h, with this path's classes.
static std::size_t decode_some_words_sse2(const unsigned char *p, std::size_t size,
                                          bool after_word, std::uint16_t *words,
                                          std::size_t n, decode_progress *progress) {
  return decode_words_by_blocks(classify_block_sse2, p, size, after_word, words, n,
                                progress);
}

// No kernel for unpacking bits (the portable table is as fast; see
// bench/README.md) nor for encoding words (squeezing the characters
// together in a register needs a byte shuffle, SSSE3).
static const kernel_table sse2_kernels = {
    .path = vector_path::sse2,
    .name = "sse2",
    .pack_some_words = pack_some_words_sse2,
    .unpack_some_bits = nullptr, // none
    .unpack_some_digits = unpack_some_digits_sse2,
    .encode_some_words = nullptr, // none
    .decode_some_words = decode_some_words_sse2,
};

const kernel_table *x86_sse2_kernels() {
  return &sse2_kernels; // every x86-64 processor has SSE2
}
