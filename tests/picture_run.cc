/*
 * Runs the built img2bitgraph and gets its dithered pixels back by feeding the stream to the built
 * bitgraph2pbm, so that tests can measure what would be drawn. convert chains the two runs, and
 * decode parses the plain PBM that the second one prints.
 */
#include "picture_run.h"

#include <gtest/gtest.h>

#include <cmath>

program_run picture(const std::vector<std::string> &args, const std::string &input) {
  return run_program(IMG2BITGRAPH_PATH, args, input);
}

double bitmap::white(int x0, int y0, int x1, int y1) const {
  // at gives 0 for white, hence the comparison. An empty rectangle would divide 0.0 by 0, so
  // callers pass x0 < x1 and y0 < y1.
  long whites = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      whites += at(x, y) == 0;
  return static_cast<double>(whites) / ((x1 - x0) * (y1 - y0));
}

// bitgraph2pbm --plain writes its P1 header, then one plain pixel, 0 or 1,
// per pixel.
bitmap decode(const std::string &stream) {
  program_run run = run_program(BITGRAPH2PBM_PATH, {"--plain"}, stream);
  EXPECT_EQ(run.status, 0) << run.err;
  bitmap b;
  std::size_t pos = 0;
  int numbers[2];
  int found = 0;
  pos = run.out.find('\n') + 1; // "P1"
  while (found < 2 && pos < run.out.size()) {
    if (run.out[pos] == '#') {
      pos = run.out.find('\n', pos) + 1;
      continue;
    }
    if (run.out[pos] >= '0' && run.out[pos] <= '9') {
      std::size_t end = 0;
      // stoi takes the whole run of digits, so pos moves past the number, not just its first
      // digit.
      numbers[found++] = std::stoi(run.out.substr(pos), &end);
      pos += end;
    } else {
      ++pos;
    }
  }
  b.width = numbers[0];
  b.height = numbers[1];
  // pos is already past the height, so header digits are not taken for pixels.
  for (; pos < run.out.size(); ++pos)
    if (run.out[pos] == '0' || run.out[pos] == '1')
      b.pixels.push_back(static_cast<unsigned char>(run.out[pos] - '0'));
  EXPECT_EQ(b.pixels.size(), static_cast<std::size_t>(b.width) * b.height);
  return b;
}

bitmap convert(const std::string &path, std::vector<std::string> args) {
  args.push_back(path);
  program_run run = picture(args);
  EXPECT_EQ(run.status, 0) << path << ": " << run.err;
  EXPECT_EQ(run.err, "") << path;
  return decode(run.out);
}

double light_of(double srgb) {
  return srgb <= 0.04045 ? srgb / 12.92 : std::pow((srgb + 0.055) / 1.055, 2.4);
}
