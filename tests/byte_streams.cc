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
// when this process creates the file. Returns its descriptor.
static int open_temporary_descriptor() {
  for (int attempt = 0; attempt < 100; ++attempt) {
    char *name = _tempnam(nullptr, "pbm");
    if (name == nullptr)
      break;
    int fd = _open(name, _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY | _O_TEMPORARY,
                   _S_IREAD | _S_IWRITE);
    std::free(name);
    if (fd >= 0)
      return fd;
    if (errno != EEXIST)
      break;
  }
  std::abort();
}

std::FILE *open_temporary() {
  std::FILE *file = _fdopen(open_temporary_descriptor(), "w+b");
  if (file == nullptr)
    std::abort();
  return file;
}

// The bytes go in through the descriptor, so that the stream has seen no
// operation when a reader sets its buffering, which must come first.
std::FILE *open_bytes(const std::string &bytes) {
  int fd = open_temporary_descriptor();
  for (std::size_t done = 0; done < bytes.size();) {
    std::size_t left = bytes.size() - done;
    unsigned chunk = left < (1u << 30) ? static_cast<unsigned>(left) : 1u << 30;
    int wrote = _write(fd, bytes.data() + done, chunk);
    if (wrote <= 0)
      std::abort();
    done += static_cast<std::size_t>(wrote);
  }
  std::FILE *file = _lseek(fd, 0, SEEK_SET) == 0 ? _fdopen(fd, "r+b") : nullptr;
  if (file == nullptr)
    std::abort();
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
