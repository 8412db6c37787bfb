// One picture file (or standard input) read through libvips and rendered
// grey at the size it is fitted to. Never prints, never exits.
#ifndef PICTURE_READ_H
#define PICTURE_READ_H

#include "picture/grey.h"
#include "picture/options.h"

#include <cstddef>
#include <string>

// Starts libvips for the run: no cache of operations between pictures, and
// only the loaders that libvips counts as safe for untrusted input, and its
// PNM loader. Returns false with libvips's message in problem when it cannot
// start.
bool start_picture_reading(const char *argv0, std::string *problem);

// Ends libvips, releasing what it holds.
void end_picture_reading();

// Reads the picture at path (null for standard input) into grey, fitted to
// options' box, through the loader of the format its first bytes name; a
// pipe or a device up to 256 MiB. Before any pixel is decoded, refuses a
// file that cannot be opened, that is in no format read, whose pixel count
// is above options.max_pixels, or whose format decodes it whole into more
// memory than a run may take (unless options.max_pixels_given). A WebP is
// scaled by a whole factor as it is decoded, when that leaves at least
// twice the fitted size; every other picture is decoded at its full size
// and resampled in light. A picture cut short or damaged fails. On failure
// returns false with what was wrong in problem, such as "not found" or "a
// PNG image cut short".
bool read_picture(const char *path, const picture_options &options, grey_picture *grey,
                  std::string *problem);

// Reads the picture in bytes[0, size) as read_picture reads a file.
bool read_picture_bytes(const void *bytes, std::size_t size,
                        const picture_options &options, grey_picture *grey,
                        std::string *problem);

#endif
