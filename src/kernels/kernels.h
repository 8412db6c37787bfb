// The loops that vector code speeds up, one table of them per code path,
// each entry doing the whole job it is given; only the stream decoder may
// leave the rest to the byte reader (bitgraph/decode.cc). The portable
// kernels are the plain statement of what every path computes.
#ifndef KERNELS_KERNELS_H
#define KERNELS_KERNELS_H

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

enum class vector_path { portable, avx2 };

constexpr vector_path all_vector_paths[] = {vector_path::portable, vector_path::avx2};

// Bytes past the characters of the last word that encode_words may write.
constexpr std::size_t encode_slack = 64;

// How far decode_some_words got; the line feeds it passed are the caller's
// to count.
struct decode_progress {
  std::size_t bytes = 0; // from the start up to the last word's last character
  std::size_t words = 0;
  int last_length = 0; // the last word's characters
};

struct kernel_table {
  const char *name;

  // 16 * n pixel bytes into n words, the leftmost pixel in bit 15; only a
  // byte of exactly 1 sets its bit.
  void (*pack_words)(const unsigned char *pixels, std::size_t n, std::uint16_t *words);

  // n packed bytes (most significant bit first) into eight pixel bytes each,
  // 1 for a set bit and 0 for a clear one.
  void (*unpack_bits)(const unsigned char *packed, std::size_t n, unsigned char *pixels);

  // A plain raster up to its first byte that is neither a plain pixel ('0',
  // '1') nor white space (SP HT LF VT FF CR), '#' too, or up to size: each
  // plain pixel becomes a pixel byte and white space is dropped. Returns the
  // bytes consumed and adds the pixel bytes written to *pixels. Stores only
  // within to[0, consumed), so to may be from or lie before it.
  std::size_t (*unpack_plain_pixels)(const unsigned char *from, std::size_t size,
                                     unsigned char *to, std::size_t *pixels);

  // Writes the characters of n words (format/bitgraph.h) at chars, with no
  // line feeds; returns their number. May store encode_slack bytes past them.
  std::size_t (*encode_words)(const std::uint16_t *words, std::size_t n,
                              unsigned char *chars);

  // Decodes up to n words of a stream's data at p (right after a word when
  // after_word, else at a word's first character). Stops at the end of a
  // word before anything the byte reader must see: a byte that is neither a
  // data character nor a line feed between two words, more than two sextet
  // characters in a word, a word out of the 16-bit range. Where exactly
  // differs by path: the AVX2 path takes 64 bytes at a time while 64
  // remain. Returns the number of words and adds to *progress what they
  // took; may store up to n words. p[-2] and p[-1] must be readable.
  std::size_t (*decode_some_words)(const unsigned char *p, std::size_t size,
                                   bool after_word, std::uint16_t *words, std::size_t n,
                                   decode_progress *progress);
};

// Every word's characters (bitgraph::word_characters), computed when the
// program is compiled, for the portable encoder and put_word_at to look up.
struct word_character_table {
  std::uint32_t entry[65536];
};
extern const word_character_table word_table;

// Stores a word's characters at pos and returns their number; stores up to
// 4 bytes.
inline unsigned store_characters(unsigned char *pos, unsigned word) {
  std::uint32_t entry = word_table.entry[word & 0xFFFF];
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(pos, &entry, 4);
  } else {
    pos[0] = static_cast<unsigned char>(entry);
    pos[1] = static_cast<unsigned char>(entry >> 8);
    pos[2] = static_cast<unsigned char>(entry >> 16);
  }
  return entry >> 24;
}

// The table of the widest path this processor has, chosen on the first call
// unless a test has stored its own path's in chosen_kernels.
const kernel_table &kernels();
extern std::atomic<const kernel_table *> chosen_kernels;

// One path's table, or nullptr where this build or processor lacks it.
const kernel_table *kernels_by(vector_path path);

extern const kernel_table portable_kernels;

// The AVX2 table (kernels/x86/, built for x86-64 alone), or nullptr where
// the processor lacks AVX2 or POPCNT.
const kernel_table *x86_avx2_kernels();

// The word of count pixels (0 to 16) at pixels; the low bits past them are 0.
unsigned pack_pixels(const unsigned char *pixels, int count);

// The portable unpack_plain_pixels, also the AVX2 path's after its blocks.
std::size_t unpack_plain_pixels_portable(const unsigned char *from, std::size_t size,
                                         unsigned char *to, std::size_t *pixels);

#endif
