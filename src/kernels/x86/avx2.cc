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

X86_TARGET("avx2")
static std::size_t digit_run_avx2(const unsigned char *from, std::size_t size,
                                  unsigned char *to) {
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
  return done;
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

static const kernel_table avx2_kernels = {
    vector_path::avx2, "avx2",         pack_words_avx2,
    unpack_bits_avx2,  digit_run_avx2, classify_block_avx2,
};

const kernel_table *x86_avx2_kernels() {
  return cpu_has_avx2() ? &avx2_kernels : nullptr;
}
