// A plain, per-pixel rendition of the converter, written straight from the
// format's rules, and writers of PBM files in every accepted form. The tests
// compare the real program against these.
#ifndef REFERENCE_H
#define REFERENCE_H

#include <cstdint>
#include <random>
#include <string>
#include <vector>

struct test_image {
  int cols = 0;
  int rows = 0;
  std::vector<unsigned char> pixels; // rows * cols, 1 = black, 0 = white
};

test_image random_image(std::mt19937 &random, int cols, int rows, int black_percent = 50);

// The characters of one word, per the word rules, with branches.
std::string reference_word(unsigned word);

// The whole stream for an image and the arguments after the program name.
std::string reference_stream(const test_image &image,
                             const std::vector<std::string> &args);

// Raw PBM; padding bits past the width are set when set_padding is true.
std::string raw_pbm(const test_image &image, bool set_padding = false);

// Plain PBM in one of several layouts:
//   0 plain pixels only, 70 a line   1 plain pixels separated by spaces
//   2 no separator at all            3 comments and odd white space everywhere
std::string plain_pbm(const test_image &image, int layout);

// The plain PBM that bitgraph2pbm writes: rows on lines of at most 70.
std::string decoder_plain_pbm(const test_image &image);

// The longest line of a stream's data, from its text: the data run from the
// line feed that ends the graphics header to the terminator's ESC.
long long longest_data_line(const std::string &stream);

#endif
