// Buffers for tests that catch over-reads and over-writes at once: the bytes
// lie right against an unreadable page, after them or before them, so that
// touching one byte past either edge faults, with or without a sanitizer.
#ifndef GUARDED_BUFFER_H
#define GUARDED_BUFFER_H

#include <cstddef>

enum class guard_side {
  after, // the byte after the last one is unreadable
  before // the byte before the first one is unreadable
};

struct guarded_buffer {
  unsigned char *data = nullptr; // size bytes, readable and writable
  std::size_t size = 0;
  void *mapping = nullptr; // for guarded_free
  std::size_t mapping_size = 0;
};

guarded_buffer guarded_alloc(std::size_t size, guard_side side);
void guarded_free(guarded_buffer &buffer);

// Puts the output buffer right before an unreadable page, so that a store
// past its slack faults; the test programs' main calls it before any test.
void guard_out_buffer();

#endif
