#include "programs/pbm_writer.h"

#include "bitgraph/decode_image.h"
#include "format/bitgraph.h"
#include "run/out_stream.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Raw PBM: each word as its two bytes, high byte first; a row's last word
// only as many bytes as the row has left.
struct raw_writer {
  bool lead_in(int, int) { return true; }
  void header(const bg_header &h) { out_printf("P4\n%d %d\n", h.cols, h.rows); }
  void begin_row() {}
  void words(const std::uint16_t *w, std::size_t n) {
    constexpr std::size_t most_words = 1024;
    for (std::size_t i = 0; i < n;) {
      std::size_t batch = std::min(n - i, most_words);
      out_reserve(2 * batch);
      unsigned char *p = out_pos;
      const std::uint16_t *from = w + i;
      if constexpr (std::endian::native == std::endian::big) {
        std::memcpy(p, from, 2 * batch);
      } else {
        // each word with its bytes swapped: a plain loop, which compilers
        // turn into vector shifts
        for (std::size_t k = 0; k < batch; ++k) {
          auto swapped = static_cast<std::uint16_t>(from[k] << 8 | from[k] >> 8);
          std::memcpy(p + 2 * k, &swapped, 2);
        }
      }
      out_pos = p + 2 * batch;
      i += batch;
    }
  }
  void last_word(unsigned w, int pixels) {
    out_make_room();
    out_pos[0] = static_cast<unsigned char>(w >> 8);
    out_pos[1] = static_cast<unsigned char>(w);
    out_pos += pixels > 8 ? 2 : 1;
  }
  void end_row() {}
};

// Plain PBM: one '0' or '1' per pixel, each row on new lines of at most
// plain_line_length characters.
struct plain_writer {
  int line = 0;
  bool lead_in(int, int) { return true; }
  void header(const bg_header &h) { out_printf("P1\n%d %d\n", h.cols, h.rows); }
  void begin_row() { line = 0; }
  void words(const std::uint16_t *w, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
      last_word(w[i], bitgraph::pixels_per_word);
  }
  void last_word(unsigned w, int pixels) {
    out_make_room();
    unsigned char *p = out_pos;
    for (int i = 0; i < pixels; ++i) {
      if (line == plain_line_length) {
        *p++ = '\n';
        line = 0;
      }
      *p++ = static_cast<unsigned char>('0' + ((w >> (15 - i)) & 1));
      ++line;
    }
    out_pos = p;
  }
  void end_row() {
    out_make_room();
    *out_pos++ = '\n';
  }
};

// --info: the header and the lead-ins, which the line lists before the
// header code that follows them in the stream. Equal lead-ins in a row are
// kept as one, counted, so that a stream that repeats one lead-in needs one
// entry however long it is. Entries past what the array holds go to a
// temporary file, so that memory does not grow with the input; where no
// temporary file can be made, to a growing array in memory instead.
struct repeated_lead_in {
  int a;
  int b;
  long long count;
};

struct info_writer {
  static constexpr std::size_t most_repeats = 1024;
  repeated_lead_in repeats[most_repeats] = {};
  std::size_t repeat_count = 0;
  // The entries before those in repeats: in spilled, or else in held.
  std::FILE *spilled = nullptr;
  repeated_lead_in *held = nullptr;
  std::size_t held_count = 0;
  std::size_t held_room = 0;
  bool has_header = false;
  bg_header h;

  // Moves the full array out of the way; false when there is no room.
  bool move_repeats() {
    if (spilled == nullptr && held == nullptr)
      spilled = std::tmpfile();
    if (spilled != nullptr)
      return std::fwrite(repeats, sizeof repeats[0], repeat_count, spilled) ==
             repeat_count;
    if (held_room - held_count < repeat_count) {
      std::size_t room = held_room + most_repeats + held_room / 2;
      void *grown = std::realloc(held, room * sizeof held[0]);
      if (grown == nullptr)
        return false;
      held = static_cast<repeated_lead_in *>(grown);
      held_room = room;
    }
    std::memcpy(held + held_count, repeats, repeat_count * sizeof repeats[0]);
    held_count += repeat_count;
    return true;
  }

  bool lead_in(int a, int b) {
    if (repeat_count > 0 && repeats[repeat_count - 1].a == a &&
        repeats[repeat_count - 1].b == b) {
      ++repeats[repeat_count - 1].count;
      return true;
    }
    if (repeat_count == most_repeats) {
      if (!move_repeats())
        return false;
      repeat_count = 0;
    }
    repeats[repeat_count++] = repeated_lead_in{a, b, 1};
    return true;
  }
  void header(const bg_header &header) {
    has_header = true;
    h = header;
  }
  void begin_row() {}
  void words(const std::uint16_t *, std::size_t) {}
  void last_word(unsigned, int) {}
  void end_row() {}
};

// Large, so not on the stack; at file scope, where its initialization needs
// no guard from the C++ runtime library.
info_writer info_state;

// Each lead-in of the entries, "a;b", after a comma but for the very first.
void put_repeats(const repeated_lead_in *repeats, std::size_t count, bool *first) {
  for (std::size_t i = 0; i < count; ++i)
    for (long long k = 0; k < repeats[i].count; ++k) {
      out_printf("%s%d;%d", *first ? "" : ",", repeats[i].a, repeats[i].b);
      *first = false;
    }
}

// Puts the lead-ins that went to the temporary file; false when it cannot
// give them all back.
bool put_spilled(std::FILE *spilled, bool *first) {
  std::rewind(spilled);
  repeated_lead_in block[256];
  while (std::size_t n = std::fread(block, sizeof block[0], 256, spilled))
    put_repeats(block, n, first);
  return std::ferror(spilled) == 0;
}

} // namespace

bool stream_to_pbm(bg_reader *reader, decode_output output, bg_failure *failure) {
  if (output == decode_output::plain) {
    plain_writer writer;
    return bg_decode_image(reader, writer, failure);
  }
  raw_writer writer;
  return bg_decode_image(reader, writer, failure);
}

bool stream_info(bg_reader *reader, bg_failure *failure) {
  reader->count_lines = true;
  info_writer &info = info_state;
  info.repeat_count = 0;
  info.spilled = nullptr;
  info.held_count = 0;
  info.has_header = false;
  bool ok = bg_decode_image(reader, info, failure);
  // The line is written also when the stream fails after its header: it
  // then says what was read up to the failure. The lead-ins in the
  // temporary file must all come back first; a write to it that failed
  // shows when it is flushed.
  bool kept = info.spilled == nullptr || std::fflush(info.spilled) == 0;
  if (info.has_header && kept) {
    out_printf("code=%d lead-in=", info.h.code);
    bool first = true;
    if (info.spilled != nullptr)
      kept = put_spilled(info.spilled, &first);
    put_repeats(info.held, info.held_count, &first);
    put_repeats(info.repeats, info.repeat_count, &first);
    if (first)
      out_printf("none");
    long long words = reader->words;
    out_printf(" width=%d height=%d words=%lld data-lines=%lld", info.h.cols, info.h.rows,
               words, words > 0 ? reader->line_feeds + 1 : 0);
    out_printf(" longest-line=%lld\n", bg_longest_line(reader, ok ? nullptr : failure));
  }
  if (info.spilled != nullptr)
    std::fclose(info.spilled);
  if (!kept && ok) {
    failure->error = bg_error::out_of_memory;
    failure->offset = reader->base + static_cast<long long>(reader->pos);
    return false;
  }
  return ok;
}
