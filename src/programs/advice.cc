#include "programs/advice.h"

#include "run/arguments.h"

#include <cstdio>

// The way from another image format to PBM is shown in the converter's
// manual page, under this title.
static const char photo_guide[] = "see \"From a photo to the screen\" in pbm2bitgraph(1)";

void convert_advice(const pbm_failure &f, const char *argument_without_number, char *text,
                    std::size_t size) {
  text[0] = '\0';
  if (f.error != pbm_error::empty_input && f.error != pbm_error::not_pbm)
    return;
  int used = 0;
  if (f.format == file_format::bitgraph)
    used = std::snprintf(text, size, ": bitgraph2pbm reads it");
  else if (f.format != file_format::none)
    used = std::snprintf(text, size, ": turn it into PBM first (%s)", photo_guide);
  // No PBM image on standard input after an argument that is no number: the
  // image was likely named as an argument (pbm2bitgraph photo.pbm, with an
  // empty input or, in a loop that reads names, the rest of the list), or
  // an option tried.
  if (argument_without_number == nullptr || used < 0 ||
      static_cast<std::size_t>(used) >= size)
    return;
  char hint[256];
  redirect_hint(argument_without_number, "image.pbm", hint, sizeof hint);
  std::snprintf(text + used, size - static_cast<std::size_t>(used),
                "; the image is read from standard input%s", hint);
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
