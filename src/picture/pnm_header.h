// The header of a PBM, PGM or PPM image, checked before libvips reads it:
// its loader takes a side of 0 or less for 1 and reads on. Never prints,
// never exits.
#ifndef PICTURE_PNM_HEADER_H
#define PICTURE_PNM_HEADER_H

#include <cstddef>
#include <string>

// What is wrong with the header at the start of bytes[0, size), which starts
// "P1" to "P6" and holds the whole file or its first size bytes (whole says
// which): "" when nothing is; else, in a user's words, such as "its width is
// 0", or "cut short" when it ends in its header.
std::string pnm_header_fault(const unsigned char *bytes, std::size_t size, bool whole);

#endif
