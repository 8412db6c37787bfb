#include "convert_in_process.h"

#include "bitgraph/frame.h"
#include "bitgraph/row_encode.h"
#include "bitgraph/word_batch.h"
#include "byte_streams.h"
#include "kernels/kernels.h"
#include "programs/command_line.h"
#include "programs/decode_output.h"
#include "run/out_stream.h"

#include <cstdio>

static bool convert(std::FILE *in, const std::vector<std::string> &args,
                    bool (*refuse)(const pbm_header &), conversion *result) {
  pbm_failure *failure = &result->failure;
  std::vector<char *> argv{const_cast<char *>("pbm2bitgraph")};
  for (const auto &arg : args)
    argv.push_back(const_cast<char *>(arg.c_str()));
  argv.push_back(nullptr);
  command_line line = read_command_line(static_cast<int>(argv.size()) - 1, argv.data());
  if (line.has_lead_in)
    put_lead_in(line.lead_in[0], line.lead_in[1]);

  column_count = 0;
  pbm_header header;
  if (!pbm_read_header(in, &header, failure))
    return false;
  if (refuse != nullptr && refuse(header)) {
    result->skipped = true;
    return false;
  }
  put_graphics_header(line.header_code, header.cols, header.rows);
  std::vector<unsigned char> row(pbm_row_buffer_size(header.cols));
  for (int r = 0; header.cols > 0 && r < header.rows; ++r) {
    failure->row = r + 1;
    failure->rows = header.rows;
    if (!pbm_read_row(in, row.data(), header.cols, header.format, failure)) {
      put_terminator(); // as the program closes the graphics string
      return false;
    }
    put_row(row.data(), header.cols);
  }
  put_terminator();
  return true;
}

// Runs work with the output stream captured and the input read from bytes.
template <typename Work> static std::string capture(const std::string &input, Work work) {
  std::FILE *out = open_scratch();
  out_discard();
  out_redirect(file_descriptor(out));
  std::FILE *in = open_bytes(input);
  work(in);
  out_finish();
  std::fclose(in);
  std::string bytes = read_back(out);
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

conversion convert_in_process(const std::string &input,
                              const std::vector<std::string> &args,
                              bool (*refuse)(const pbm_header &)) {
  conversion result;
  result.out = capture(
      input, [&](std::FILE *in) { result.ok = convert(in, args, refuse, &result); });
  return result;
}
