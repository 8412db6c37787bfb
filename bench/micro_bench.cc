// Micro-benchmarks of the per-row and per-word work.
#include "bitgraph/decode.h"
#include "bitgraph/encode.h"
#include "kernels/kernels.h"
#include "pbm/pbm_read.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

// A const at namespace scope is private to its file; extern gives this one external linkage, so
// that code linked in can name it.
extern const char program_name[] = "micro_bench";

namespace {

std::vector<unsigned char> noise_row(int cols) {
  std::mt19937 random(1);
  // One byte a pixel. The seed is fixed, so each call gives the same row, and bytes past cols stay
  // 0.
  std::vector<unsigned char> row(pbm_row_buffer_size(cols));
  for (int i = 0; i < cols; ++i)
    row[static_cast<std::size_t>(i)] = random() & 1;
  return row;
}

// Mostly white, with a few marks: short words, as on a page of text.
std::vector<unsigned char> sparse_row(int cols) {
  std::mt19937 random(1);
  std::vector<unsigned char> row(pbm_row_buffer_size(cols));
  // About one pixel in 64 is set, so some 78 words in 100 are 0: the chance that 16 pixels are all
  // clear is (63 / 64) to the 16th power.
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
  int column = 0;
  for (auto _ : state) {
    // put_word_at takes the column and returns the new one, so the position on the line is carried
    // from word to word and on into the next iteration.
    for (unsigned w : words)
      column = put_word_at(w, column);
    out_discard();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(words.size()));
}
BENCHMARK(encode_words);

// Packing only, by each code path.
void pack_row(benchmark::State &state) {
  const int cols = 20000;
  auto row = noise_row(cols);
  // 20000 is a multiple of 16, so the row is exactly 1250 words with no partial one at the end.
  std::vector<std::uint16_t> words(cols / 16);
  const kernel_table *k = kernels_by(static_cast<vector_path>(state.range(0)));
  // SkipWithError does not leave the function, so the return is needed: without it the loop would
  // use a null k.
  if (k == nullptr) {
    state.SkipWithError("path not available");
    return;
  }
  for (auto _ : state) {
    k->pack_words(row.data(), words.size(), words.data());
    // Nothing reads the words, so the compiler is told that they are used and may not drop the
    // work.
    benchmark::DoNotOptimize(words.data());
  }
  state.SetItemsProcessed(state.iterations() * cols);
}
BENCHMARK(pack_row)->ArgName("path")->DenseRange(0, 1);

// Unpacking a raw row of 20000 pixels, by each code path.
void unpack_row(benchmark::State &state) {
  const int cols = 20000;
  std::mt19937 random(4);
  std::vector<unsigned char> packed(cols / 8);
  for (auto &b : packed)
    b = static_cast<unsigned char>(random());
  std::vector<unsigned char> pixels(cols);
  const kernel_table *k = kernels_by(static_cast<vector_path>(state.range(0)));
  if (k == nullptr) {
    state.SkipWithError("path not available");
    return;
  }
  for (auto _ : state) {
    k->unpack_bits(packed.data(), packed.size(), pixels.data());
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * cols);
}
BENCHMARK(unpack_row)->ArgName("path")->DenseRange(0, 1);

// The words of a row of 20000 pixels (1250 words) to the output, line feeds
// included: each path's characters and the line pass (encode_words and
// put_chars_wrapped), on noise (kind 0) and on a sparse row (kind 1).
std::vector<std::uint16_t> row_words(int kind) {
  auto row = kind == 0 ? noise_row(20000) : sparse_row(20000);
  std::vector<std::uint16_t> words(20000 / 16);
  // The portable kernels pack the words whichever path is measured, so that each path gets the
  // same input.
  portable_kernels.pack_words(row.data(), words.size(), words.data());
  return words;
}

void words_by_characters(benchmark::State &state) {
  auto words = row_words(static_cast<int>(state.range(1)));
  const kernel_table *k = kernels_by(static_cast<vector_path>(state.range(0)));
  if (k == nullptr) {
    state.SkipWithError("path not available");
    return;
  }
  // Up to three characters a word, 3750 in all, plus spare room; characters_only has no line pass
  // and leaves line_copy out.
  std::vector<unsigned char> chars(3 * words.size() + encode_slack + line_copy);
  int column = 0;
  for (auto _ : state) {
    std::size_t length = k->encode_words(words.data(), words.size(), chars.data());
    column = put_chars_wrapped(chars.data(), length, column);
    out_discard();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(words.size()));
}
// Four runs, each path with each kind; range(0) is the path and range(1) the kind.
BENCHMARK(words_by_characters)->ArgNames({"path", "kind"})->ArgsProduct({{0, 1}, {0, 1}});

// The characters alone, without the line pass.
void characters_only(benchmark::State &state) {
  auto words = row_words(static_cast<int>(state.range(1)));
  const kernel_table *k = kernels_by(static_cast<vector_path>(state.range(0)));
  if (k == nullptr) {
    state.SkipWithError("path not available");
    return;
  }
  std::vector<unsigned char> chars(3 * words.size() + encode_slack);
  for (auto _ : state) {
    benchmark::DoNotOptimize(k->encode_words(words.data(), words.size(), chars.data()));
    // DoNotOptimize covers only the returned length; this makes the compiler take the characters
    // as read too.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(words.size()));
}
BENCHMARK(characters_only)->ArgNames({"path", "kind"})->ArgsProduct({{0, 1}, {0, 1}});

// A plain raster, 70 pixels to a line, by each path's unpack_plain_pixels.
void plain_pixel_rows(benchmark::State &state) {
  std::string text;
  std::mt19937 random(6);
  for (int i = 0; i < 20000; ++i) {
    text += static_cast<char>('0' + (random() & 1));
    // A line feed follows pixels 69, 139 and so on: 285 of them, and a last line of 50 pixels
    // without one, 20285 bytes in all.
    if (i % 70 == 69)
      text += '\n';
  }
  std::vector<unsigned char> pixels(text.size());
  const kernel_table *k = kernels_by(static_cast<vector_path>(state.range(0)));
  if (k == nullptr) {
    state.SkipWithError("path not available");
    return;
  }
  auto from = reinterpret_cast<const unsigned char *>(text.data());
  for (auto _ : state) {
    std::size_t count = 0;
    benchmark::DoNotOptimize(
        k->unpack_plain_pixels(from, text.size(), pixels.data(), &count));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<long>(text.size()));
}
BENCHMARK(plain_pixel_rows)->ArgName("path")->DenseRange(0, 1);

// Packing and encoding a whole row, as the converter does per row.
void put_noise_row(benchmark::State &state) {
  const int cols = 20000;
  auto row = noise_row(cols);
  int column = 0;
  for (auto _ : state) {
    column = put_row(row.data(), cols, column);
    out_discard();
  }
  state.SetItemsProcessed(state.iterations() * cols);
}
BENCHMARK(put_noise_row);

void put_sparse_row(benchmark::State &state) {
  const int cols = 20000;
  // The timed loop is the same as in put_noise_row and only the row differs, so a gap between the
  // two rates comes from the data.
  auto row = sparse_row(cols);
  int column = 0;
  for (auto _ : state) {
    column = put_row(row.data(), cols, column);
    out_discard();
  }
  state.SetItemsProcessed(state.iterations() * cols);
}
BENCHMARK(put_sparse_row);

void put_white_row(benchmark::State &state) {
  const int cols = 20000;
  std::vector<unsigned char> row(cols, 0);
  int column = 0;
  for (auto _ : state) {
    column = put_row(row.data(), cols, column);
    out_discard();
  }
  state.SetItemsProcessed(state.iterations() * cols);
}
BENCHMARK(put_white_row);

// Reading rows of one form from memory: header once, then rows in a loop.
void read_rows(benchmark::State &state, const std::string &image, int cols, int rows) {
  std::vector<unsigned char> row(pbm_row_buffer_size(cols));
  for (auto _ : state) {
    // Reading uses the stream up, so each iteration opens the image again; this and the header are
    // timed with the rows. fmemopen wants a pointer to non-const, but "rb" only reads.
    std::FILE *in = fmemopen(const_cast<char *>(image.data()), image.size(), "rb");
    pbm_header header;
    pbm_failure failure;
    // The header comes first: it moves the stream to the raster and gives the format that each
    // pbm_read_row needs.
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
  // Not reset at the end of a row, so lines run on across rows: at 8000 pixels a row, the first
  // ends 20 pixels into its 115th line.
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
  // The library may call this function several times to settle the iteration count; static builds
  // the image just once.
  static const std::string image = noise_image(false, 20000, 200);
  read_rows(state, image, 20000, 200);
}
BENCHMARK(read_raw_rows);

void read_plain_rows(benchmark::State &state) {
  static const std::string image = noise_image(true, 8000, 200);
  read_rows(state, image, 8000, 200);
}
BENCHMARK(read_plain_rows);

// Decoding a stream's words: the block reader against one word at a time.
std::string noise_stream() {
  std::mt19937 random(5);
  std::string stream = "\33P:3;16;100000s\n";
  int column = 0;
  for (int i = 0; i < 100000; ++i) {
    // The break comes before a word, never inside one. A word adds at most three characters, so a
    // line reaches at most 75 + 3 = 78.
    if (column > 75) {
      stream += '\n';
      column = 0;
    }
    std::uint32_t chars = bitgraph::word_characters(random() & 0xFFFF);
    // The number is in the top byte and the first character in the lowest: 0x02003241 appends 'A'
    // (0x41), then '2' (0x32).
    for (unsigned k = 0; k < chars >> 24; ++k)
      stream += static_cast<char>(chars >> (8 * k));
    column += static_cast<int>(chars >> 24);
  }
  return stream + "\33\\\n";
}

void read_words(benchmark::State &state) {
  static const std::string stream = noise_stream();
  static bg_reader reader;
  std::vector<std::uint16_t> words(512);
  const bool blocks = state.range(0) == 1;
  for (auto _ : state) {
    std::FILE *in = fmemopen(const_cast<char *>(stream.data()), stream.size(), "rb");
    bg_open(&reader, in);
    bg_header header;
    bg_failure failure;
    bg_read_header(&reader, &header, &failure);
    // 200 steps of 500 words read exactly the 100000 that noise_stream wrote, each step
    // overwriting the last.
    for (int done = 0; done < 100000; done += 500) {
      if (blocks) {
        bg_read_words(&reader, words.data(), 500, &failure);
      } else {
        for (int k = 0; k < 500; ++k) {
          unsigned w = 0;
          bg_read_word(&reader, &w, &failure);
          words[static_cast<std::size_t>(k)] = static_cast<std::uint16_t>(w);
        }
      }
    }
    benchmark::DoNotOptimize(words.data());
    std::fclose(in);
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(read_words)->ArgName("blocks")->DenseRange(0, 1);

// The decoder of each path on the same stream's data (decode_some_words:
// the path's own kernel).
void decode_words_by_path(benchmark::State &state) {
  static const std::string stream = noise_stream();
  const kernel_table *k = kernels_by(static_cast<vector_path>(state.range(0)));
  if (k == nullptr) {
    state.SkipWithError("path not available");
    return;
  }
  const std::size_t data_at = stream.find('\n') + 1;
  auto p = reinterpret_cast<const unsigned char *>(stream.data()) + data_at;
  const std::size_t size = stream.size() - data_at;
  std::vector<std::uint16_t> words(100000);
  for (auto _ : state) {
    std::size_t at = 0;
    std::size_t done = 0;
    // False only for the first call: after that, each call starts just behind a decoded word.
    bool after_word = false;
    // The kernel is called only while at least 64 bytes are left, so the stream's end, up to 63
    // bytes, is not decoded.
    while (size - at >= 64) {
      decode_progress progress;
      std::size_t got = k->decode_some_words(
          p + at, size - at, after_word, words.data() + done, 100000 - done, &progress);
      // No words means no way forward, and without the break the loop could run for ever.
      if (got == 0)
        break;
      at += progress.bytes;
      done += got;
      after_word = true;
    }
    benchmark::DoNotOptimize(done);
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(decode_words_by_path)->ArgName("path")->DenseRange(0, 1);

} // namespace

// Defines main, so it has to stand outside the unnamed namespace; main runs what the BENCHMARK
// lines registered.
BENCHMARK_MAIN();
