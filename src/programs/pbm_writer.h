// bitgraph2pbm's output: the PBM writers and the --info writer, which take a
// whole stream from the decoder (bitgraph/decode_image.h) and write it as a
// PBM image on the output stream, or sum it up in one line (one stream; see
// decode_streams.h for an input of several).
#ifndef PROGRAMS_PBM_WRITER_H
#define PROGRAMS_PBM_WRITER_H

#include "bitgraph/decode.h"

// What bitgraph2pbm writes of a stream: a raw or a plain PBM image, or the
// --info line.
enum class decode_output { raw, plain, info };

// Plain PBM lines hold at most this many characters.
constexpr int plain_line_length = 70;

// Writes the image as it is decoded, row by row, as a plain PBM image when
// output is plain and as a raw one otherwise; on an error, what was written
// stays written.
bool stream_to_pbm(bg_reader *reader, decode_output output, bg_failure *failure);

// Checks the whole stream as stream_to_pbm does and writes one line: the
// header code, the lead-ins, the size, the words, the data lines and the
// length of the longest. A stream that fails after its header still gets
// its line, with what was read up to the failure.
bool stream_info(bg_reader *reader, bg_failure *failure);

#endif
