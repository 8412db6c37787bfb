// pbm2bitgraph's entry: its run (pbm2bitgraph.cc) on standard input.
#include "programs/pbm2bitgraph.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[]) {
  run_pbm2bitgraph(argc, argv, stdin);
  std::exit(0);
}
