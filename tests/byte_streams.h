// Streams of bytes for the in-process tests: input read from a string and
// scratch output to read back. In memory where the C library offers it,
// temporary files elsewhere (Windows).
#ifndef BYTE_STREAMS_H
#define BYTE_STREAMS_H

#include <cstdio>
#include <string>

// A stream to read the bytes from; close it with std::fclose.
std::FILE *open_bytes(const std::string &bytes);

// An empty stream for reading and writing that has a file descriptor, which
// file_descriptor gives; close it with std::fclose.
std::FILE *open_scratch();
int file_descriptor(std::FILE *file);

// An empty file for reading and writing that is removed when it is closed,
// as std::tmpfile, but safe when several test processes make them at once.
std::FILE *open_temporary();

// Everything the stream holds, from its start.
std::string read_back(std::FILE *file);

#endif
