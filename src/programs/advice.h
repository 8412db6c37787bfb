// What the programs advise after a refusal that points at a likely mistake:
// the libraries report what they found (another format, an empty input),
// and the programs say, in their own words, what to run instead.
#ifndef PROGRAMS_ADVICE_H
#define PROGRAMS_ADVICE_H

#include "bitgraph/decode.h"
#include "pbm/pbm_read.h"

#include <cstddef>

// pbm2bitgraph's advice (pbm_program_advice in pbm/pbm.h): text gets it
// with its leading separator, or "" for none.
void convert_advice(const pbm_failure &failure, const char *argument_without_number,
                    char *text, std::size_t size);

// bitgraph2pbm's advice for a failure: text gets it with its leading
// separator, or "" for none.
void decode_advice(const bg_failure &failure, char *text, std::size_t size);

#endif
