#include "pbm/pbm.h"

#include "bitgraph/frame.h"
#include "pbm/pbm_read.h"
#include "run/fail.h"
#include "run/leading_number.h"
#include "run/platform.h"
#include "run/shell_word.h"
#include "run/standard_options.h"

#include <cstdlib>

// The reader remembers the image's row count and the number of the next row,
// so that its messages can say where the input went wrong.
static long image_rows = 0;
static long next_row = 0;

// Standard input is read in blocks of this buffer's size rather than stdio's
// default of a page: far fewer system calls on a large image. A larger one
// saves a large image no time, and costs a small one the page faults of
// touching it, which are dear on a virtual machine (see
// bench/run_bench.sh). The buffer is ours because glibc keeps its default
// size when setvbuf gets no buffer.
static char input_buffer[std::size_t{1} << 16];

// The first argument without a leading number, or null. The converter reads
// it as 0, but should the input turn out empty, it was most likely meant as
// the image's file name (or as an option), and the message says so.
static const char *argument_without_number = nullptr;

void pbm_init(int *argc, char *argv[]) {
  set_binary_mode();
  answer_help_or_version(*argc, argv);
  for (int i = 1; i < *argc && argument_without_number == nullptr; ++i)
    if (!has_leading_number(argv[i]))
      argument_without_number = argv[i];
}

[[noreturn]] static void fail_reading(pbm_failure *failure) {
  char text[256];
  pbm_describe(*failure, text, sizeof text);
  fail("%s", text);
}

// An empty input, and an argument that is no number: the image was likely
// named as an argument (pbm2bitgraph photo.pbm), or an option tried.
[[noreturn]] static void fail_empty_with_argument(pbm_failure *failure) {
  char text[256];
  pbm_describe(*failure, text, sizeof text);
  const char *name = argument_without_number;
  if (name[0] == '-')
    fail("%s; the image is read from standard input (pbm2bitgraph < image.pbm), and "
         "pbm2bitgraph --help shows the usage",
         text);
  fail("%s; the image is read from standard input: pbm2bitgraph < %s", text,
       is_shell_word(name) ? name : "image.pbm");
}

// The converter writes the graphics header before it asks for the row
// buffer, so a failure from there on comes inside the graphics string: the
// terminator closes it first, or a terminal would take the message and
// whatever is printed after it for pixel data.
[[noreturn]] static void fail_inside_graphics(pbm_failure *failure) {
  put_terminator();
  fail_reading(failure);
}

void pbm_readpbminit(std::FILE *file, int *cols, int *rows, int *format) {
  std::setvbuf(file, input_buffer, _IOFBF, sizeof input_buffer);
  pbm_header header;
  pbm_failure failure;
  if (!pbm_read_header(file, &header, &failure)) {
    if (failure.error == pbm_error::empty_input && argument_without_number != nullptr)
      fail_empty_with_argument(&failure);
    fail_reading(&failure);
  }
  *cols = header.cols;
  *rows = header.rows;
  *format = header.format;
  image_rows = header.rows;
  next_row = 0;
}

unsigned char *pm_allocrow(int cols, int size) {
  std::size_t bytes =
      pbm_row_buffer_size(cols) * static_cast<std::size_t>(size < 1 ? 1 : size);
  void *row = std::malloc(bytes);
  if (row == nullptr) {
    pbm_failure failure;
    failure.error = pbm_error::out_of_memory;
    failure.cols = cols;
    fail_inside_graphics(&failure);
  }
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
    fail_inside_graphics(&failure);
}
