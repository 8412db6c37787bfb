// Writes one deterministic benchmark image to standard output:
//   make_bench_image noise WIDTH HEIGHT   raw PBM of random noise
//   make_bench_image text WIDTH HEIGHT    raw PBM like a scanned text page:
//                                         white, with bands of small marks
//   make_bench_image plain WIDTH HEIGHT   plain PBM of random noise, 70
//                                         plain pixels to a line
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// A small fixed generator, so that the images are the same everywhere.
static std::uint64_t next_random(std::uint64_t *state) {
  *state ^= *state << 13;
  *state ^= *state >> 7;
  *state ^= *state << 17;
  return *state;
}

static void write_or_die(const void *data, std::size_t size) {
  if (std::fwrite(data, 1, size, stdout) != size) {
    std::perror("make_bench_image");
    std::exit(1);
  }
}

int main(int argc, char *argv[]) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_bench_image noise|text|plain WIDTH HEIGHT\n");
    return 2;
  }
  const std::string kind = argv[1];
  const long cols = std::atol(argv[2]);
  const long rows = std::atol(argv[3]);
  std::uint64_t state = 0x9E3779B97F4A7C15u;
  const bool plain = kind == "plain";
  std::printf("%s\n%ld %ld\n", plain ? "P1" : "P4", cols, rows);

  if (plain) {
    std::string line;
    long on_line = 0;
    for (long r = 0; r < rows; ++r) {
      for (long c = 0; c < cols; ++c) {
        line += static_cast<char>('0' + (next_random(&state) & 1));
        if (++on_line == 70) {
          line += '\n';
          on_line = 0;
        }
      }
      write_or_die(line.data(), line.size());
      line.clear();
    }
    if (on_line > 0)
      write_or_die("\n", 1);
    return 0;
  }

  const std::size_t row_bytes = static_cast<std::size_t>((cols + 7) / 8);
  std::vector<unsigned char> row(row_bytes);
  for (long r = 0; r < rows; ++r) {
    if (kind == "noise") {
      for (auto &byte : row)
        byte = static_cast<unsigned char>(next_random(&state));
    } else {
      // Lines of text 40 rows apart, each 24 rows of glyph-sized marks
      // between wide margins; the rest of the page is white.
      std::memset(row.data(), 0, row_bytes);
      long in_line = r % 40;
      if (in_line >= 8 && in_line < 32) {
        for (std::size_t b = row_bytes / 10; b < row_bytes - row_bytes / 10; ++b) {
          std::uint64_t x = next_random(&state);
          if ((b / 2) % 7 != 6) // gaps between words
            row[b] = static_cast<unsigned char>((x & 0x3C) | ((x >> 8) & 0x81 & x));
        }
      }
    }
    write_or_die(row.data(), row_bytes);
  }
  return 0;
}
