#include "byte_streams.h"

#include <cstdlib>

#if defined(_WIN32)
#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <sys/mman.h>
#endif

#if defined(_WIN32)

// The C library's tmpfile may hand two processes the same name, and the
// first to close it removes the other's file; here a name is only taken
// when this process creates the file.
std::FILE *open_temporary() {
  for (int attempt = 0; attempt < 100; ++attempt) {
    char *name = _tempnam(nullptr, "pbm");
    if (name == nullptr)
      break;
    int fd = _open(name, _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY | _O_TEMPORARY,
                   _S_IREAD | _S_IWRITE);
    std::free(name);
    if (fd >= 0)
      return _fdopen(fd, "w+b");
    if (errno != EEXIST)
      break;
  }
  std::abort();
}

std::FILE *open_bytes(const std::string &bytes) {
  std::FILE *file = open_temporary();
  if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
    std::abort();
  std::rewind(file);
  return file;
}

std::FILE *open_scratch() {
  return open_temporary();
}

int file_descriptor(std::FILE *file) {
  return _fileno(file);
}

#else

std::FILE *open_temporary() {
  std::FILE *file = std::tmpfile();
  if (file == nullptr)
    std::abort();
  return file;
}

std::FILE *open_bytes(const std::string &bytes) {
  std::FILE *file = bytes.empty()
                        ? std::fopen("/dev/null", "rb")
                        : fmemopen(const_cast<char *>(bytes.data()), bytes.size(), "rb");
  if (file == nullptr)
    std::abort();
  return file;
}

std::FILE *open_scratch() {
  int fd = memfd_create("scratch", 0);
  std::FILE *file = fd < 0 ? nullptr : fdopen(fd, "w+b");
  if (file == nullptr)
    std::abort();
  return file;
}

int file_descriptor(std::FILE *file) {
  return fileno(file);
}

#endif

std::string read_back(std::FILE *file) {
  std::string bytes;
  std::fseek(file, 0, SEEK_SET);
  char chunk[65536];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
    bytes.append(chunk, n);
  return bytes;
}
