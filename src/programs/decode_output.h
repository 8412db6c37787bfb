// bitgraph2pbm's work on its whole input: one stream or several, one after
// another, each decoded into a raw or plain PBM image (pbm/pbm_write.h) or
// summed up in --info lines.
#ifndef PROGRAMS_DECODE_OUTPUT_H
#define PROGRAMS_DECODE_OUTPUT_H

#include "bitgraph/decode.h"

// What bitgraph2pbm writes of each stream: a raw or a plain PBM image,
// written row by row as it is decoded, or the --info lines: one per run of
// equal lead-ins in a row, "lead-in=A;B count=N", as the run ends, then one
// with the header code, the number of lead-ins, the size, the words, the
// data lines, the length of the longest, the stream's characters
// (bg_stream_chars) and the time they take at 9600, 19200 and 38400 baud
// ("at-9600=136.5s": line_tenths). A stream that fails after its header
// still gets that line, with what was read up to the failure.
enum class decode_output { raw, plain, info };

// Decodes stream after stream up to the end of the input. Stops at the first
// failure, including a byte after a terminator (and its line feed) that
// starts no stream; what was written stays written.
bool decode_streams(bg_reader *reader, decode_output output, bg_failure *failure);

// The time chars characters take on a serial line at baud bits a second, ten
// bits a character, in tenths of a second, rounded to the nearest, a half
// up. Integers alone, so that every platform prints the same.
long long line_tenths(long long chars, long long baud);

#endif
