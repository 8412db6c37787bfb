// The layout of fuzz_convert's input, which the corpus replay reads too: the
// first byte's value modulo 6 is the number of arguments; that many
// NUL-terminated strings follow (a missing NUL ends the argument at the end
// of the data); the rest is the image.
#ifndef FUZZ_INPUT_H
#define FUZZ_INPUT_H

#include <string>
#include <vector>

struct fuzz_convert_input {
  std::vector<std::string> args;
  std::string image;
};

inline fuzz_convert_input split_fuzz_convert_input(const std::string &bytes) {
  fuzz_convert_input input;
  if (bytes.empty())
    return input;
  std::size_t pos = 1;
  for (int n = static_cast<unsigned char>(bytes[0]) % 6; n > 0 && pos <= bytes.size();
       --n) {
    std::size_t end = bytes.find('\0', pos);
    if (end == std::string::npos)
      end = bytes.size();
    input.args.push_back(bytes.substr(pos, end - pos));
    pos = end + 1;
  }
  if (pos < bytes.size())
    input.image = bytes.substr(pos);
  return input;
}

#endif
