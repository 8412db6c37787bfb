// The conversions that both the converter's run in this process (on every
// vector path) and the built program must get right, each against the
// reference: one list of each kind, so that the two never drift apart.
#ifndef CONVERSION_CASES_H
#define CONVERSION_CASES_H

#include "reference.h"

#include <string>
#include <vector>

struct conversion_case {
  test_image image;
  std::vector<std::string> args;
  std::vector<std::string> inputs; // the image as PBM, in several forms
};

// Random images with random arguments: every width from 0 to 70 and a few
// wide ones (raw with the padding bits set and clear, and plain in one of
// its layouts), then forty smaller ones of random size (raw, the padding
// bits set in every other one, and plain in every layout in turn).
std::vector<conversion_case> random_conversions();

// Images whose stream fills the output buffer (64 KiB) several times, each
// for a way in which the room asked for before a store may fall short.
struct large_output {
  int cols;
  int rows;
  int black_percent;
};
constexpr large_output large_outputs[] = {
    // rows of one partial word: every word goes out on its own, with its
    // own check for room
    {1, 100000, 97},
    {8, 100000, 50},
    {15, 100000, 97},
    {15, 60000, 50},
    // noise whose output loses its end when the room reserved for a chunk
    // covers its characters alone, without their line feeds and the line copy
    {4957, 242, 50},
    {384, 3125, 50},
    // each fill lands in the middle of a row and of a line, where the
    // encoder must keep its column
    {16000, 300, 50},
};

#endif
