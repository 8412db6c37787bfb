/*
 * Copies text byte by byte, always keeping room for the final null.
 */
#include "run/escape_controls.h"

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
      // An escape goes in whole or not at all: its four characters and the null need 5 free bytes.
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
