// The AVX-512 kernels: sixty-four bytes at a time, with byte masks. They need
// the F, BW, VL, VBMI and VBMI2 sets (Ice Lake, Zen 4 and later) and BMI2.
// The maskz_ forms with a full mask stand for the plain ones, which make
// GCC 12 warn about an uninitialized operand inside the intrinsic.
#include "kernels/x86/x86_kernels.h"

#include <immintrin.h>

#include <cstring>

#define AVX512_TARGET                                                                    \
  X86_TARGET("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,bmi2,popcnt")

constexpr std::uint64_t all_bytes = ~std::uint64_t{0};

// Four words from 64 pixel bytes: the bytes of each 16-pixel word are
// reversed, so that one compare puts its first pixel in the top bit.
AVX512_TARGET
static void pack_words_avx512(const unsigned char *pixels, std::size_t n,
                              std::uint16_t *words) {
  const __m512i reverse = _mm512_maskz_broadcast_i32x4(
      0xFFFF, _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0));
  const __m512i one = _mm512_set1_epi8(1);
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    __m512i v = _mm512_loadu_si512(pixels + 16 * i);
    std::uint64_t four = _mm512_cmpeq_epi8_mask(_mm512_shuffle_epi8(v, reverse), one);
    std::memcpy(words + i, &four, 8); // x86 is little-endian
  }
  if (std::size_t rest = n - i) { // one to three words, with masked loads
    __m512i v =
        _mm512_maskz_loadu_epi8((std::uint64_t{1} << (16 * rest)) - 1, pixels + 16 * i);
    std::uint64_t four = _mm512_cmpeq_epi8_mask(_mm512_shuffle_epi8(v, reverse), one);
    std::memcpy(words + i, &four, 2 * rest);
  }
}

// Eight packed bytes give 64 pixel bytes: each byte is copied to the eight
// positions it covers, each position testing its own bit.
AVX512_TARGET
static void unpack_bits_avx512(const unsigned char *packed, std::size_t n,
                               unsigned char *pixels) {
  const __m512i spread = _mm512_set_epi64(
      0x0707070707070707, 0x0606060606060606, 0x0505050505050505, 0x0404040404040404,
      0x0303030303030303, 0x0202020202020202, 0x0101010101010101, 0x0000000000000000);
  const __m512i bits = _mm512_set1_epi64(0x0102040810204080);
  const __m512i one = _mm512_set1_epi8(1);
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    __m128i eight = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(packed + i));
    __m512i all =
        _mm512_maskz_permutexvar_epi8(all_bytes, spread, _mm512_zextsi128_si512(eight));
    __mmask64 black = _mm512_test_epi8_mask(all, bits);
    _mm512_storeu_si512(pixels + 8 * i, _mm512_maskz_mov_epi8(black, one));
  }
  if (std::size_t rest = n - i) { // one to seven bytes, with masked loads and stores
    __m128i eight =
        _mm_maskz_loadu_epi8(static_cast<__mmask16>((1u << rest) - 1), packed + i);
    __m512i all =
        _mm512_maskz_permutexvar_epi8(all_bytes, spread, _mm512_zextsi128_si512(eight));
    __mmask64 black = _mm512_test_epi8_mask(all, bits);
    _mm512_mask_storeu_epi8(pixels + 8 * i, (std::uint64_t{1} << (8 * rest)) - 1,
                            _mm512_maskz_mov_epi8(black, one));
  }
}

// Each block's plain pixels are squeezed together past its white space with one
// compress. The block with another byte and the bytes after the last block
// are the portable kernel's.
AVX512_TARGET
static std::size_t unpack_plain_pixels_avx512(const unsigned char *from, std::size_t size,
                                              unsigned char *to, std::size_t *pixels) {
  const __m512i one = _mm512_set1_epi8(1);
  const __m512i char_one = _mm512_set1_epi8('1');
  const __m512i char_zero = _mm512_set1_epi8('0');
  const __m512i space = _mm512_set1_epi8(' ');
  const __m512i tab = _mm512_set1_epi8('\t');
  const __m512i controls = _mm512_set1_epi8('\r' - '\t');
  std::size_t done = 0;
  std::size_t written = 0;
  for (; done + 64 <= size; done += 64) {
    __m512i chars = _mm512_loadu_si512(from + done);
    __mmask64 plain = _mm512_cmpeq_epi8_mask(_mm512_or_si512(chars, one), char_one);
    __mmask64 spaces = _mm512_cmpeq_epi8_mask(chars, space) |
                       _mm512_cmple_epu8_mask(_mm512_sub_epi8(chars, tab), controls);
    if ((plain | spaces) != all_bytes)
      break;
    __m512i values = _mm512_maskz_compress_epi8(plain, _mm512_sub_epi8(chars, char_zero));
    _mm512_storeu_si512(to + written, values);
    written += static_cast<std::size_t>(_mm_popcnt_u64(plain));
  }
  *pixels += written;
  return done +
         unpack_plain_pixels_portable(from + done, size - done, to + written, pixels);
}

// Sixteen words at a time, each in a 4-byte slot: the high, middle and last
// characters are bit fields of the magnitude, taken with one multishift, and
// the characters a word has are kept with one compress.
AVX512_TARGET
static std::size_t encode_words_avx512(const std::uint16_t *words, std::size_t n,
                                       unsigned char *chars) {
  // slot bytes 0, 1, 2: magnitude bits from 10, 4 and 0 (of the low or high
  // half of each quadword)
  const __m512i fields = _mm512_set1_epi64(0x0020242A0000040A);
  const __m512i field_bits = _mm512_set1_epi32(0x000F3F3F);
  const __m512i bases = _mm512_set1_epi32(0x00304040);
  const __m512i sixteen = _mm512_set1_epi8(0x10);
  const __m256i middle_min = _mm256_set1_epi16(0x10);
  const __m256i high_min = _mm256_set1_epi16(0x400);
  constexpr std::uint64_t high_bytes = 0x1111111111111111;
  constexpr std::uint64_t middle_bytes = 0x2222222222222222;
  constexpr std::uint64_t last_bytes = 0x4444444444444444;
  unsigned char *out = chars;
  for (std::size_t i = 0; i < n; i += 16) {
    // the last few words with a masked load, the others kept out below
    __mmask16 valid = n - i >= 16 ? 0xFFFF : static_cast<__mmask16>((1u << (n - i)) - 1);
    __m256i w = _mm256_maskz_loadu_epi16(valid, words + i);
    __m256i m = _mm256_abs_epi16(w); // 0x8000 stays 0x8000, its own magnitude
    __m512i slots = _mm512_maskz_multishift_epi64_epi8(
        all_bytes, fields, _mm512_maskz_cvtepu16_epi32(0xFFFF, m));
    slots = _mm512_add_epi8(_mm512_and_si512(slots, field_bits), bases);
    std::uint64_t negative = _pdep_u64(_mm256_movepi16_mask(w), last_bytes);
    slots = _mm512_mask_sub_epi8(slots, negative, slots, sixteen);
    std::uint64_t keep = last_bytes |
                         _pdep_u64(_mm256_cmpge_epu16_mask(m, middle_min), middle_bytes) |
                         _pdep_u64(_mm256_cmpge_epu16_mask(m, high_min), high_bytes);
    keep &= _pdep_u64(valid, high_bytes) * 0xF; // the four bytes of each valid word
    _mm512_storeu_si512(out, _mm512_maskz_compress_epi8(keep, slots));
    out += _mm_popcnt_u64(keep);
  }
  return static_cast<std::size_t>(out - chars);
}

// The words ending at the set bits of ends among 64 bytes (last), given the
// bytes one and two before (before1, before2) and which are sextet
// characters of the word (middle, high): each position's word as two bytes,
// those where words end squeezed together by one compress per byte and
// interleaved into 16-bit words. Returns the number of words; sets bits of
// *out_of_range for words past the 16-bit range.
AVX512_TARGET __attribute__((always_inline)) static inline std::size_t
words_at_ends(__m512i last, __m512i before1, __m512i before2, std::uint64_t ends,
              std::uint64_t middle, std::uint64_t high, std::uint16_t *words,
              __mmask32 *out_of_range) {
  const __m512i middle_chars = _mm512_maskz_mov_epi8(middle, before1); // 0 where none
  const __m512i high_chars = _mm512_maskz_mov_epi8(high, before2);
  // magnitude = last & 0x0F | (middle & 0x3F) << 4 | (high & 0x3F) << 10 as a
  // low and a high byte; the 16-bit shifts and masks stand for 8-bit ones
  const __m512i low =
      _mm512_or_si512(_mm512_and_si512(last, _mm512_set1_epi8(0x0F)),
                      _mm512_and_si512(_mm512_slli_epi16(middle_chars, 4),
                                       _mm512_set1_epi8(static_cast<char>(0xF0))));
  const __m512i high_byte = _mm512_or_si512(
      _mm512_and_si512(_mm512_srli_epi16(middle_chars, 4), _mm512_set1_epi8(0x03)),
      _mm512_and_si512(_mm512_slli_epi16(high_chars, 2),
                       _mm512_set1_epi8(static_cast<char>(0xFC))));
  const __m512i lows = _mm512_maskz_compress_epi8(ends, low);
  const __m512i highs = _mm512_maskz_compress_epi8(ends, high_byte);
  const std::uint64_t negative =
      _pext_u64(_mm512_cmplt_epu8_mask(last, _mm512_set1_epi8(0x30)), ends);
  const std::size_t count = static_cast<std::size_t>(_mm_popcnt_u64(ends));
  // word i takes lows[i] and highs[i] (the second source's bytes are 64 on)
  const __m512i interleave = _mm512_set_epi8(
      95, 31, 94, 30, 93, 29, 92, 28, 91, 27, 90, 26, 89, 25, 88, 24, 87, 23, 86, 22, 85,
      21, 84, 20, 83, 19, 82, 18, 81, 17, 80, 16, 79, 15, 78, 14, 77, 13, 76, 12, 75, 11,
      74, 10, 73, 9, 72, 8, 71, 7, 70, 6, 69, 5, 68, 4, 67, 3, 66, 2, 65, 1, 64, 0);
  const __m512i one = _mm512_set1_epi16(1);
  const __m512i in_range_max = _mm512_set1_epi16(0x7FFF);
  // The first thirty-two words, then (rarely) the others: no loop.
  auto store_words = [&](__m512i index, std::size_t from) AVX512_TARGET {
    __m512i m = _mm512_permutex2var_epi8(lows, index, highs);
    __mmask32 valid = _bzhi_u32(~0u, static_cast<unsigned>(count - from)); // all from 32
    __mmask32 minus = static_cast<__mmask32>(negative >> from);
    *out_of_range |= _mm512_mask_cmpgt_epu16_mask(
        valid, _mm512_mask_sub_epi16(m, minus, m, one), in_range_max);
    _mm512_mask_storeu_epi16(words + from, valid,
                             _mm512_mask_sub_epi16(m, minus, _mm512_setzero_si512(), m));
  };
  store_words(interleave, 0);
  if (count > 32)
    store_words(_mm512_add_epi8(interleave, _mm512_set1_epi8(32)), 32);
  return count;
}

// One of the blocks at fixed steps of 64 bytes (so the next block's address
// does not wait for this one's last word end). What a byte needs to know of
// the two before it comes from loads one and two bytes back; in the first
// block, those before p belong to no word, and after_word stands for them.
// Stores the block's first wanted words and sets *ends_out to where they
// end; returns false (the words stored then count for nothing) for a block
// with anything the byte reader must see, with no word end, or with a word
// out of range.
template <bool first>
AVX512_TARGET __attribute__((always_inline)) static inline bool
run_block(const unsigned char *q, bool after_word, std::size_t wanted,
          std::uint16_t *words, std::size_t *count, std::uint64_t *ends_out) {
  const __m512i data_min = _mm512_set1_epi8(0x20);   // signed: 0x20-0x7F
  const __m512i sextet_min = _mm512_set1_epi8(0x40); // signed: 0x40-0x7F
  const __m512i v0 = _mm512_loadu_si512(q);
  const __m512i v1 = _mm512_loadu_si512(q - 1);
  const __m512i v2 = _mm512_loadu_si512(q - 2);
  const std::uint64_t data0 = _mm512_cmpge_epi8_mask(v0, data_min);
  const std::uint64_t sextet0 = _mm512_cmpge_epi8_mask(v0, sextet_min);
  const std::uint64_t feeds0 = _mm512_cmpeq_epi8_mask(v0, _mm512_set1_epi8(0x0A));
  std::uint64_t sextet1 = _mm512_cmpge_epi8_mask(v1, sextet_min);
  std::uint64_t end1 = _mm512_cmpge_epi8_mask(v1, data_min) & ~sextet1;
  std::uint64_t sextet2 = _mm512_cmpge_epi8_mask(v2, sextet_min);
  if constexpr (first) { // the bytes before p are no part of its words
    sextet1 &= ~std::uint64_t{1};
    sextet2 &= ~std::uint64_t{3};
    end1 = (end1 & ~std::uint64_t{1}) | std::uint64_t{after_word};
  }
  const std::uint64_t high = sextet1 & sextet2;
  // other bytes, three sextet characters in a row, a line feed not after a
  // word (one right after another included)
  const std::uint64_t irregular = ~(data0 | feeds0) | (sextet0 & high) | (feeds0 & ~end1);
  std::uint64_t ends = data0 & ~sextet0;
  if (irregular != 0 || ends == 0)
    return false;
  if (wanted < 64) // no more words than are wanted: the first ends
    ends = _pdep_u64((std::uint64_t{1} << wanted) - 1, ends);
  __mmask32 out_of_range = 0;
  *count = words_at_ends(v0, v1, v2, ends, sextet1, high, words, &out_of_range);
  *ends_out = ends;
  return out_of_range == 0;
}

AVX512_TARGET
static std::size_t decode_some_words_avx512(const unsigned char *p, std::size_t size,
                                            bool after_word, std::uint16_t *words,
                                            std::size_t n, decode_progress *progress) {
  if (size < 64 || n == 0)
    return 0;
  std::size_t done = 0;
  std::uint64_t ends = 0; // of the last block decoded
  if (!run_block<true>(p, after_word, n, words, &done, &ends))
    return 0;
  std::size_t at = 0; // the last block decoded
  for (std::size_t next = 64; next + 64 <= size && done < n; next += 64) {
    std::size_t count = 0;
    std::uint64_t next_ends = 0;
    if (!run_block<false>(p + next, false, n - done, words + done, &count, &next_ends))
      break;
    done += count;
    at = next;
    ends = next_ends;
  }
  add_path_blocks(progress, p, at, ends, done);
  return done;
}

static const kernel_table avx512_kernels = {
    .name = "avx512",
    .pack_words = pack_words_avx512,
    .unpack_bits = unpack_bits_avx512,
    .unpack_plain_pixels = unpack_plain_pixels_avx512,
    .encode_words = encode_words_avx512,
    .decode_some_words = decode_some_words_avx512,
};

const kernel_table *x86_avx512_kernels() {
  bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
             __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi") &&
             __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("bmi2") &&
             __builtin_cpu_supports("popcnt");
  return has ? &avx512_kernels : nullptr;
}
