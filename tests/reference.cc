/*
 * Builds test images, writes them as PBM, and computes the stream or decoded text expected for
 * them. reference_stream packs each row into 16-bit words and spells each one with reference_word,
 * favouring plain steps over speed. A random image can thus go to a real program in one of the PBM
 * forms, and its output be compared with the string made here from the same pixels.
 */
#include "reference.h"

#include "convert_in_process.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

test_image random_image(std::mt19937 &random, int cols, int rows, int black_percent) {
  test_image image{cols, rows, {}};
  std::uniform_int_distribution<int> percent(0, 99);
  image.pixels.resize(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows));
  // percent gives 0 to 99, so black_percent 0 makes no pixel black and 100 makes them all black.
  for (auto &pixel : image.pixels)
    pixel = percent(random) < black_percent ? 1 : 0;
  return image;
}

// The word is read as a signed 16-bit number and spelled as sign and magnitude. 0xFFFF is -1, so
// it becomes "!" (0x20 + 1), while 0x0001 becomes "1". 0x8000 has magnitude 0x8000, high 32 and
// middle 0, and gives "`@ ": the middle character is kept whenever high is not 0.
std::string reference_word(unsigned word) {
  bool negative = word > 0x7FFF;
  unsigned magnitude = negative ? 0x10000 - word : word;
  unsigned high = magnitude >> 10;
  unsigned middle = (magnitude >> 4) & 0x3F;
  unsigned low = magnitude & 0x0F;
  char last = static_cast<char>((negative ? 0x20 : 0x30) + low);
  std::string out;
  if (high != 0) {
    out += static_cast<char>(0x40 + high);
    out += static_cast<char>(0x40 + middle);
  } else if (middle != 0) {
    out += static_cast<char>(0x40 + middle);
  }
  out += last;
  return out;
}

std::string reference_stream(const test_image &image,
                             const std::vector<std::string> &args) {
  // By the count of arguments: one is the code, two the lead-in, three both;
  // each is its leading number, within the range of an int.
  auto number = [&](std::size_t i) {
    long value = std::strtol(args[i].c_str(), nullptr, 10);
    // strtol stops at the range of long, which may be wider than int, so the clamp is still
    // needed.
    return std::to_string(std::clamp(value, long{INT_MIN}, long{INT_MAX}));
  };
  std::string out;
  // The lead-in is the last two arguments, so with three the code comes first.
  if (args.size() == 2 || args.size() == 3)
    out += "\33:" + number(args.size() - 2) + ";" + number(args.size() - 1) + "m";
  std::string code = args.size() == 1 || args.size() == 3 ? number(0) : "3";
  out += "\33P:" + code + ";" + std::to_string(image.cols) + ";" +
         std::to_string(image.rows) + "s\n";
  int column = 0;
  auto put = [&](unsigned word) {
    // The check comes before the word is added, so a line may reach 75 + 3 = 78 characters.
    if (column > 75) {
      out += '\n';
      column = 0;
    }
    std::string chars = reference_word(word);
    out += chars;
    column += static_cast<int>(chars.size());
  };
  for (int r = 0; r < image.rows; ++r) {
    unsigned word = 0;
    unsigned mask = 0x8000;
    for (int c = 0; c < image.cols; ++c) {
      if (image.pixels[static_cast<std::size_t>(r) * image.cols + c] == 1)
        word |= mask;
      mask >>= 1;
      if (mask == 0) {
        mask = 0x8000;
        put(word);
        word = 0;
      }
    }
    // A mask that has moved means a word is part filled. A row of 20 pixels leaves 4 in the top
    // bits of a second word; one of 16 leaves nothing more to put.
    if (mask != 0x8000)
      put(word);
  }
  out += "\33\\\n";
  return out;
}

std::string raw_pbm(const test_image &image, bool set_padding) {
  std::string out =
      "P4\n" + std::to_string(image.cols) + " " + std::to_string(image.rows) + "\n";
  for (int r = 0; image.cols > 0 && r < image.rows; ++r) {
    for (int c = 0; c < image.cols; c += 8) {
      unsigned byte = 0;
      for (int bit = 0; bit < 8; ++bit) {
        // With 10 columns the second byte holds two pixels and six padding bits, which set_padding
        // turns into 0x3F.
        bool black =
            c + bit < image.cols
                ? image.pixels[static_cast<std::size_t>(r) * image.cols + c + bit] == 1
                : set_padding;
        if (black)
          byte |= 0x80u >> bit;
      }
      out += static_cast<char>(byte);
    }
  }
  return out;
}

std::string plain_pbm(const test_image &image, int layout) {
  std::string out = layout == 3 ? "P1 # plain\n#another\n\t" : "P1\n";
  out += std::to_string(image.cols) + (layout == 3 ? "#c\n\v" : " ") +
         std::to_string(image.rows) + "\n";
  int on_line = 0;
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    out += image.pixels[i] == 1 ? '1' : '0';
    switch (layout) {
    case 0:
      if (++on_line == 70) {
        out += '\n';
        on_line = 0;
      }
      break;
    case 1:
      out += ' ';
      break;
    case 3:
      // The three periods differ, so the separators fall in changing places and sometimes
      // together, as at i = 24. The digits inside the comment are not pixels.
      if (i % 7 == 3)
        out += "\r\n";
      if (i % 23 == 5)
        out += "# 0101 comment\n";
      if (i % 11 == 2)
        out += "\f\t ";
      break;
    default:
      break;
    }
  }
  out += '\n';
  return out;
}

std::string decoder_plain_pbm(const test_image &image) {
  std::string out =
      "P1\n" + std::to_string(image.cols) + " " + std::to_string(image.rows) + "\n";
  for (int r = 0; r < image.rows && image.cols > 0; ++r) {
    for (int c = 0; c < image.cols; ++c) {
      // Breaking before a pixel, not after it, keeps a row of exactly 70 from being followed by an
      // empty line.
      if (c > 0 && c % 70 == 0)
        out += '\n';
      out += image.pixels[static_cast<std::size_t>(r) * image.cols + c] ? '1' : '0';
    }
    out += '\n';
  }
  return out;
}

long long longest_data_line(const std::string &stream) {
  std::size_t from = stream.find("s\n", stream.find("\33P")) + 2;
  std::size_t to = stream.find('\33', from);
  long long longest = 0;
  for (std::size_t line = from; line <= to;) {
    // The last line may end at the ESC instead of a line feed, hence the bound.
    std::size_t end = std::min(stream.find('\n', line), to);
    longest = std::max(longest, static_cast<long long>(end - line));
    line = end + 1;
  }
  return longest;
}
