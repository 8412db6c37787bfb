// The portable kernels: loops over bytes and 64-bit words, which every
// processor runs and every other path must match.
#include "kernels/kernels.h"

#include "format/bitgraph.h"

#include <bit>
#include <cstring>

unsigned pack_pixels(const unsigned char *pixels, int count) {
  unsigned word = 0;
  unsigned mask = bitgraph::leftmost_bit;
  for (int i = 0; i < count; ++i, mask >>= 1)
    if (pixels[i] == 1)
      word |= mask;
  return word;
}

constexpr std::uint64_t each_byte(unsigned char value) {
  return 0x0101010101010101u * value;
}

// The eight pixel bytes at p as a byte, the first in its top bit: each byte
// of exactly 1 gets its top bit set (without a carry between bytes), and
// one multiply gathers the eight top bits, each shifted to its own place.
static unsigned pack_eight(const unsigned char *p) {
  std::uint64_t x;
  std::memcpy(&x, p, 8);
  std::uint64_t zero = x ^ each_byte(1); // 0 where the pixel is 1
  std::uint64_t ones =
      ~(((zero & each_byte(0x7F)) + each_byte(0x7F)) | zero | each_byte(0x7F));
  constexpr std::uint64_t gather = std::endian::native == std::endian::little
                                       ? 0x8040201008040201u
                                       : 0x0102040810204080u;
  return static_cast<unsigned>(((ones >> 7) * gather) >> 56);
}

static void pack_words_portable(const unsigned char *pixels, std::size_t n,
                                std::uint16_t *words) {
  for (std::size_t i = 0; i < n; ++i)
    words[i] = static_cast<std::uint16_t>(pack_eight(pixels + 16 * i) << 8 |
                                          pack_eight(pixels + 16 * i + 8));
}

// Each packed byte as its eight pixel bytes, most significant bit first.
struct unpack_pixel_table {
  unsigned char pixels[256][8];
};

static constexpr unpack_pixel_table make_unpack_table() {
  unpack_pixel_table table{};
  for (int value = 0; value < 256; ++value)
    for (int bit = 0; bit < 8; ++bit)
      table.pixels[value][bit] = static_cast<unsigned char>((value >> (7 - bit)) & 1);
  return table;
}

static constexpr unpack_pixel_table unpack_table = make_unpack_table();

static void unpack_bits_portable(const unsigned char *packed, std::size_t n,
                                 unsigned char *pixels) {
  for (std::size_t i = 0; i < n; ++i)
    std::memcpy(pixels + 8 * i, unpack_table.pixels[packed[i]], 8);
}

// Eight bytes at a time while all are plain pixels (one subtraction makes
// them pixel bytes); otherwise one at a time, each stored at the next
// pixel's place (never after its own), which only a plain pixel moves on.
std::size_t unpack_plain_pixels_portable(const unsigned char *from, std::size_t size,
                                         unsigned char *to, std::size_t *pixels) {
  std::size_t done = 0;
  std::size_t written = 0;
  while (done < size) {
    if (size - done >= 8) {
      std::uint64_t eight;
      std::memcpy(&eight, from + done, 8);
      if ((eight | each_byte(1)) == each_byte('1')) {
        eight -= each_byte('0');
        std::memcpy(to + written, &eight, 8);
        written += 8;
        done += 8;
        continue;
      }
    }
    std::size_t stop = size - done < 8 ? size : done + 8;
    for (; done < stop; ++done) {
      unsigned char c = from[done];
      bool pixel = (c | 1u) == '1';
      if (!pixel && c != ' ' && (c < '\t' || c > '\r')) {
        *pixels += written;
        return done;
      }
      to[written] = static_cast<unsigned char>(c - '0');
      written += pixel;
    }
  }
  *pixels += written;
  return done;
}

static constexpr word_character_table make_word_table() {
  word_character_table table{};
  for (unsigned word = 0; word < 65536; ++word)
    table.entry[word] = bitgraph::word_characters(word);
  return table;
}

constexpr word_character_table word_table = make_word_table();

static std::size_t encode_words_portable(const std::uint16_t *words, std::size_t n,
                                         unsigned char *chars) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < n; ++i)
    at += store_characters(chars + at, words[i]);
  return at;
}

// A word at a time: up to two sextet characters, then a last character,
// each word after the first maybe after one line feed.
static std::size_t decode_words_portable(const unsigned char *p, std::size_t size,
                                         bool after_word, std::uint16_t *words,
                                         std::size_t n, decode_progress *progress) {
  std::size_t end = 0; // past the last word decoded
  std::size_t done = 0;
  int length = 0;
  while (done < n) {
    std::size_t at = end;
    if (at < size && p[at] == bitgraph::line_feed && (after_word || done > 0))
      ++at;
    const std::size_t start = at;
    unsigned sextets = 0;
    // Two sextet characters at most: a third is no last character, so the
    // word is left to the byte reader.
    while (at < size && at - start < std::size_t{bitgraph::most_sextet_chars} &&
           bitgraph::is_sextet_char(p[at]))
      sextets = sextets << 6 | bitgraph::sextet_value(p[at++]);
    if (at == size || !bitgraph::is_last_char(p[at]))
      break;
    long word = bitgraph::word_from_characters(sextets, p[at]);
    if (word < 0)
      break;
    words[done++] = static_cast<std::uint16_t>(word);
    length = static_cast<int>(at - start) + 1;
    end = at + 1;
  }
  if (done > 0) {
    progress->bytes += end;
    progress->words += done;
    progress->last_length = length;
  }
  return done;
}

const kernel_table portable_kernels = {
    .name = "portable",
    .pack_words = pack_words_portable,
    .unpack_bits = unpack_bits_portable,
    .unpack_plain_pixels = unpack_plain_pixels_portable,
    .encode_words = encode_words_portable,
    .decode_some_words = decode_words_portable,
};
