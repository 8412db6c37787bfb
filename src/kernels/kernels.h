// The loops that vector code speeds up, one table of them per code path.
//
// A path's kernel may stop early and says how far it got; a null entry
// means the path has no kernel of its own for that operation. The functions
// after the table do the whole job: the path's kernel, if any, then the
// portable code for the rest. So no wide kernel leans on a narrower one,
// and the portable kernels are the plain statement of what every path
// computes. Decoding has no portable rest here: what a path's decoder
// leaves, the byte reader (bitgraph/decode.cc) reads.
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

enum class vector_path { portable, sse2, avx2, avx512 };

constexpr vector_path all_vector_paths[] = {vector_path::portable, vector_path::sse2,
                                            vector_path::avx2, vector_path::avx512};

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
  vector_path path;
  const char *name;

  // Packs the first words of 16 * n pixel bytes into words, sixteen pixels
  // to a word with the leftmost in bit 15; only a byte of exactly 1 sets its
  // bit. Returns the number of words packed.
  std::size_t (*pack_some_words)(const unsigned char *pixels, std::size_t n,
                                 std::uint16_t *words);

  // Turns the first of n packed bytes (most significant bit first) into eight
  // pixel bytes each, 1 for a set bit and 0 for a clear one. Returns the
  // number of packed bytes done.
  std::size_t (*unpack_some_bits)(const unsigned char *packed, std::size_t n,
                                  unsigned char *pixels);

  // Converts leading whole blocks of a plain raster: each '0' and '1' becomes
  // a pixel byte (0 and 1) and white space (SP HT LF VT FF CR) is dropped.
  // Stops before the first block that holds any other byte ('#' included) or
  // that would run past size. Returns the number of bytes consumed and adds
  // the pixel bytes written to *pixels. Stores only within to[0, consumed),
  // so to may be from itself or lie before it.
  std::size_t (*unpack_some_digits)(const unsigned char *from, std::size_t size,
                                    unsigned char *to, std::size_t *pixels);

  // Writes the characters of the first words of n (format/bitgraph.h), with
  // no line feeds, at chars. Returns the number of words done and adds the
  // characters written to *length. May store up to encode_slack bytes past
  // the characters written.
  std::size_t (*encode_some_words)(const std::uint16_t *words, std::size_t n,
                                   unsigned char *chars, std::size_t *length);

  // Decodes the leading words of a stream's data at p (which starts right
  // after a word when after_word, else at a word's first character), up to
  // n, a block of 64 bytes at a time while 64 bytes of size remain. Stops
  // at the end of a word before anything the byte reader must see: a byte
  // that is neither a data character nor a line feed between two words,
  // more than two digit characters in a word, a word out of the 16-bit
  // range (format/bitgraph.h). Where exactly it stops differs by path.
  // Returns the number of words and adds to *progress what they took; may
  // store up to n words. p[-2] and p[-1] must be readable. Never null: a
  // path without a decoder of its own has the block loop of stream_block.h.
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

// The portable path, always built; the others are checked against it.
extern const kernel_table portable_kernels;

// The word of count pixels (0 to 16) at pixels; the low bits past them are 0.
unsigned pack_pixels(const unsigned char *pixels, int count);

// The whole operations, as each kernel above describes them: the path's
// kernel, then the portable code for what it left.
void pack_words(const kernel_table &k, const unsigned char *pixels, std::size_t n,
                std::uint16_t *words);
void unpack_bits(const kernel_table &k, const unsigned char *packed, std::size_t n,
                 unsigned char *pixels);
std::size_t unpack_digits(const kernel_table &k, const unsigned char *from,
                          std::size_t size, unsigned char *to, std::size_t *pixels);
// Returns the number of characters written.
std::size_t encode_words(const kernel_table &k, const std::uint16_t *words, std::size_t n,
                         unsigned char *chars);

#endif
