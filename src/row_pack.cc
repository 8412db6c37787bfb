/*
 * Turns a row of one-byte pixels into 16-bit words and feeds them to the word encoder. put_row
 * splits the row into chunks, pack_words fills a small array from each with the fastest packer
 * available, and put_chunk passes it on, sending white stretches by a shorter way. The pixels left
 * over after the last full word go through pack_pixels. The packers must agree bit for bit, since
 * the processor decides which one runs.
 */
#include "row_pack.h"

#include "bitgraph_format.h"
#include "cpu.h"
#include "word_encoder.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if HAVE_AVX2_PATH
#include <immintrin.h>
#endif

unsigned pack_pixels(const unsigned char *pixels, int count) {
  unsigned word = 0;
  unsigned mask = bitgraph::leftmost_bit;
  // Pixels 1, 0, 1 with count 3 set bits 15 and 13, giving 0xA000.
  for (int i = 0; i < count; ++i, mask >>= 1)
    if (pixels[i] == 1)
      word |= mask;
  return word;
}

#if defined(__SSE2__)
// Bit reversal of a byte: a movemask has the first pixel in bit 0, a word
// wants it in the top bit.
struct reverse_table_t {
  unsigned char bits[256];
};

// Built at compile time: bit 0 moves to bit 7, bit 1 to bit 6 and so on, so entry 0x01 is 0x80 and
// entry 0x03 is 0xC0.
static constexpr reverse_table_t make_reverse_table() {
  reverse_table_t table{};
  for (int value = 0; value < 256; ++value) {
    int reversed = 0;
    for (int bit = 0; bit < 8; ++bit)
      reversed |= ((value >> bit) & 1) << (7 - bit);
    table.bits[value] = static_cast<unsigned char>(reversed);
  }
  return table;
}

static constexpr reverse_table_t reverse_table = make_reverse_table();

static void pack_words_sse2(const unsigned char *pixels, std::size_t n,
                            std::uint16_t *words) {
  const __m128i one = _mm_set1_epi8(1);
  for (std::size_t i = 0; i < n; ++i) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pixels + 16 * i));
    unsigned black = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, one)));
    // The mask's low byte holds the eight leftmost pixels, so its reversal becomes the word's high
    // byte. With only the first pixel black, the mask is 0x0001 and the word 0x8000.
    words[i] = static_cast<std::uint16_t>(reverse_table.bits[black & 0xFF] << 8 |
                                          reverse_table.bits[black >> 8]);
  }
}
#endif

#if HAVE_AVX2_PATH
// Two words at a time: the bytes of each 16-pixel half are reversed, so that
// the movemask puts each half's first pixel in its top bit.
AVX2_FUNCTION static void pack_words_avx2(const unsigned char *pixels, std::size_t n,
                                          std::uint16_t *words) {
  const __m256i one = _mm256_set1_epi8(1);
  // The shuffle works within each 128-bit half, so the same 16 indices are given twice.
  const __m256i reverse =
      _mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13,
                       12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  std::size_t i = 0;
  // Each round reads 64 pixels; the bound keeps both loads inside the 16 * n bytes.
  for (; i + 4 <= n; i += 4) {
    auto at = reinterpret_cast<const __m256i *>(pixels + 16 * i);
    __m256i first =
        _mm256_shuffle_epi8(_mm256_cmpeq_epi8(_mm256_loadu_si256(at), one), reverse);
    __m256i second =
        _mm256_shuffle_epi8(_mm256_cmpeq_epi8(_mm256_loadu_si256(at + 1), one), reverse);
    // The casts to 32 unsigned bits matter: the movemask is an int, negative when its top bit is
    // set, and widening it directly would fill the upper two words with ones.
    std::uint64_t four =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(first)) |
        std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(second))} << 32;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(words + i, &four, 8);
    } else {
      for (int k = 0; k < 4; ++k)
        words[i + k] = static_cast<std::uint16_t>(four >> (16 * k));
    }
  }
  // The up to three words left over are packed pixel by pixel.
  for (; i < n; ++i)
    words[i] = static_cast<std::uint16_t>(pack_pixels(pixels + 16 * i, 16));
}
#endif

static void pack_words_portable(const unsigned char *pixels, std::size_t n,
                                std::uint16_t *words) {
  for (std::size_t i = 0; i < n; ++i)
    words[i] = static_cast<std::uint16_t>(pack_pixels(pixels + 16 * i, 16));
}

bool pack_words_by(vector_path path, const unsigned char *pixels, std::size_t n,
                   std::uint16_t *words) {
  switch (path) {
  case vector_path::portable:
    pack_words_portable(pixels, n, words);
    return true;
  case vector_path::sse2:
#if defined(__SSE2__)
    pack_words_sse2(pixels, n, words);
    return true;
#else
    return false;
#endif
  case vector_path::avx2:
#if HAVE_AVX2_PATH
    if (!cpu_has_avx2())
      return false;
    pack_words_avx2(pixels, n, words);
    return true;
#else
    return false;
#endif
  }
  return false;
}

void pack_words(const unsigned char *pixels, std::size_t n, std::uint16_t *words) {
#if HAVE_AVX2_PATH
  // This must be asked at run time: a build with the AVX2 path may run on a processor without
  // those instructions.
  if (cpu_has_avx2())
    return pack_words_avx2(pixels, n, words);
#endif
#if defined(__SSE2__)
  pack_words_sse2(pixels, n, words);
#else
  pack_words_portable(pixels, n, words);
#endif
}

// Whether the n words at words are all 0 (white).
static bool all_white(const std::uint16_t *words, std::size_t n) {
  // Any set bit survives the OR, so one test at the end covers all the words.
  unsigned any = 0;
  for (std::size_t i = 0; i < n; ++i)
    any |= words[i];
  return any == 0;
}

// Encodes a chunk of words, taking stretches of white (common on scanned
// pages: margins, gaps between lines) a line at a time.
static void put_chunk(word_run &run, const std::uint16_t *words, std::size_t n) {
  constexpr std::size_t stretch = 64;
  for (std::size_t at = 0; at < n; at += stretch) {
    // The last stretch may be shorter: 100 words are tested as 64 and then 36.
    std::size_t k = n - at < stretch ? n - at : stretch;
    if (all_white(words + at, k))
      put_zero_words_in(run, k);
    else
      put_words_in(run, words + at, k);
  }
}

void put_row(const unsigned char *row, int cols) {
  // Without pixels no run is begun; a negative width would also become a huge count in the cast
  // below.
  if (cols <= 0)
    return;
  // Words are packed a chunk at a time into this array, then encoded.
  constexpr std::size_t chunk_words = 512;
  std::uint16_t words[chunk_words];
  const std::size_t full_words =
      static_cast<std::size_t>(cols) / bitgraph::pixels_per_word;
  // One run carries the whole row across its chunks, and end_words comes only after the partly
  // filled word.
  word_run run = begin_words();
  for (std::size_t done = 0; done < full_words;) {
    std::size_t n = full_words - done < chunk_words ? full_words - done : chunk_words;
    pack_words(row + done * bitgraph::pixels_per_word, n, words);
    put_chunk(run, words, n);
    done += n;
  }
  // For 35 columns, two full words cover pixels 0 to 31, and the remaining 3 land in bits 15 to 13
  // of a last word.
  int rest = cols % bitgraph::pixels_per_word;
  if (rest > 0)
    put_word_in(run, pack_pixels(row + full_words * bitgraph::pixels_per_word, rest));
  end_words(run);
}
