/*
 * Turns an image's header and its rows of 16-pixel words into raw bytes or plain digits in the
 * output buffer. Each writer secures room first, then stores at out_pos and moves it past what it
 * wrote. A caller writes the header, then for each row the whole words and the last word; a plain
 * row also needs its end call, which resets the line count passed between the calls.
 */
#include "pbm/pbm_write.h"

#include "run/streams.h"

#include <algorithm>
#include <array>
#include <cstring>

void pbm_write_header(int format, int cols, int rows) {
  out_printf("%s\n%d %d\n", format == pbm_plain_format ? "P1" : "P4", cols, rows);
}

void pbm_write_raw_words(const std::uint16_t *words, std::size_t n) {
  constexpr std::size_t most_words = 1024;
  for (std::size_t i = 0; i < n; i += most_words) {
    std::size_t batch = std::min(n - i, most_words);
    // Room is taken batch by batch, at most 2048 bytes at once: 2500 words go as 1024, 1024 and
    // 452.
    out_reserve(2 * batch);
    unsigned char *p = out_pos;
    // high byte first: a plain loop, which compilers turn into vector shuffles
    for (std::size_t k = 0; k < batch; ++k) {
      p[2 * k] = static_cast<unsigned char>(words[i + k] >> 8);
      p[2 * k + 1] = static_cast<unsigned char>(words[i + k]);
    }
    out_pos = p + 2 * batch;
  }
}

void pbm_write_raw_last_word(unsigned word, int pixels) {
  out_make_room();
  // Both bytes are stored whatever pixels is, but out_pos passes the second only from 9 pixels up;
  // otherwise the next output overwrites it.
  out_pos[0] = static_cast<unsigned char>(word >> 8);
  out_pos[1] = static_cast<unsigned char>(word);
  out_pos += pixels > 8 ? 2 : 1;
}

constexpr int pbm_plain_line_length = 70;

// The characters of each byte value's eight pixels, top bit first.
constexpr auto plain_table = [] {
  std::array<std::array<unsigned char, 8>, 256> chars{};
  for (int value = 0; value < 256; ++value)
    for (int bit = 0; bit < 8; ++bit)
      chars[value][bit] = static_cast<unsigned char>('0' + ((value >> (7 - bit)) & 1));
  return chars;
}();

void pbm_write_plain_last_word(unsigned word, int pixels, int *line) {
  out_make_room();
  unsigned char *p = out_pos;
  int length = *line;
  // A whole word that fits on the line: its sixteen characters at once.
  if (pixels == 16 && length <= pbm_plain_line_length - 16) {
    std::memcpy(p, plain_table[word >> 8].data(), 8);
    std::memcpy(p + 8, plain_table[word & 0xFF].data(), 8);
    out_pos = p + 16;
    *line = length + 16;
    return;
  }
  for (int i = 0; i < pixels; ++i) {
    // The line feed waits for a pixel that needs it, so a row ending at exactly 70 characters gets
    // no empty line. From length 60, a whole word gives ten digits, a line feed and six digits, 17
    // bytes in all.
    if (length == pbm_plain_line_length) {
      *p++ = '\n';
      length = 0;
    }
    *p++ = static_cast<unsigned char>('0' + ((word >> (15 - i)) & 1));
    ++length;
  }
  out_pos = p;
  *line = length;
}

void pbm_write_plain_words(const std::uint16_t *words, std::size_t n, int *line) {
  for (std::size_t i = 0; i < n; ++i)
    pbm_write_plain_last_word(words[i], 16, line);
}

void pbm_write_plain_row_end(int *line) {
  out_make_room();
  *out_pos++ = '\n';
  *line = 0;
}
