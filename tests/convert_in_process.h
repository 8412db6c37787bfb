// The programs' work in this process: pbm2bitgraph's own run
// (programs/pbm2bitgraph.h), refusals included, and bitgraph2pbm's loop over
// its streams. Used by the randomized tests and the fuzzers.
#ifndef CONVERT_IN_PROCESS_H
#define CONVERT_IN_PROCESS_H

#include "bitgraph/decode.h"
#include "programs/decode_output.h"
#include "run_program.h"

#include <string>
#include <vector>

// The argument vector a program gets for these words (its name first):
// pointers into words, then a null.
std::vector<char *> argument_vector(std::vector<std::string> &words);

// pbm2bitgraph with these arguments on input: the status, standard output
// and standard error that the program gives, through its own failure path
// (a refusal ends the run with a throw in place of the exit, see
// set_run_end in src/run/).
program_run convert_in_process(const std::string &input,
                               const std::vector<std::string> &args = {});

// The same with the whole argument vector given, the program's name first
// or not there at all (argc 0).
program_run convert_words_in_process(const std::string &input,
                                     std::vector<std::string> words);

struct decoding {
  bool ok = false;
  std::string out;
  bg_failure failure;
};

// bitgraph2pbm's work on its whole input (every stream in it), in this process.
decoding decode_in_process(const std::string &stream, decode_output output);

#endif
