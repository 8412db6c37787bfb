#include "pbm/pbm.h"

#include "pbm/pbm_read.h"
#include "run/arguments.h"
#include "run/streams.h"

#include <cstdlib>

// The image's row count and the number of the next row, for the messages.
static long image_rows = 0;
static long next_row = 0;

// Blocks of this size rather than stdio's page: fewer system calls on a large
// image (bench/README.md says why this size). The buffer is ours because
// glibc keeps its default size when setvbuf gets no buffer.
static char input_buffer[std::size_t{1} << 16];

// The first argument without a leading number, or null. The converter reads
// it as 0; with no PBM image after it (an empty input or, in a loop that
// reads names, the rest of the list), it likely named the image's file.
static const char *argument_without_number = nullptr;

void pbm_init(int *argc, char *argv[]) {
  set_binary_mode();
  answer_help_or_version(*argc, argv);
  argument_without_number = first_without_leading_number(*argc, argv);
}

// Advice for a refusal that points at a likely mistake (another format, no
// PBM image after an argument that is no number): what to do instead, with
// its leading separator, or "" for none.
static void convert_advice(const pbm_failure &f, char *text, std::size_t size) {
  text[0] = '\0';
  if (f.error != pbm_error::empty_input && f.error != pbm_error::not_pbm)
    return;
  int used = 0;
  if (f.format == file_format::bitgraph)
    used = std::snprintf(text, size, ": bitgraph2pbm reads it");
  else if (f.format != file_format::none)
    used = std::snprintf(text, size, ": turn it into PBM first (%s)",
                         "see \"From a photo to the screen\" in pbm2bitgraph(1)");
  if (argument_without_number == nullptr || used < 0 ||
      static_cast<std::size_t>(used) >= size)
    return;
  char hint[256];
  redirect_hint(argument_without_number, "image.pbm", hint, sizeof hint);
  std::snprintf(text + used, size - static_cast<std::size_t>(used),
                "; the image is read from standard input%s", hint);
}

// Ends the run: what was found, then the advice. After the graphics header
// the program has opened a string that fail closes first (out_open_string).
[[noreturn]] static void fail(const pbm_failure &failure) {
  char text[256];
  pbm_describe(failure, text, sizeof text);
  char advised[512];
  convert_advice(failure, advised, sizeof advised);
  fail("%s%s", text, advised);
}

void pbm_readpbminit(std::FILE *file, int *cols, int *rows, int *format) {
  std::setvbuf(file, input_buffer, _IOFBF, sizeof input_buffer);
  pbm_header header;
  pbm_failure failure;
  if (!pbm_read_header(file, &header, &failure))
    fail(failure);
  *cols = header.cols;
  *rows = header.rows;
  *format = header.format;
  image_rows = header.rows;
  next_row = 0;
}

// The row buffer of the run, kept so that the next run in the same process
// (a test's) can free it.
static void *row_buffer = nullptr;

unsigned char *pm_allocrow(int cols, int size) {
  std::size_t bytes =
      pbm_row_buffer_size(cols) * static_cast<std::size_t>(size < 1 ? 1 : size);
  std::free(row_buffer);
  void *row = row_buffer = std::malloc(bytes);
  if (row == nullptr)
    fail("out of memory for a row of %d pixels", cols);
  return static_cast<unsigned char *>(row);
}

void pbm_readpbmrow(std::FILE *file, unsigned char *bitrow, int cols, int format) {
  ++next_row;
  if (cols <= 0)
    return; // nothing to read; an image may have billions of such rows
  pbm_failure failure;
  failure.row = next_row;
  failure.rows = image_rows;
  if (!pbm_read_row(file, bitrow, cols, format, &failure))
    fail(failure);
}
