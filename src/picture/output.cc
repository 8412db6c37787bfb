#include "picture/output.h"

#include "bitgraph/encode.h"
#include "format/bitgraph.h"
#include "pbm/pbm_write.h"
#include "run/streams.h"

void write_stream(const bitmap_picture &picture, const picture_options &options) {
  if (options.has_lead_in)
    put_lead_in(options.lead_in[0], options.lead_in[1]);
  put_graphics_header(options.header_code, picture.width, picture.height);
  // From here to the terminator the output is inside the graphics string:
  // a failure, or on a terminal an ending signal, closes it, and a stop
  // waits for it to close.
  out_open_string(terminator_bytes, terminator_size);
  int column = 0; // data characters on the current line
  for (int y = 0; y < picture.height; ++y)
    column = put_row(picture.pixels + static_cast<std::size_t>(y) * picture.width,
                     picture.width, column);
  out_close_string();
}

void write_pbm(const bitmap_picture &picture) {
  pbm_write_header(pbm_raw_format, picture.width, picture.height);
  for (int y = 0; y < picture.height; ++y)
    pack_row(picture.pixels + static_cast<std::size_t>(y) * picture.width, picture.width,
             pbm_write_raw_words, pbm_write_raw_last_word);
  out_drain();
}
