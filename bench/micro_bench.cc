// Micro-benchmarks of the per-row and per-word work.
#include "pbm_read.h"
#include "row_pack.h"
#include "word_encoder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

extern const char program_name[] = "micro_bench";

namespace {

std::vector<unsigned char> noise_row(int cols) {
  std::mt19937 random(1);
  std::vector<unsigned char> row(pbm_row_buffer_size(cols));
  for (int i = 0; i < cols; ++i)
    row[static_cast<std::size_t>(i)] = random() & 1;
  return row;
}

// Mostly white, with a few marks: short words, as on a page of text.
std::vector<unsigned char> sparse_row(int cols) {
  std::mt19937 random(1);
  std::vector<unsigned char> row(pbm_row_buffer_size(cols));
  for (int i = 0; i < cols; ++i)
    row[static_cast<std::size_t>(i)] = random() % 64 == 0;
  return row;
}

// Encoding words alone, from a table of random words.
void encode_words(benchmark::State &state) {
  std::mt19937 random(2);
  std::vector<unsigned> words(4096);
  for (auto &w : words)
    w = random() & 0xFFFF;
  column_count = 0;
  for (auto _ : state) {
    for (unsigned w : words)
      put_word(w);
    out_discard();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(words.size()));
}
BENCHMARK(encode_words);

// Packing only, by each code path.
void pack_row(benchmark::State &state) {
  const int cols = 20000;
  auto row = noise_row(cols);
  std::vector<std::uint16_t> words(cols / 16);
  auto path = static_cast<vector_path>(state.range(0));
  if (!pack_words_by(path, row.data(), words.size(), words.data())) {
    state.SkipWithError("path not available");
    return;
  }
  for (auto _ : state) {
    pack_words_by(path, row.data(), words.size(), words.data());
    benchmark::DoNotOptimize(words.data());
  }
  state.SetItemsProcessed(state.iterations() * cols);
}
BENCHMARK(pack_row)->ArgName("path")->DenseRange(0, 2);

// Packing and encoding a whole row, as the converter does per row.
void put_noise_row(benchmark::State &state) {
  const int cols = 20000;
  auto row = noise_row(cols);
  column_count = 0;
  for (auto _ : state) {
    put_row(row.data(), cols);
    out_discard();
  }
  state.SetItemsProcessed(state.iterations() * cols);
}
BENCHMARK(put_noise_row);

void put_sparse_row(benchmark::State &state) {
  const int cols = 20000;
  auto row = sparse_row(cols);
  column_count = 0;
  for (auto _ : state) {
    put_row(row.data(), cols);
    out_discard();
  }
  state.SetItemsProcessed(state.iterations() * cols);
}
BENCHMARK(put_sparse_row);

void put_white_row(benchmark::State &state) {
  const int cols = 20000;
  std::vector<unsigned char> row(cols, 0);
  column_count = 0;
  for (auto _ : state) {
    put_row(row.data(), cols);
    out_discard();
  }
  state.SetItemsProcessed(state.iterations() * cols);
}
BENCHMARK(put_white_row);

// Reading rows of one form from memory: header once, then rows in a loop.
void read_rows(benchmark::State &state, const std::string &image, int cols, int rows) {
  std::vector<unsigned char> row(pbm_row_buffer_size(cols));
  for (auto _ : state) {
    std::FILE *in = fmemopen(const_cast<char *>(image.data()), image.size(), "rb");
    pbm_header header;
    pbm_failure failure;
    pbm_read_header(in, &header, &failure);
    for (int r = 0; r < rows; ++r)
      pbm_read_row(in, row.data(), cols, header.format, &failure);
    std::fclose(in);
  }
  state.SetItemsProcessed(state.iterations() * cols * rows);
  state.SetBytesProcessed(state.iterations() * static_cast<long>(image.size()));
}

std::string noise_image(bool plain, int cols, int rows) {
  std::mt19937 random(3);
  std::string image = (plain ? "P1\n" : "P4\n") + std::to_string(cols) + " " +
                      std::to_string(rows) + "\n";
  if (!plain) {
    for (long i = 0; i < static_cast<long>(rows) * ((cols + 7) / 8); ++i)
      image += static_cast<char>(random());
    return image;
  }
  int on_line = 0;
  for (long i = 0; i < static_cast<long>(rows) * cols; ++i) {
    image += static_cast<char>('0' + (random() & 1));
    if (++on_line == 70) {
      image += '\n';
      on_line = 0;
    }
  }
  return image;
}

void read_raw_rows(benchmark::State &state) {
  static const std::string image = noise_image(false, 20000, 200);
  read_rows(state, image, 20000, 200);
}
BENCHMARK(read_raw_rows);

void read_plain_rows(benchmark::State &state) {
  static const std::string image = noise_image(true, 8000, 200);
  read_rows(state, image, 8000, 200);
}
BENCHMARK(read_plain_rows);

} // namespace

BENCHMARK_MAIN();
