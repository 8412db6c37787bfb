// How messages name a byte of the input.
#ifndef RUN_DESCRIBE_BYTE_H
#define RUN_DESCRIBE_BYTE_H

#include <cstddef>

// 'x' when printable, else "byte 0xNN"; EOF is "the end of the input".
void describe_byte(int byte, char *text, std::size_t size);

#endif
