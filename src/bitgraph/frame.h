// The framing sequences around the pixel data, written to the output stream
// (see format/bitgraph.h).
#ifndef BITGRAPH_FRAME_H
#define BITGRAPH_FRAME_H

#include <cstddef>

// ESC ':' a ';' b 'm'
void put_lead_in(int a, int b);

// ESC 'P' ':' code ';' width ';' height 's' LF
void put_graphics_header(int header_code, int cols, int rows);

// ESC '\' LF, which closes the graphics string (out_open_string in
// run/streams.h).
constexpr char terminator_bytes[] = "\33\\\n";
constexpr std::size_t terminator_size = sizeof terminator_bytes - 1;

#endif
