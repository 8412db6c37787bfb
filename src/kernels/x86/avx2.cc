// The AVX2 kernels: thirty-two bytes at a time.
#include "kernels/x86/cpu.h"
#include "kernels/x86/x86_kernels.h"

#include <immintrin.h>

#include <cstring>

// Four words at a time: the bytes of each 16-pixel half are reversed, so that
// the movemask puts each half's first pixel in its top bit.
X86_TARGET("avx2")
static std::size_t pack_words_avx2(const unsigned char *pixels, std::size_t n,
                                   std::uint16_t *words) {
  const __m256i one = _mm256_set1_epi8(1);
  const __m256i reverse =
      _mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13,
                       12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    auto at = reinterpret_cast<const __m256i *>(pixels + 16 * i);
    __m256i first =
        _mm256_shuffle_epi8(_mm256_cmpeq_epi8(_mm256_loadu_si256(at), one), reverse);
    __m256i second =
        _mm256_shuffle_epi8(_mm256_cmpeq_epi8(_mm256_loadu_si256(at + 1), one), reverse);
    std::uint64_t four =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(first)) |
        std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(second))} << 32;
    std::memcpy(words + i, &four, 8); // x86 is little-endian
  }
  return i;
}

// Eight packed bytes at a time: each byte is copied into the eight pixel
// positions it covers, and each position keeps only its own bit.
X86_TARGET("avx2")
static std::size_t unpack_bits_avx2(const unsigned char *packed, std::size_t n,
                                    unsigned char *pixels) {
  const __m256i spread = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1,
                                          2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3);
  const __m256i bits = _mm256_set1_epi64x(0x0102040810204080);
  const __m256i one = _mm256_set1_epi8(1);
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    long long eight;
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
  return i;
}

// A block of digits is converted as a whole; a block that also holds white
// space is compacted a byte at a time.
X86_TARGET("avx2")
static std::size_t digit_run_avx2(const unsigned char *from, std::size_t size,
                                  unsigned char *to, std::size_t *pixels) {
  const __m256i one = _mm256_set1_epi8(1);
  const __m256i char_one = _mm256_set1_epi8('1');
  const __m256i char_zero = _mm256_set1_epi8('0');
  const __m256i space = _mm256_set1_epi8(' ');
  const __m256i below_tab = _mm256_set1_epi8('\t' - 1);
  const __m256i past_return = _mm256_set1_epi8('\r' + 1);
  std::size_t done = 0;
  std::size_t written = 0;
  for (; done + 32 <= size; done += 32) {
    __m256i chars = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from + done));
    __m256i digits = _mm256_cmpeq_epi8(_mm256_or_si256(chars, one), char_one);
    __m256i spaces =
        _mm256_or_si256(_mm256_cmpeq_epi8(chars, space),
                        _mm256_and_si256(_mm256_cmpgt_epi8(chars, below_tab),
                                         _mm256_cmpgt_epi8(past_return, chars)));
    std::uint32_t digit_bits = static_cast<std::uint32_t>(_mm256_movemask_epi8(digits));
    std::uint32_t space_bits = static_cast<std::uint32_t>(_mm256_movemask_epi8(spaces));
    if ((digit_bits | space_bits) != 0xFFFFFFFFu)
      break;
    if (space_bits == 0) {
      _mm256_storeu_si256(reinterpret_cast<__m256i *>(to + written),
                          _mm256_sub_epi8(chars, char_zero));
      written += 32;
      continue;
    }
    for (std::size_t i = 0; i < 32; ++i) {
      to[written] = static_cast<unsigned char>(from[done + i] - '0');
      written += (digit_bits >> i) & 1;
    }
  }
  *pixels += written;
  return done;
}

// For a group of four words held in four 4-byte slots (high, middle and last
// character, then an unused byte): bit i of the index says that word i has a
// middle character, bit 4 + i that it has a high one. The entry gathers the
// characters that are there to the front, in order.
struct encode_shuffle_table {
  alignas(16) unsigned char entry[256][16];
};

static constexpr encode_shuffle_table make_encode_shuffles() {
  encode_shuffle_table table{};
  for (int index = 0; index < 256; ++index) {
    int k = 0;
    for (int word = 0; word < 4; ++word) {
      if ((index >> (4 + word)) & 1)
        table.entry[index][k++] = static_cast<unsigned char>(4 * word);
      if ((index >> word) & 1)
        table.entry[index][k++] = static_cast<unsigned char>(4 * word + 1);
      table.entry[index][k++] = static_cast<unsigned char>(4 * word + 2);
    }
    while (k < 16)
      table.entry[index][k++] = 0x80;
  }
  return table;
}

static constexpr encode_shuffle_table encode_shuffles = make_encode_shuffles();

// Sixteen words at a time: the three characters of every word from shifts
// and masks of its magnitude, spread to 4-byte slots; each group of four
// words is squeezed with one byte shuffle from the table.
X86_TARGET("avx2")
static std::size_t encode_words_avx2(const std::uint16_t *words, std::size_t n,
                                     unsigned char *chars, std::size_t *length) {
  const __m256i has_middle_bit = _mm256_set1_epi64x(0x0008000400020001);
  const __m256i has_high_bit = _mm256_set1_epi64x(0x0080004000200010);
  // the index and length of groups 0 and 1 (low half), 2 and 3 (high half)
  const __m256i gather =
      _mm256_setr_epi8(0, 1, 8, 9, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 1,
                       8, 9, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i one = _mm256_set1_epi16(1);
  unsigned char *out = chars;
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(words + i));
    __m256i m = _mm256_abs_epi16(w); // 0x8000 stays 0x8000, its own magnitude
    __m256i negative = _mm256_srai_epi16(w, 15);
    __m256i high = _mm256_srli_epi16(m, 10);
    __m256i middle = _mm256_and_si256(_mm256_srli_epi16(m, 4), _mm256_set1_epi16(0x3F));
    __m256i high_middle = _mm256_add_epi16(
        _mm256_or_si256(high, _mm256_slli_epi16(middle, 8)), _mm256_set1_epi16(0x4040));
    __m256i last =
        _mm256_sub_epi16(_mm256_add_epi16(_mm256_and_si256(m, _mm256_set1_epi16(0x0F)),
                                          _mm256_set1_epi16(0x30)),
                         _mm256_and_si256(negative, _mm256_set1_epi16(0x10)));
    alignas(32) unsigned char slots[2][32];
    _mm256_store_si256(reinterpret_cast<__m256i *>(slots[0]),
                       _mm256_unpacklo_epi16(high_middle, last));
    _mm256_store_si256(reinterpret_cast<__m256i *>(slots[1]),
                       _mm256_unpackhi_epi16(high_middle, last));
    // magnitude - 1 is at most 0x7FFF, so signed compares do
    __m256i less_one = _mm256_sub_epi16(m, one);
    __m256i has_middle = _mm256_cmpgt_epi16(less_one, _mm256_set1_epi16(0x10 - 2));
    __m256i has_high = _mm256_cmpgt_epi16(less_one, _mm256_set1_epi16(0x400 - 2));
    __m256i code = _mm256_or_si256(_mm256_and_si256(has_middle, has_middle_bit),
                                   _mm256_and_si256(has_high, has_high_bit));
    __m256i count = _mm256_sub_epi16(_mm256_sub_epi16(one, has_middle), has_high);
    __m256i both = _mm256_or_si256(_mm256_sad_epu8(code, zero),
                                   _mm256_slli_epi64(_mm256_sad_epu8(count, zero), 8));
    both = _mm256_shuffle_epi8(both, gather);
    std::uint64_t groups =
        static_cast<std::uint32_t>(_mm256_cvtsi256_si32(both)) |
        std::uint64_t{static_cast<std::uint32_t>(_mm256_extract_epi32(both, 4))} << 32;
    for (int g = 0; g < 4; ++g) {
      unsigned index = (groups >> (16 * g)) & 0xFF;
      unsigned group_length = (groups >> (16 * g + 8)) & 0xFF;
      // group g is in the low (even g) or high slots of half g / 2
      __m128i group =
          _mm_load_si128(reinterpret_cast<const __m128i *>(slots[g & 1] + 16 * (g >> 1)));
      __m128i shuffle =
          _mm_load_si128(reinterpret_cast<const __m128i *>(encode_shuffles.entry[index]));
      _mm_storeu_si128(reinterpret_cast<__m128i *>(out),
                       _mm_shuffle_epi8(group, shuffle));
      out += group_length;
    }
  }
  *length += static_cast<std::size_t>(out - chars);
  return i;
}

// Last characters are 001xxxxx, digit characters 01xxxxxx.
X86_TARGET("avx2")
static block_masks classify_block_avx2(const unsigned char *p) {
  const __m256i last_bits = _mm256_set1_epi8(static_cast<char>(0xE0));
  const __m256i digit_bits = _mm256_set1_epi8(static_cast<char>(0xC0));
  const __m256i last_value = _mm256_set1_epi8(0x20);
  const __m256i digit_value = _mm256_set1_epi8(0x40);
  const __m256i line_feed = _mm256_set1_epi8(0x0A);
  std::uint64_t last = 0;
  std::uint64_t data = 0;
  std::uint64_t line_feeds = 0;
  for (int k = 0; k < 2; ++k) {
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 32 * k));
    __m256i is_last = _mm256_cmpeq_epi8(_mm256_and_si256(v, last_bits), last_value);
    __m256i is_digit = _mm256_cmpeq_epi8(_mm256_and_si256(v, digit_bits), digit_value);
    __m256i is_data = _mm256_or_si256(is_last, is_digit);
    __m256i is_line_feed = _mm256_cmpeq_epi8(v, line_feed);
    int shift = 32 * k;
    last |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(is_last))}
            << shift;
    data |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(is_data))}
            << shift;
    line_feeds |=
        std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(is_line_feed))}
        << shift;
  }
  return {last, line_feeds, ~(data | line_feeds)};
}

// No block decoder of its own yet: the portable one does a word at a time.
// (Without a compress, the words would be gathered with byte shuffles from
// a table, as the encoder squeezes characters.)
static std::size_t block_words_avx2(const unsigned char *, std::uint64_t, std::uint64_t,
                                    std::uint16_t *, std::uint32_t *) {
  return 0;
}

// The blocks of a run are left to the shared loop, with this path's classes.
static std::size_t run_words_avx2(const unsigned char *, std::size_t, bool,
                                  std::uint16_t *, std::size_t, block_run *) {
  return 0;
}

static const kernel_table avx2_kernels = {
    vector_path::avx2,   "avx2",           pack_words_avx2,
    unpack_bits_avx2,    digit_run_avx2,   encode_words_avx2,
    classify_block_avx2, block_words_avx2, run_words_avx2,
};

const kernel_table *x86_avx2_kernels() {
  return cpu_has_avx2() ? &avx2_kernels : nullptr;
}
