/*
 * Decodes one stream before asking bg_next_stream whether another follows, so even an empty input
 * reaches the decoder; a failure of either step ends the loop.
 */
#include "programs/decode_streams.h"

#include "programs/pbm_writer.h"

bool decode_streams(bg_reader *reader, decode_output output, bg_failure *failure) {
  for (bool another = true; another;) {
    bool ok = output == decode_output::info ? stream_info(reader, failure)
                                            : stream_to_pbm(reader, output, failure);
    if (!ok || !bg_next_stream(reader, &another, failure))
      return false;
  }
  return true;
}
