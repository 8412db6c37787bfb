#include "pbm/pbm.h"

#include "format/signature.h"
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

// Ends the run: what was found, then, for a refusal that points at a likely
// mistake (another format, no PBM image after an argument that is no
// number), what to do instead: a picture that img2bitgraph reads is pointed
// there, every other format to the recipes of the manual page. After the
// graphics header the program has opened a string that fail closes first
// (out_open_string).
[[noreturn]] static void fail(const pbm_failure &f) {
  char text[256];
  pbm_describe(f, text, sizeof text);
  const char *instead = "";
  char hint[256] = "";
  if (f.error == pbm_error::empty_input || f.error == pbm_error::not_pbm) {
    if (f.format == file_format::bitgraph)
      instead = ": bitgraph2pbm reads it";
    else if (read_by_img2bitgraph(f.format))
      instead = ": img2bitgraph converts it in one step (or turn it into PBM first: "
                "see \"From a photo to the screen\" in pbm2bitgraph(1))";
    else if (f.format != file_format::none)
      instead = ": turn it into PBM first (see \"From a photo to the screen\" in "
                "pbm2bitgraph(1))";
    if (argument_without_number != nullptr)
      redirect_hint(argument_without_number, "image.pbm", hint, sizeof hint);
  }
  const char *from_stdin =
      hint[0] != '\0' ? "; the image is read from standard input" : "";
  fail("%s%s%s%s", text, instead, from_stdin, hint);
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
