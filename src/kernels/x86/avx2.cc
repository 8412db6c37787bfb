// The AVX2 kernels: thirty-two bytes at a time. The build targets every
// x86-64 processor; these functions alone are compiled for AVX2 and POPCNT,
// and their table is taken only where the processor has both.
#include "format/bitgraph.h"
#include "kernels/kernels.h"

#include <immintrin.h>

#include <bit>
#include <cstring>

#define AVX2_TARGET __attribute__((target("avx2,popcnt")))

// Four words from 64 pixel bytes: the bytes of each 16-pixel half are
// reversed, so that the movemask puts each half's first pixel in its top bit.
AVX2_TARGET
static inline std::uint64_t pack_four(const unsigned char *pixels) {
  const __m256i one = _mm256_set1_epi8(1);
  const __m256i reverse =
      _mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13,
                       12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  auto at = reinterpret_cast<const __m256i *>(pixels);
  __m256i first =
      _mm256_shuffle_epi8(_mm256_cmpeq_epi8(_mm256_loadu_si256(at), one), reverse);
  __m256i second =
      _mm256_shuffle_epi8(_mm256_cmpeq_epi8(_mm256_loadu_si256(at + 1), one), reverse);
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(first)) |
         std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(second))} << 32;
}

// Four words at a time; the last one to three from a copy padded with zeros.
AVX2_TARGET
static void pack_words_avx2(const unsigned char *pixels, std::size_t n,
                            std::uint16_t *words) {
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    std::uint64_t four = pack_four(pixels + 16 * i);
    std::memcpy(words + i, &four, 8); // x86 is little-endian
  }
  if (std::size_t rest = n - i) {
    unsigned char padded[64] = {};
    std::memcpy(padded, pixels + 16 * i, 16 * rest);
    std::uint64_t four = pack_four(padded);
    std::memcpy(words + i, &four, 2 * rest);
  }
}

// Eight packed bytes at a time, 64 pixel bytes: each byte is copied to the
// eight positions it covers, and each position keeps only its own bit. The
// last one to seven by the portable kernel.
AVX2_TARGET
static void unpack_bits_avx2(const unsigned char *packed, std::size_t n,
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
  portable_kernels.unpack_bits(packed + i, n - i, pixels + 8 * i);
}

// Byte shuffles of a 16-byte register, one for each value of an 8-bit index.
struct shuffle_table {
  alignas(16) unsigned char entry[256][16];
};

// For eight items of size bytes each: entry m gathers the items at the set
// bits of m to the front, in order.
static constexpr shuffle_table make_gathers(int size) {
  shuffle_table table{};
  for (int m = 0; m < 256; ++m) {
    int k = 0;
    for (int item = 0; item < 8; ++item)
      if ((m >> item) & 1)
        for (int byte = 0; byte < size; ++byte)
          table.entry[m][k++] = static_cast<unsigned char>(size * item + byte);
    while (k < 16)
      table.entry[m][k++] = 0x80;
  }
  return table;
}

static constexpr shuffle_table byte_gathers = make_gathers(1);
static constexpr shuffle_table word_gathers = make_gathers(2);

// A block of plain pixels alone is converted whole; in one with white space,
// each eight bytes' plain pixels are gathered by a shuffle from a table and
// stored within the bytes already read (so in place works). The block with
// another byte and the bytes after the last block are the portable kernel's.
AVX2_TARGET
static std::size_t unpack_plain_pixels_avx2(const unsigned char *from, std::size_t size,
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
    __m256i plain = _mm256_cmpeq_epi8(_mm256_or_si256(chars, one), char_one);
    __m256i spaces =
        _mm256_or_si256(_mm256_cmpeq_epi8(chars, space),
                        _mm256_and_si256(_mm256_cmpgt_epi8(chars, below_tab),
                                         _mm256_cmpgt_epi8(past_return, chars)));
    std::uint32_t plain_bits = static_cast<std::uint32_t>(_mm256_movemask_epi8(plain));
    std::uint32_t space_bits = static_cast<std::uint32_t>(_mm256_movemask_epi8(spaces));
    if ((plain_bits | space_bits) != 0xFFFFFFFFu)
      break;
    __m256i values = _mm256_sub_epi8(chars, char_zero);
    if (space_bits == 0) {
      _mm256_storeu_si256(reinterpret_cast<__m256i *>(to + written), values);
      written += 32;
      continue;
    }
    const __m128i halves[2] = {_mm256_castsi256_si128(values),
                               _mm256_extracti128_si256(values, 1)};
    for (int group = 0; group < 4; ++group) {
      unsigned m = plain_bits >> (8 * group) & 0xFF;
      __m128i order =
          _mm_load_si128(reinterpret_cast<const __m128i *>(byte_gathers.entry[m]));
      // the second group of a half is its bytes 8 to 15 (0x80 stays a zero)
      order = _mm_add_epi8(order, _mm_set1_epi8(static_cast<char>(8 * (group & 1))));
      _mm_storel_epi64(reinterpret_cast<__m128i *>(to + written),
                       _mm_shuffle_epi8(halves[group >> 1], order));
      written += static_cast<std::size_t>(_mm_popcnt_u32(m));
    }
  }
  *pixels += written;
  return done +
         unpack_plain_pixels_portable(from + done, size - done, to + written, pixels);
}

// For four words in 4-byte slots (high, middle and last character, then an
// unused byte): entry m, where bit i of m says that word i has a middle
// character and bit 4 + i a high one, gathers those there are to the front.
static constexpr shuffle_table make_encode_shuffles() {
  shuffle_table table{};
  for (int m = 0; m < 256; ++m) {
    int k = 0;
    for (int word = 0; word < 4; ++word) {
      if ((m >> (4 + word)) & 1)
        table.entry[m][k++] = static_cast<unsigned char>(4 * word);
      if ((m >> word) & 1)
        table.entry[m][k++] = static_cast<unsigned char>(4 * word + 1);
      table.entry[m][k++] = static_cast<unsigned char>(4 * word + 2);
    }
    while (k < 16)
      table.entry[m][k++] = 0x80;
  }
  return table;
}

static constexpr shuffle_table encode_shuffles = make_encode_shuffles();

// Sixteen words at a time: the three characters of every word from shifts
// and masks of its magnitude, spread to 4-byte slots; each group of four
// words is squeezed with one byte shuffle from the table. The last one to
// fifteen words by the portable kernel.
AVX2_TARGET
static std::size_t encode_words_avx2(const std::uint16_t *words, std::size_t n,
                                     unsigned char *chars) {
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
    __m256i less_one = _mm256_sub_epi16(m, _mm256_set1_epi16(1));
    __m256i has_middle = _mm256_cmpgt_epi16(less_one, _mm256_set1_epi16(0x10 - 2));
    __m256i has_high = _mm256_cmpgt_epi16(less_one, _mm256_set1_epi16(0x400 - 2));
    // each half: a bit for each of its words' middle characters, then high
    const auto has = static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_packs_epi16(has_middle, has_high)));
    for (int g = 0; g < 4; ++g) {
      const unsigned bit = 16 * (g >> 1) + 4 * (g & 1);
      const unsigned index = (has >> bit & 0x0F) | (has >> (bit + 4) & 0xF0);
      // group g is in the low (even g) or high slots of half g / 2
      __m128i group =
          _mm_load_si128(reinterpret_cast<const __m128i *>(slots[g & 1] + 16 * (g >> 1)));
      __m128i shuffle =
          _mm_load_si128(reinterpret_cast<const __m128i *>(encode_shuffles.entry[index]));
      _mm_storeu_si128(reinterpret_cast<__m128i *>(out),
                       _mm_shuffle_epi8(group, shuffle));
      out += 4 + _mm_popcnt_u32(index);
    }
  }
  out += portable_kernels.encode_words(words + i, n - i, out);
  return static_cast<std::size_t>(out - chars);
}

// One of the blocks at fixed steps of 64 bytes (so the next block's address
// does not wait for this one's last word end), thirty-two bytes at a time in
// byte lanes. What a byte needs to know of the two before it comes from
// loads one and two bytes back; in the first block, those before q belong
// to no word, and after_word stands for them. The words that end are
// gathered eight positions at a time by a shuffle from a table and stored
// as whole registers: words must have room for 64. Sets *count and
// *ends_out to the words and where they end; returns false (the words
// stored then count for nothing) for a block with anything the byte reader
// must see, with no word end, or with a word out of range.
template <bool first>
AVX2_TARGET static inline bool run_block_avx2(const unsigned char *q, bool after_word,
                                              std::uint16_t *words, std::size_t *count,
                                              std::uint64_t *ends_out) {
  const __m256i data_max = _mm256_set1_epi8(0x1F);   // signed: 0x20-0x7F above
  const __m256i sextet_max = _mm256_set1_epi8(0x3F); // signed: 0x40-0x7F above
  const __m256i positive_min = _mm256_set1_epi8(0x30);
  std::uint64_t ends = 0;
  std::size_t stored = 0;
  __m256i out_of_range = _mm256_setzero_si256();
  for (int half = 0; half < 2; ++half) {
    const unsigned char *r = q + 32 * half;
    const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(r));
    const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(r - 1));
    const __m256i v2 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(r - 2));
    const __m256i data0 = _mm256_cmpgt_epi8(v0, data_max);
    const __m256i sextet0 = _mm256_cmpgt_epi8(v0, sextet_max);
    const __m256i feed0 = _mm256_cmpeq_epi8(v0, _mm256_set1_epi8(0x0A));
    __m256i sextet1 = _mm256_cmpgt_epi8(v1, sextet_max);
    __m256i end1 = _mm256_andnot_si256(sextet1, _mm256_cmpgt_epi8(v1, data_max));
    __m256i sextet2 = _mm256_cmpgt_epi8(v2, sextet_max);
    if (first && half == 0) { // the bytes before q are no part of its words
      const __m256i first_byte = _mm256_setr_epi64x(0xFF, 0, 0, 0);
      sextet1 = _mm256_andnot_si256(first_byte, sextet1);
      sextet2 = _mm256_andnot_si256(_mm256_setr_epi64x(0xFFFF, 0, 0, 0), sextet2);
      end1 = _mm256_andnot_si256(first_byte, end1);
      if (after_word)
        end1 = _mm256_or_si256(end1, first_byte);
    }
    const __m256i high = _mm256_and_si256(sextet1, sextet2);
    // other bytes, three sextet characters in a row, a line feed not after a word
    const __m256i irregular =
        _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(_mm256_or_si256(data0, feed0),
                                                          _mm256_setzero_si256()),
                                        _mm256_and_si256(sextet0, high)),
                        _mm256_andnot_si256(end1, feed0));
    if (!_mm256_testz_si256(irregular, irregular))
      return false;
    const __m256i end0 = _mm256_andnot_si256(sextet0, data0);
    const auto half_ends = static_cast<std::uint32_t>(_mm256_movemask_epi8(end0));
    ends |= std::uint64_t{half_ends} << (32 * half);

    // magnitude = last & 0x0F | (middle & 0x3F) << 4 | (high & 0x3F) << 10 as a
    // low and a high byte; the 16-bit shifts and masks stand for 8-bit ones
    const __m256i middle_chars = _mm256_and_si256(v1, sextet1); // 0 where none
    const __m256i high_chars = _mm256_and_si256(v2, high);
    const __m256i low =
        _mm256_or_si256(_mm256_and_si256(v0, _mm256_set1_epi8(0x0F)),
                        _mm256_and_si256(_mm256_slli_epi16(middle_chars, 4),
                                         _mm256_set1_epi8(static_cast<char>(0xF0))));
    const __m256i high_byte = _mm256_or_si256(
        _mm256_and_si256(_mm256_srli_epi16(middle_chars, 4), _mm256_set1_epi8(0x03)),
        _mm256_and_si256(_mm256_slli_epi16(high_chars, 2),
                         _mm256_set1_epi8(static_cast<char>(0xFC))));
    const __m256i negative = _mm256_cmpgt_epi8(positive_min, v0);
    // in 16-bit lanes: positions 0-7 and 16-23 (a), 8-15 and 24-31 (b)
    __m256i a = _mm256_unpacklo_epi8(low, high_byte);
    __m256i b = _mm256_unpackhi_epi8(low, high_byte);
    const __m256i negative_a = _mm256_unpacklo_epi8(negative, negative);
    const __m256i negative_b = _mm256_unpackhi_epi8(negative, negative);
    // a word is out of range when its magnitude, less one if it is negative,
    // is past 0x7FFF: the sign bit of the 16-bit lane
    out_of_range = _mm256_or_si256(
        out_of_range,
        _mm256_or_si256(_mm256_and_si256(_mm256_add_epi16(a, negative_a),
                                         _mm256_unpacklo_epi8(end0, end0)),
                        _mm256_and_si256(_mm256_add_epi16(b, negative_b),
                                         _mm256_unpackhi_epi8(end0, end0))));
    a = _mm256_sub_epi16(_mm256_xor_si256(a, negative_a), negative_a);
    b = _mm256_sub_epi16(_mm256_xor_si256(b, negative_b), negative_b);
    const __m128i eights[4] = {_mm256_castsi256_si128(a), _mm256_castsi256_si128(b),
                               _mm256_extracti128_si256(a, 1),
                               _mm256_extracti128_si256(b, 1)};
    for (int group = 0; group < 4; ++group) {
      unsigned m = half_ends >> (8 * group) & 0xFF;
      __m128i order =
          _mm_load_si128(reinterpret_cast<const __m128i *>(word_gathers.entry[m]));
      _mm_storeu_si128(reinterpret_cast<__m128i *>(words + stored),
                       _mm_shuffle_epi8(eights[group], order));
      stored += static_cast<std::size_t>(_mm_popcnt_u32(m));
    }
  }
  *count = stored;
  *ends_out = ends;
  const auto sign_bits = static_cast<std::uint32_t>(_mm256_movemask_epi8(out_of_range));
  return ends != 0 && (sign_bits & 0xAAAAAAAAu) == 0;
}

// The first k set bits of ends: those that clearing the lowest k takes away.
static inline std::uint64_t first_bits(std::uint64_t ends, std::size_t k) {
  std::uint64_t rest = ends;
  for (; k > 0 && rest != 0; --k)
    rest &= rest - 1;
  return ends ^ rest;
}

// Blocks at fixed steps of 64 bytes, storing straight into words while 64
// more are wanted; the block with the last words wanted (the only one in a
// row under 65 words) stores into a copy, of which those wanted are kept.
AVX2_TARGET
static std::size_t decode_some_words_avx2(const unsigned char *p, std::size_t size,
                                          bool after_word, std::uint16_t *words,
                                          std::size_t n, decode_progress *progress) {
  std::size_t done = 0;
  std::size_t at = 0;     // the last block decoded
  std::uint64_t ends = 0; // its word ends
  for (std::size_t next = 0; next + 64 <= size && done < n; next += 64) {
    const std::size_t wanted = n - done;
    std::uint16_t copy[64];
    std::uint16_t *to = wanted >= 64 ? words + done : copy;
    std::size_t count = 0;
    std::uint64_t block_ends = 0;
    if (next == 0 ? !run_block_avx2<true>(p, after_word, to, &count, &block_ends)
                  : !run_block_avx2<false>(p + next, false, to, &count, &block_ends))
      break;
    if (wanted < 64) {
      block_ends = first_bits(block_ends, wanted);
      count = count < wanted ? count : wanted;
      std::memcpy(words + done, copy, 2 * count);
    }
    done += count;
    at = next;
    ends = block_ends;
  }
  if (done == 0)
    return 0;
  // The last word ends at the last set bit of ends, after its sextet
  // characters (none of them before p).
  std::size_t end = at + static_cast<std::size_t>(63 - std::countl_zero(ends));
  std::size_t sextets = 0;
  while (sextets < std::size_t{bitgraph::most_sextet_chars} && end > sextets &&
         bitgraph::is_sextet_char(p[end - sextets - 1]))
    ++sextets;
  progress->bytes += end + 1;
  progress->words += done;
  progress->last_length = 1 + static_cast<int>(sextets);
  return done;
}

static const kernel_table avx2_kernels = {
    .name = "avx2",
    .pack_words = pack_words_avx2,
    .unpack_bits = unpack_bits_avx2,
    .unpack_plain_pixels = unpack_plain_pixels_avx2,
    .encode_words = encode_words_avx2,
    .decode_some_words = decode_some_words_avx2,
};

const kernel_table *x86_avx2_kernels() {
  bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
  return has ? &avx2_kernels : nullptr;
}
