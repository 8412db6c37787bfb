#include "run/message.h"

#include <cstdio>
#include <cstdlib>

static void (*run_end)(int status, const char *err) = nullptr;

void set_run_end(void (*end)(int status, const char *err)) {
  run_end = end;
}

void end_run(int status, const char *err) {
  if (run_end != nullptr)
    run_end(status, err);
  if (err != nullptr)
    std::fputs(err, stderr);
  std::exit(status);
}

void describe_byte(int byte, char *text, std::size_t size) {
  if (byte == EOF)
    std::snprintf(text, size, "the end of the input");
  else if (byte > 0x20 && byte < 0x7F)
    std::snprintf(text, size, "'%c'", byte);
  else
    std::snprintf(text, size, "byte 0x%02X", byte);
}

void escape_controls(const char *text, char *shown, std::size_t size) {
  static const char hex[] = "0123456789ABCDEF";
  if (size == 0)
    return;
  std::size_t used = 0;
  for (const char *p = text; *p != '\0'; ++p) {
    auto c = static_cast<unsigned char>(*p);
    if (c >= 0x20 && c != 0x7F) {
      if (used + 1 >= size)
        break;
      shown[used++] = static_cast<char>(c);
    } else {
      if (used + 4 >= size)
        break;
      shown[used++] = '\\';
      shown[used++] = 'x';
      shown[used++] = hex[c >> 4];
      shown[used++] = hex[c & 15];
    }
  }
  shown[used] = '\0';
}
