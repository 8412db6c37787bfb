/*
 * Formats the sequences before the pixel data, their numbers in signed decimal.
 */
#include "bitgraph/frame.h"

#include "run/streams.h"

void put_lead_in(int a, int b) {
  out_printf("\33:%d;%dm", a, b);
}

void put_graphics_header(int header_code, int cols, int rows) {
  out_printf("\33P:%d;%d;%ds\n", header_code, cols, rows);
}
