/*
 * Maps whole pages with an inaccessible one at either end and pushes the bytes against the end the
 * caller chose. A failure to map or protect aborts, so a caller gets a working buffer or none. The
 * same allocation serves the output buffer through guard_out_buffer.
 */
#include "guarded_buffer.h"

#include "run/streams.h"

#include <cstdlib>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

static std::size_t page_size() {
#if defined(_WIN32)
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwPageSize;
#else
  return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
#endif
}

static void *map_pages(std::size_t size) {
#if defined(_WIN32)
  void *mapping = VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
#else
  void *mapping =
      mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED)
    mapping = nullptr;
#endif
  if (mapping == nullptr)
    std::abort();
  return mapping;
}

static void forbid_page(unsigned char *page) {
#if defined(_WIN32)
  DWORD old;
  if (!VirtualProtect(page, page_size(), PAGE_NOACCESS, &old))
    std::abort();
#else
  if (mprotect(page, page_size(), PROT_NONE) != 0)
    std::abort();
#endif
}

// A page without access, the pages for the bytes, and another page without
// access; the bytes start right after the first or end right before the
// second.
guarded_buffer guarded_alloc(std::size_t size, guard_side side) {
  const std::size_t page = page_size();
  // Rounded up: with pages of 4096 bytes, 5000 bytes take 2 data pages and a mapping of 4. For
  // guard_side::after the data then starts at offset 12288 - 5000 = 7288, and the 3192 spare bytes
  // lie in front of it, accessible; only the chosen edge is exact.
  const std::size_t data_pages = (size + page - 1) / page;
  guarded_buffer buffer;
  buffer.mapping_size = (data_pages + 2) * page;
  buffer.mapping = map_pages(buffer.mapping_size);
  auto base = static_cast<unsigned char *>(buffer.mapping);
  forbid_page(base);
  forbid_page(base + (data_pages + 1) * page);
  buffer.data =
      side == guard_side::before ? base + page : base + (data_pages + 1) * page - size;
  buffer.size = size;
  return buffer;
}

void guarded_free(guarded_buffer &buffer) {
#if defined(_WIN32)
  // MEM_RELEASE requires a size of 0 and the address that VirtualAlloc returned.
  VirtualFree(buffer.mapping, 0, MEM_RELEASE);
#else
  munmap(buffer.mapping, buffer.mapping_size);
#endif
  buffer = {};
}

void guard_out_buffer() {
  // Static, because the output stream goes on using the buffer after this returns; a second call
  // hands over the same one.
  static guarded_buffer buffer =
      guarded_alloc(out_capacity + out_slack, guard_side::after);
  out_use_buffer(buffer.data);
}
