// What an input that is not PBM is instead, told by its first bytes: an image
// format that has to be turned into PBM first, or a BitGraph stream, which
// bitgraph2pbm reads. Never prints, never exits.
#ifndef PBM_SIGNATURE_H
#define PBM_SIGNATURE_H

#include <cstddef>

enum class other_format { none, png, jpeg, gif, bmp, tiff, webp, bitgraph };

// Bytes enough to tell every format above.
constexpr std::size_t signature_size = 14;

// The format whose signature bytes[0, size) starts with, or none.
other_format recognize_signature(const unsigned char *bytes, std::size_t size);

// "a PNG image", "a BitGraph stream" and so on; "" for none.
const char *other_format_name(other_format format);

#endif
