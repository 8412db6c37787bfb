// The loops that vector code speeds up, one table of them per code path.
// Every entry does the whole job it is given; only the stream decoder may
// stop early, where its path finds it easier to leave the rest to the byte
// reader (bitgraph/decode.cc). The portable kernels are the plain statement
// of what every path computes.
//
// The path is chosen once, on first use, from what the processor has: the
// widest available. Tests and benchmarks take any path's table from
// kernels_by.
#ifndef KERNELS_KERNELS_H
#define KERNELS_KERNELS_H

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

enum class vector_path { portable, avx2, avx512 };

constexpr vector_path all_vector_paths[] = {vector_path::portable, vector_path::avx2,
                                            vector_path::avx512};

// Bytes past the characters of the last word that encode_words may write.
constexpr std::size_t encode_slack = 64;

// How far decode_some_words got through a BitGraph stream's data. The line
// feeds among the bytes consumed are the caller's to count, should it want
// them.
struct decode_progress {
  // consumed from where decoding started, up to the last word's last character
  std::size_t bytes = 0;
  std::size_t words = 0; // decoded
  int last_length = 0;   // the last word's characters
};

struct kernel_table {
  const char *name;

  // Packs 16 * n pixel bytes into n words, sixteen pixels to a word with the
  // leftmost in bit 15; only a byte of exactly 1 sets its bit.
  void (*pack_words)(const unsigned char *pixels, std::size_t n, std::uint16_t *words);

  // Turns n packed bytes (most significant bit first) into eight pixel bytes
  // each, 1 for a set bit and 0 for a clear one.
  void (*unpack_bits)(const unsigned char *packed, std::size_t n, unsigned char *pixels);

  // Converts a plain raster up to its first byte that is neither a plain pixel
  // ('0' or '1') nor white space ('#' included), or up to size: each '0' and '1' becomes
  // a pixel byte (0 and 1) and white space (SP HT LF VT FF CR) is dropped. Returns the
  // number of bytes consumed and adds the pixel bytes written to *pixels. Stores only
  // within to[0, consumed), so to may be from itself or lie before it.
  std::size_t (*unpack_plain_pixels)(const unsigned char *from, std::size_t size,
                                     unsigned char *to, std::size_t *pixels);

  // Writes the characters of n words (format/bitgraph.h), with no line feeds,
  // at chars, and returns their number. May store up to encode_slack bytes
  // past them.
  std::size_t (*encode_words)(const std::uint16_t *words, std::size_t n,
                              unsigned char *chars);

  // Decodes the leading words of a stream's data at p (which starts right
  // after a word when after_word, else at a word's first character), up to
  // n. Stops at the end of a word before anything the byte reader must see:
  // a byte that is neither a data character nor a line feed between two
  // words, more than two sextet characters in a word, a word out of the
  // 16-bit range (format/bitgraph.h). Where exactly it stops differs by
  // path: the vector paths take 64 bytes at a time while 64 bytes of size
  // remain. Returns the number of words and adds to *progress what they
  // took; may store up to n words. p[-2] and p[-1] must be readable.
  std::size_t (*decode_some_words)(const unsigned char *p, std::size_t size,
                                   bool after_word, std::uint16_t *words, std::size_t n,
                                   decode_progress *progress);
};

// The characters of every word, as encode_words writes them, computed when
// the program is compiled: first character in the low byte, their number in
// the top byte. The portable encoder takes them from here, a lookup being
// faster than working them out word by word.
struct word_character_table {
  std::uint32_t entry[65536];
};
extern const word_character_table word_table;

// Stores a word's characters at pos and returns their number. Up to 4 bytes
// are touched: what lands past the characters is overwritten by what
// follows, or is slack.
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

// The table of the widest path this processor has, chosen on the first call.
const kernel_table &kernels();
// What kernels() returns; null until its first call, or until a test stores
// the table of the path it runs on.
extern std::atomic<const kernel_table *> chosen_kernels;

// The table of one path, or nullptr when this build or this processor does
// not have it.
const kernel_table *kernels_by(vector_path path);

// The portable path, always built.
extern const kernel_table portable_kernels;

// The word of count pixels (0 to 16) at pixels; the low bits past them are 0.
unsigned pack_pixels(const unsigned char *pixels, int count);

// unpack_plain_pixels of the portable path, which the vector paths' kernels call
// for the bytes after their last whole block.
std::size_t unpack_plain_pixels_portable(const unsigned char *from, std::size_t size,
                                         unsigned char *to, std::size_t *pixels);

#endif
