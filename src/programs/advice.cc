#include "programs/advice.h"

#include "run/shell_word.h"

#include <cstdio>

// The way from another image format to PBM is shown in the converter's
// manual page, under this title.
static const char photo_guide[] = "see \"From a photo to the screen\" in pbm2bitgraph(1)";

void convert_advice(const pbm_failure &f, const char *argument_without_number, char *text,
                    std::size_t size) {
  text[0] = '\0';
  switch (f.error) {
  case pbm_error::not_pbm:
    if (f.format == file_format::bitgraph)
      std::snprintf(text, size, ": bitgraph2pbm reads it");
    else if (f.format != file_format::none)
      std::snprintf(text, size, ": turn it into PBM first (%s)", photo_guide);
    break;
  case pbm_error::graymap:
  case pbm_error::pixmap:
  case pbm_error::pam:
    std::snprintf(text, size, ": turn it into PBM first (%s)", photo_guide);
    break;
  case pbm_error::empty_input: {
    // The image was likely named as an argument (pbm2bitgraph photo.pbm),
    // or an option tried.
    if (argument_without_number == nullptr)
      break;
    char hint[256];
    redirect_hint(argument_without_number, "image.pbm", hint, sizeof hint);
    std::snprintf(text, size, "; the image is read from standard input%s", hint);
    break;
  }
  default:
    break;
  }
}

void decode_advice(const bg_failure &f, char *text, std::size_t size) {
  text[0] = '\0';
  if (f.error != bg_error::image_input)
    return;
  if (f.format == file_format::pbm)
    std::snprintf(text, size, ": pbm2bitgraph converts it");
  else
    std::snprintf(text, size, ": turn it into PBM, then pbm2bitgraph converts it");
}
