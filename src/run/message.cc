/*
 * Ends the run with a status and an optional last text, and makes bytes and user text fit to show
 * in a message. escape_controls walks its input by asking shown_character_length about each
 * position: a positive length is copied as it stands, and 0 turns a single byte into a four-byte
 * escape.
 */
#include "run/message.h"

#include <cstdio>
#include <cstdlib>

static void (*run_end)(int status, const char *err) = nullptr;

void set_run_end(void (*end)(int status, const char *err)) {
  run_end = end;
}

void end_run(int status, const char *err) {
  // If the hook returned, the text would still be printed and the process would exit.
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

std::size_t shown_character_length(const char *text) {
  const auto *p = reinterpret_cast<const unsigned char *>(text);
  if (p[0] < 0x80)
    return p[0] >= 0x20 && p[0] != 0x7F ? 1 : 0;
  // The range of the second byte, by the first: it rules out overlong
  // forms, the surrogates and code points past U+10FFFF, and for C2 the C1
  // controls (U+0080 to U+009F); every further byte is 0x80 to 0xBF.
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (p[0] == 0xC2) {
    length = 2;
    low = 0xA0;
  } else if (p[0] >= 0xC3 && p[0] <= 0xDF) {
    length = 2;
  } else if (p[0] >= 0xE0 && p[0] <= 0xEF) {
    length = 3;
    if (p[0] == 0xE0)
      low = 0xA0;
    else if (p[0] == 0xED)
      high = 0x9F;
  } else if (p[0] >= 0xF0 && p[0] <= 0xF4) {
    length = 4;
    if (p[0] == 0xF0)
      low = 0x90;
    else if (p[0] == 0xF4)
      high = 0x8F;
  } else {
    return 0;
  }
  // low is at least 0x80, so the terminating null fails here, and in the loop below too: a
  // sequence cut short by the end of text is never read past it.
  if (p[1] < low || p[1] > high)
    return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (p[i] < 0x80 || p[i] > 0xBF)
      return 0;
  return length;
}

void escape_controls(const char *text, char *shown, std::size_t size) {
  static const char hex[] = "0123456789ABCDEF";
  if (size == 0)
    return;
  std::size_t used = 0;
  for (const char *p = text; *p != '\0';) {
    std::size_t length = shown_character_length(p);
    if (length > 0) {
      // Stopping when the sum equals size keeps one byte for the null: in an empty buffer a
      // three-byte character needs size 4.
      if (used + length >= size)
        break;
      for (std::size_t i = 0; i < length; ++i)
        shown[used++] = *p++;
    } else {
      if (used + 4 >= size)
        break;
      auto c = static_cast<unsigned char>(*p++);
      shown[used++] = '\\';
      shown[used++] = 'x';
      shown[used++] = hex[c >> 4];
      shown[used++] = hex[c & 15];
    }
  }
  shown[used] = '\0';
}
