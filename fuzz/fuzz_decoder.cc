// The stream decoder over arbitrary bytes. Every input is decoded or
// refused with an error, never a fault, and the same either way whether the
// data lines are counted or not. Each accepted stream (an input may hold
// several) gives its header's rows, each of its words with no bit set past
// the row's end; converted again by pbm2bitgraph's own run (its header code
// and its last lead-in as arguments) and decoded again, it comes back
// unchanged.
#include "bitgraph/decode_image.h"
#include "byte_streams.h"
#include "convert_in_process.h"
#include "reference.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void check(bool condition) {
  if (!condition)
    std::abort();
}

struct image {
  std::vector<std::pair<int, int>> lead_ins;
  bool has_header = false;
  bg_header header;
  std::vector<std::uint16_t> words; // every row's words, rows from the top
  int rows_ended = 0;
  std::vector<int> last_pixels;
};

// Keeps what the decoder hands over, of a modest image in full.
struct collector {
  std::vector<image> images;
  // The lead-ins of a stream come before its header.
  image &current() {
    if (images.empty() || images.back().has_header)
      images.emplace_back();
    return images.back();
  }
  void lead_in(int a, int b) { current().lead_ins.emplace_back(a, b); }
  void header(const bg_header &h) {
    current().header = h;
    images.back().has_header = true;
  }
  void words(const std::uint16_t *w, std::size_t n) {
    images.back().words.insert(images.back().words.end(), w, w + n);
  }
  void last_word(unsigned w, int pixels) {
    check(pixels >= 1 && pixels <= 16);
    check((w & (0xFFFFu >> pixels)) == 0);
    images.back().words.push_back(static_cast<std::uint16_t>(w));
    images.back().last_pixels.push_back(pixels);
  }
  void end_row() { ++images.back().rows_ended; }
};

struct decoded {
  bool ok = false;
  collector got;
  bg_failure failure;
};

decoded decode(const std::string &stream, bool count_lines) {
  static bg_reader reader;
  decoded d;
  std::FILE *in = open_bytes(stream);
  bg_open(&reader, in);
  reader.count_lines = count_lines;
  d.ok = true;
  for (bool another = true; d.ok && another;)
    d.ok = bg_decode_image(&reader, d.got, &d.failure) &&
           bg_next_stream(&reader, &another, &d.failure);
  std::fclose(in);
  return d;
}

// The image as pbm2bitgraph converts it: its pixels as raw PBM, its header
// code and its last lead-in as arguments.
std::string convert(const image &im) {
  const int cols = im.header.cols;
  const std::size_t per_row = (static_cast<std::size_t>(cols) + 15) / 16;
  test_image pixels{cols, im.header.rows, {}};
  for (int r = 0; cols > 0 && r < im.header.rows; ++r)
    for (int c = 0; c < cols; ++c) {
      unsigned w = im.words[static_cast<std::size_t>(r) * per_row +
                            static_cast<std::size_t>(c / 16)];
      pixels.pixels.push_back((w >> (15 - c % 16)) & 1);
    }
  std::vector<std::string> args{std::to_string(im.header.code)};
  if (!im.lead_ins.empty()) {
    args.push_back(std::to_string(im.lead_ins.back().first));
    args.push_back(std::to_string(im.lead_ins.back().second));
  }
  program_run run = convert_in_process(raw_pbm(pixels), args);
  check(run.status == 0 && run.err.empty());
  return run.out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  std::string stream(reinterpret_cast<const char *>(data), size);
  decoded plain = decode(stream, false);
  decoded counted = decode(stream, true);
  check(plain.ok == counted.ok);
  if (!plain.ok) {
    check(plain.failure.error != bg_error::none);
    check(plain.failure.error == counted.failure.error &&
          plain.failure.offset == counted.failure.offset);
    char text[256];
    bg_describe(plain.failure, text, sizeof text);
    check(text[0] != '\0');
    return 0;
  }
  check(!plain.got.images.empty());
  for (const image &im : plain.got.images) {
    const bg_header &h = im.header;
    check(h.cols >= 0 && h.rows >= 0);
    long long per_row = (static_cast<long long>(h.cols) + 15) / 16;
    check(im.rows_ended == (per_row > 0 ? h.rows : 0));
    check(static_cast<long long>(im.words.size()) == per_row * im.rows_ended);
    // Converted again and decoded again: the same image (only for images of
    // modest size; a zero-width image of any height costs nothing).
    if (static_cast<long long>(h.cols) * h.rows <= (1 << 20)) {
      decoded again = decode(convert(im), true);
      check(again.ok && again.got.images.size() == 1);
      const image &back = again.got.images[0];
      std::vector<std::pair<int, int>> last_lead_in;
      if (!im.lead_ins.empty())
        last_lead_in.push_back(im.lead_ins.back());
      check(back.lead_ins == last_lead_in && back.words == im.words);
      check(back.header.code == h.code && back.header.cols == h.cols &&
            back.header.rows == h.rows);
    }
  }
  return 0;
}
