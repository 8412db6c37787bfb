/*
 * Runs the converter and the decoder inside the calling process, with the output stream pointed at
 * a scratch file that is read back afterwards. Both go through capture; a conversion also replaces
 * the run's end with a throw, so that a refusal comes back as a status and a message. The output
 * stream and the run's end are shared by the whole process, so runs must not overlap.
 */
#include "convert_in_process.h"

#include "byte_streams.h"
#include "programs/decode_output.h"
#include "programs/pbm2bitgraph.h"
#include "run/message.h"
#include "run/streams.h"

#include <cstdio>

// How a run ends in this process: thrown back to convert_in_process.
struct run_ended {
  int status;
  std::string err;
};

[[noreturn]] static void end_here(int status, const char *err) {
  throw run_ended{status, err != nullptr ? err : ""};
}

// Runs work with the output stream captured and the input read from bytes.
template <typename Work> static std::string capture(const std::string &input, Work work) {
  std::FILE *out = open_scratch();
  out_discard();
  out_redirect(file_descriptor(out));
  std::FILE *in = open_bytes(input);
  work(in);
  // What is still buffered must reach the scratch file before it is read back.
  out_drain();
  std::fclose(in);
  std::string bytes = read_back(out);
  // Redirected before the close, so that the output stream is not left on a closed descriptor.
  out_redirect(1);
  std::fclose(out);
  return bytes;
}

decoding decode_in_process(const std::string &stream, decode_output output) {
  decoding result;
  static bg_reader reader;
  result.out = capture(stream, [&](std::FILE *in) {
    bg_open(&reader, in);
    result.ok = decode_streams(&reader, output, &result.failure);
  });
  return result;
}

// The pointers hold only while words is neither resized nor destroyed.
std::vector<char *> argument_vector(std::vector<std::string> &words) {
  std::vector<char *> argv;
  for (auto &word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  return argv;
}

program_run convert_in_process(const std::string &input,
                               const std::vector<std::string> &args) {
  std::vector<std::string> words{"pbm2bitgraph"};
  words.insert(words.end(), args.begin(), args.end());
  return convert_words_in_process(input, words);
}

program_run convert_words_in_process(const std::string &input,
                                     std::vector<std::string> words) {
  std::vector<char *> argv = argument_vector(words);

  program_run run;
  run.out = capture(input, [&](std::FILE *in) {
    set_run_end(end_here);
    // Caught inside the work, so that capture still collects what was written before a refusal and
    // restores the output.
    try {
      run_pbm2bitgraph(static_cast<int>(words.size()), argv.data(), in);
      run.status = 0;
    } catch (const run_ended &end) {
      run.status = end.status;
      run.err = end.err;
    }
    set_run_end(nullptr);
  });
  return run;
}
