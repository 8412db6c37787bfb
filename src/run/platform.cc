#include "run/platform.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

#include <climits>

#if defined(_WIN32)

void set_binary_mode() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

long write_some(int fd, const void *data, std::size_t size) {
  unsigned count = size < INT_MAX ? static_cast<unsigned>(size) : INT_MAX;
  return _write(fd, data, count);
}

#else

void set_binary_mode() {}

long write_some(int fd, const void *data, std::size_t size) {
  return ::write(fd, data, size);
}

#endif
