// The whole conversion in this process: the converter's steps, with the
// parsing core of the PBM layer in place of the operations that end the
// process on an error. Used by the randomized tests and the fuzzers.
#ifndef CONVERT_IN_PROCESS_H
#define CONVERT_IN_PROCESS_H

#include "bitgraph/decode.h"
#include "pbm/pbm_read.h"
#include "programs/decode_output.h"

#include <string>
#include <vector>

struct conversion {
  bool ok = false;
  bool skipped = false; // refused by the caller's limit, not by the reader
  std::string out;      // everything written, up to the failure when not ok
  pbm_failure failure;
};

// Stops after the header, with skipped set, when refuse(header) says so (the
// fuzzers skip giant images this way).
conversion convert_in_process(const std::string &input,
                              const std::vector<std::string> &args,
                              bool (*refuse)(const pbm_header &) = nullptr);

struct decoding {
  bool ok = false;
  std::string out;
  bg_failure failure;
};

// bitgraph2pbm's work on its whole input (every stream in it), in this process.
decoding decode_in_process(const std::string &stream, decode_output output);

#endif
