#include "guarded_buffer.h"

#include <cstdlib>

#if defined(_WIN32)

guarded_buffer guarded_alloc(std::size_t size, guard_side) {
  guarded_buffer buffer;
  buffer.mapping = std::malloc(size > 0 ? size : 1);
  if (buffer.mapping == nullptr)
    std::abort();
  buffer.data = static_cast<unsigned char *>(buffer.mapping);
  buffer.size = size;
  return buffer;
}

void guarded_free(guarded_buffer &buffer) {
  std::free(buffer.mapping);
  buffer = {};
}

#else

#include <sys/mman.h>
#include <unistd.h>

// A page without access, the pages for the bytes, and another page without
// access; the bytes start right after the first or end right before the
// second.
guarded_buffer guarded_alloc(std::size_t size, guard_side side) {
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t data_pages = (size + page - 1) / page;
  guarded_buffer buffer;
  buffer.mapping_size = (data_pages + 2) * page;
  void *mapping = mmap(nullptr, buffer.mapping_size, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED)
    std::abort();
  buffer.mapping = mapping;
  auto base = static_cast<unsigned char *>(mapping);
  if (mprotect(base, page, PROT_NONE) != 0 ||
      mprotect(base + (data_pages + 1) * page, page, PROT_NONE) != 0)
    std::abort();
  buffer.data =
      side == guard_side::before ? base + page : base + (data_pages + 1) * page - size;
  buffer.size = size;
  return buffer;
}

void guarded_free(guarded_buffer &buffer) {
  munmap(buffer.mapping, buffer.mapping_size);
  buffer = {};
}

#endif
