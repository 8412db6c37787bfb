/*
 * Builds the end of a hint that shows how to redirect a file into the program, repeating the
 * user's own argument only when is_shell_word accepts it.
 */
#include "run/shell_word.h"

#include "run/message.h"

#include <cstdio>
#include <cstring>

bool is_shell_word(const char *text) {
  std::size_t length = std::strlen(text);
  if (length == 0 || length > 64 || text[0] == '=')
    return false;
  for (const char *p = text; *p != '\0'; ++p) {
    auto c = static_cast<unsigned char>(*p);
    bool letter_or_digit =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    // The c < 0x80 test lets the bytes of UTF-8 names through; "my file" is refused at its space.
    if (!letter_or_digit && c < 0x80 && std::strchr("%+,-./:=@_", c) == nullptr)
      return false;
  }
  return true;
}

void redirect_hint(const char *name, const char *placeholder, char *text,
                   std::size_t size) {
  if (name != nullptr && name[0] == '-')
    std::snprintf(text, size, " (%s < %s), and %s --help shows the usage", program_name,
                  placeholder, program_name);
  else
    std::snprintf(text, size, ": %s < %s", program_name,
                  name != nullptr && is_shell_word(name) ? name : placeholder);
}
