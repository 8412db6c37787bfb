// The loops that vector code speeds up, one table of them per code path.
//
// Every path has the same kernels. A kernel may stop early and report
// how far it got; the portable code, which is always built, finishes the
// rest. So no wide kernel leans on a narrower one, and the portable kernels
// below are the plain statement of what every path computes.
//
// The path is chosen once, on first use, from what the processor has: the
// widest available. Tests and benchmarks look a path up by name.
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

// The 64 bytes of a block of a BitGraph stream, a bit per byte in each mask
// (byte i in bit i).
struct block_masks {
  std::uint64_t ends;       // last characters (0x20-0x3F): each ends a word
  std::uint64_t line_feeds; // 0x0A
  std::uint64_t others;     // neither data characters (0x20-0x7F) nor line feeds
};

// How far decode_words got through a BitGraph stream's data. The line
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
  std::size_t (*pack_words)(const unsigned char *pixels, std::size_t n,
                            std::uint16_t *words);

  // Turns the first of n packed bytes (most significant bit first) into eight
  // pixel bytes each, 1 for a set bit and 0 for a clear one. Returns the
  // number of packed bytes done.
  std::size_t (*unpack_bits)(const unsigned char *packed, std::size_t n,
                             unsigned char *pixels);

  // Converts leading whole blocks of a plain raster: each '0' and '1' becomes
  // a pixel byte (0 and 1) and white space (SP HT LF VT FF CR) is dropped.
  // Stops before the first block that holds any other byte ('#' included) or
  // that would run past size. Returns the number of bytes consumed and adds
  // the pixel bytes written to *pixels. Stores only within to[0, consumed),
  // so to may be from itself or lie before it.
  std::size_t (*unpack_digits)(const unsigned char *from, std::size_t size,
                               unsigned char *to, std::size_t *pixels);

  // Writes the characters of the first words of n, with no line feeds, at
  // chars: each word as its signed 16-bit value, the high character
  // 0x40 + (magnitude >> 10) when the magnitude is at least 0x400, the middle
  // 0x40 + ((magnitude >> 4) & 63) when it is at least 0x10, and the last
  // 0x30 + (magnitude & 15), or 0x20 + (magnitude & 15) for a negative word.
  // Returns the number of words done and adds the characters written to
  // *length.
  // May store up to encode_slack bytes past the characters written.
  std::size_t (*encode_words)(const std::uint16_t *words, std::size_t n,
                              unsigned char *chars, std::size_t *length);

  // Classifies the 64 bytes at p.
  block_masks (*classify_block)(const unsigned char *p);

  // Decodes the words that end at the set bits of ends among the first 63 of
  // the 64 bytes at p. A word is its last character (0x20-0x3F) with the digit characters
  // (0x40-0x7F) right before it, up to two, as the bits of digits say; the
  // bytes before p hold none of them, but p[-2] and p[-1] must be readable.
  // The value is the magnitude (digits in base 64, then the last character's
  // low four bits) for a last character from 0x30, and 0x10000 less it below.
  // Stores the words, in order, at words (no more than there are ends) and
  // returns how many; a path does all of them or none. Or-s into *magnitudes a value that
  // is at most 0x7FFF when all those words are in range and more otherwise (the portable
  // kernel: each word's magnitude, less one for a negative word).
  std::size_t (*block_words)(const unsigned char *p, std::uint64_t ends,
                             std::uint64_t digits, std::uint16_t *words,
                             std::uint32_t *magnitudes);

  // Decodes the leading words of a stream's data at p (which starts right
  // after a word when after_word, else at a word's first character), up to
  // n, a block of 64 bytes at a time while 64 bytes of size remain. Stops
  // at the end of a word before anything the byte-by-byte reader must see:
  // a byte that is neither a data character nor a line feed, a line feed
  // that does not stand between two words, more than two digit characters
  // in a word, a word out of the 16-bit range. Where exactly it stops
  // differs by path (the portable one: before a block's last byte, and at
  // the first block with such a byte; see stream_block.h). Returns the
  // number of words and adds to *progress what they took; may store up to n
  // words. p[-2] and p[-1] must be readable.
  std::size_t (*decode_words)(const unsigned char *p, std::size_t size, bool after_word,
                              std::uint16_t *words, std::size_t n,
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

// Whole operations: the table's kernel, then the portable code for the rest.
void pack_words(const kernel_table &k, const unsigned char *pixels, std::size_t n,
                std::uint16_t *words);
void unpack_bits(const kernel_table &k, const unsigned char *packed, std::size_t n,
                 unsigned char *pixels);
std::size_t unpack_digits(const kernel_table &k, const unsigned char *from,
                          std::size_t size, unsigned char *to, std::size_t *pixels);
// Returns the number of characters written.
std::size_t encode_words(const kernel_table &k, const std::uint16_t *words, std::size_t n,
                         unsigned char *chars);
// Returns the number of words done; *progress says how far they went. The blocks
// after the kernel's are done with the path's classify_block and
// block_words.
std::size_t decode_words(const kernel_table &k, const unsigned char *p, std::size_t size,
                         bool after_word, std::uint16_t *words, std::size_t n,
                         decode_progress *progress);

// Returns the number of words, one per set bit of ends. (Inline: it runs
// once per block of a stream.)
inline std::size_t block_words(const kernel_table &k, const unsigned char *p,
                               std::uint64_t ends, std::uint64_t digits,
                               std::uint16_t *words, std::uint32_t *magnitudes) {
  if (std::size_t done = k.block_words(p, ends, digits, words, magnitudes))
    return done;
  return portable_kernels.block_words(p, ends, digits, words, magnitudes);
}

#endif
