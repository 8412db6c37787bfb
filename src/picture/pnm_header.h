// The header of a PBM, PGM or PPM image, checked before libvips reads it:
// its loader takes a side of 0 or less for 1 and reads on. Never prints,
// never exits.
#ifndef PICTURE_PNM_HEADER_H
#define PICTURE_PNM_HEADER_H

#include <cstddef>
#include <string>

// What a PNM header holds.
struct pnm_header {
  char kind = 0;  // '1' to '6', after the P
  int width = 0;  // in pixels
  int height = 0; // in rows
  int maxval = 1; // the largest sample value; 1 for PBM
  // Where the raster starts: in a raw image (P4, P5, P6), after the one
  // white-space byte that ends the header; in a plain one, right after its
  // last number.
  std::size_t raster = 0;
};

// What is wrong with the header at the start of bytes[0, size), which starts
// "P1" to "P6" and holds the whole file or its first size bytes (whole says
// which): "" when nothing is, with the header in *header; else, in a user's
// words, such as "its width is 0", or "cut short" when it ends in its
// header.
std::string pnm_header_fault(const unsigned char *bytes, std::size_t size, bool whole,
                             pnm_header *header);

#endif
