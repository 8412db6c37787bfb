// bitgraph2pbm's whole input: one stream or several, one after another, each
// decoded into its own PBM image (or info line) as pbm_writer.h does it.
#ifndef PROGRAMS_DECODE_STREAMS_H
#define PROGRAMS_DECODE_STREAMS_H

#include "bitgraph/decode.h"
#include "programs/pbm_writer.h"

// Decodes stream after stream up to the end of the input. Stops at the first
// failure, including a byte after a terminator (and its line feed) that
// starts no stream; what was written stays written.
bool decode_streams(bg_reader *reader, decode_output output, bg_failure *failure);

#endif
