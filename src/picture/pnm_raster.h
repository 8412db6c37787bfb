// The bytes of a PBM, PGM or PPM image on their way to libvips's loader,
// checked as they pass, after a header written anew without the input's
// comments (some of which the loader reads as numbers, taking other sides).
// A raw image's raster (P4, P5, P6) is handed on as it is, but 16-bit samples whose
// largest value is below 65535, which go on scaled to 65535, the value that the loader's
// colour conversions take for white. A plain one's (P1, P2, P3) are handed on as the raw
// image of the same samples (P5 or P6), which the loader reads as the format has it,
// where it would read pixels not parted by white space ("0110") or a number
// with a comment right after it as other values. Never prints, never exits.
#ifndef PICTURE_PNM_RASTER_H
#define PICTURE_PNM_RASTER_H

#include "picture/pnm_header.h"

#include <cstddef>
#include <string>

struct pnm_raster {
  pnm_header header;
  long long samples = 0; // in the raster: of a raw PBM, its bytes
  long long taken = 0;   // bytes of the input taken so far
  long long done = 0;    // samples (raw PBM: bytes) of the raster taken
  int high = 0;          // a 16-bit raw sample's first byte
  bool in_number = false;
  bool in_comment = false;
  long long value = 0; // the plain number being read
  // What was wrong, in a user's words, such as "a sample of 300 in row 2,
  // above its largest sample value 255", or "cut short".
  std::string fault;
};

// Starts r on an image of header, whose bytes are then taken from the
// first one on.
void pnm_raster_start(pnm_raster *r, const pnm_header &header);

// The largest sample value of the image that the loader reads, white: a
// PBM's pixels are 0 (black) or 255 (white), and 16-bit samples go to
// 65535.
int pnm_loaded_maxval(const pnm_header &header);

// Takes the next size bytes of the input, and appends to *out what the
// loader reads for them. Returns false, with r->fault, at a sample above the
// largest sample value, or a byte of a plain image's raster that is neither
// a pixel or a digit, nor white space or in a comment.
bool pnm_raster_take(pnm_raster *r, const unsigned char *bytes, std::size_t size,
                     std::string *out);

// The input has ended: appends what is left for the loader to *out (a
// plain image's last number), and returns false, with r->fault, when that
// is above the largest sample value, or "cut short" when the raster is not
// whole.
bool pnm_raster_end(pnm_raster *r, std::string *out);

// Whether a plain image's samples are all taken: the loader then gets no
// more, and the input is read no further.
bool pnm_raster_whole(const pnm_raster &r);

#endif
