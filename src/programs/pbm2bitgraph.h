// pbm2bitgraph's run, from its command line to its last byte.
#ifndef PROGRAMS_PBM2BITGRAPH_H
#define PROGRAMS_PBM2BITGRAPH_H

#include <cstdio>

// Converts the image read from image, as pbm2bitgraph with these arguments
// does from standard input: returns when every byte of the stream has been
// written; on a refusal, ends the run through the failure path of run/.
void run_pbm2bitgraph(int argc, char *argv[], std::FILE *image);

#endif
