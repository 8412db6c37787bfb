/*
 * Reads numbers from arguments, answers help and version requests, and refuses input that would
 * come from a terminal. leading_number and has_leading_number share skip_to_digits, so they agree
 * on where a number starts. The refusals return quietly when no terminal is involved; otherwise
 * they build a message that is fit to show and end the run through fail.
 */
#include "run/arguments.h"

#include "run/message.h"
#include "run/streams.h"
#include "run/terminal.h"
#include "run/version.h"

#include <cstdint>
#include <cstring>

// The first byte after the white space and the sign.
static const char *skip_to_digits(const char *text, bool *negative) {
  // The range from tab to carriage return also takes in line feed, vertical tab and form feed.
  while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
    ++text;
  *negative = *text == '-';
  if (*text == '-' || *text == '+')
    ++text;
  return text;
}

int leading_number(const char *text) {
  bool negative = false;
  const char *p = skip_to_digits(text, &negative);
  // Once the magnitude reaches this limit it stops growing, though the digits are still skipped,
  // so the 64-bit value cannot overflow however long the number is. 2147483648 gives 2147483647,
  // while -2147483648 is kept exactly.
  constexpr std::int64_t limit = std::int64_t{1} << 31; // |INT_MIN|
  std::int64_t magnitude = 0;
  for (; *p >= '0' && *p <= '9'; ++p)
    if (magnitude < limit)
      magnitude = magnitude * 10 + (*p - '0');
  if (negative)
    return static_cast<int>(magnitude >= limit ? -limit : -magnitude);
  return static_cast<int>(magnitude >= limit ? limit - 1 : magnitude);
}

bool has_leading_number(const char *text) {
  bool negative = false;
  const char *p = skip_to_digits(text, &negative);
  return *p >= '0' && *p <= '9';
}

const char *first_without_leading_number(int argc, char *const argv[]) {
  for (int i = 1; i < argc; ++i)
    if (!has_leading_number(argv[i]))
      return argv[i];
  return nullptr;
}

void answer_help_or_version(int argc, char *const argv[]) {
  for (int i = 1; i < argc; ++i) {
    bool help = std::strcmp(argv[i], "--help") == 0;
    if (help || std::strcmp(argv[i], "--version") == 0) {
      if (help)
        out_write(usage_text, std::strlen(usage_text));
      else
        out_printf("%s %s\n", program_name, project_version);
      // Pending output has to be written out before the run ends with status 0.
      out_drain();
      end_run(0, nullptr);
    }
  }
}

bool is_shell_word(const char *text) {
  std::size_t length = std::strlen(text);
  if (length == 0 || length > 64 || text[0] == '=')
    return false;
  for (const char *p = text; *p != '\0';) {
    auto c = static_cast<unsigned char>(*p);
    if (c >= 0x80) {
      // A character of a UTF-8 name, which a terminal shows as it is.
      std::size_t length = shown_character_length(p);
      // A length of 0 marks bytes that cannot be shown as a character; going on with it would also
      // leave p in place forever.
      if (length == 0)
        return false;
      p += length;
      continue;
    }
    bool letter_or_digit =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    // c is never 0 here, which strchr would find as the string's own terminator.
    if (!letter_or_digit && std::strchr("%+,-./:=@_", c) == nullptr)
      return false;
    ++p;
  }
  return true;
}

void redirect_hint(const char *name, const char *placeholder, char *text,
                   std::size_t size) {
  // A leading '-' suggests a mistyped option, so it is not offered as a file name.
  if (name != nullptr && name[0] == '-')
    std::snprintf(text, size, " (%s < %s), and %s --help shows the usage", program_name,
                  placeholder, program_name);
  else
    std::snprintf(text, size, ": %s < %s", program_name,
                  name != nullptr && is_shell_word(name) ? name : placeholder);
}

void refuse_terminal_input(std::FILE *input, const char *what, const char *name,
                           const char *placeholder) {
  if (!input_is_terminal(input))
    return;
  char hint[256];
  redirect_hint(name, placeholder, hint, sizeof hint);
  fail("the %s is read from standard input, which is a terminal here%s", what, hint);
}

void refuse_terminal_file(const char *path, const char *what, const char *placeholder) {
  if (!names_terminal(path))
    return;
  // A terminal's name is short; a longer one is cut to fit.
  char shown[256];
  // The path comes from the user, so its control bytes are escaped before it enters the message.
  escape_controls(path, shown, sizeof shown);
  fail("%s: a terminal, from which a %s would only come as typed: name the %s's file "
       "(%s %s)",
       shown, what, what, program_name, placeholder);
}
