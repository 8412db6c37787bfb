#include "picture/reason.h"

#include <cctype>
#include <cstring>
#include <string_view>

// The formats img2bitgraph reads, as its messages list them.
static const char read_formats[] =
    "JPEG, PNG, GIF, WebP, TIFF, HEIF, AVIF, PBM, PGM or PPM";

std::string not_a_picture(const char *format_name) {
  if (format_name[0] == '\0')
    return std::string("not a picture (in none of the formats read: ") + read_formats +
           ")";
  if (std::strcmp(format_name, "a BitGraph stream") == 0)
    return "a BitGraph stream already, not a picture (bitgraph2pbm reads it)";
  return std::string(format_name) + ", a format img2bitgraph does not read (" +
         read_formats + "): convert it to PNG first";
}

std::string too_long_message(long long limit) {
  return "more than " + std::to_string(limit >> 20) +
         " MiB through a pipe: give the picture as a file";
}

namespace {

// What libvips's messages and warnings say, in their own words, and what it
// means: the data ended early (cut short), or part of it is lost, put in a
// user's words. The first phrase found as whole words decides, whatever the
// case of its letters: "eof" is not found in "TileOffsets".
struct phrase {
  const char *said;
  bool cut_short;
  const char *words; // null: the message says it well enough
};

constexpr phrase phrases[] = {
    // A JPEG decoder's warnings, on which it is made to fail, when its
    // entropy-coded data breaks off before the last row.
    {"premature end of data segment", false, "its data breaks off before its last row"},
    {"bad huffman code", false, "its data is corrupt"},
    {"instead of rst", false, "its data is corrupt"},
    {"truncated", true, nullptr},
    // A TIFF's offsets past the end of its file, and its reads there.
    {"bad seek", true, nullptr},
    {"io error during reading", true, nullptr},
    {"premature end", true, nullptr},
    {"end of file", true, nullptr},
    {"eof", true, nullptr},
    {"ended early", true, nullptr},
    {"unexpected end", true, nullptr},
    {"not enough data", true, nullptr},
    {"out of data", true, nullptr},
    // A PNG decoder's failure that names the decoder and nothing more.
    {"libpng read error", false, ""},
};

bool letter_or_digit(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

// Whether words is in text with no letter or digit just before or after it.
bool has_words(const std::string &text, std::string_view words) {
  for (std::size_t at = text.find(words); at != std::string::npos;
       at = text.find(words, at + 1)) {
    std::size_t end = at + words.size();
    if ((at == 0 || !letter_or_digit(text[at - 1])) &&
        (end == text.size() || !letter_or_digit(text[end])))
      return true;
  }
  return false;
}

const phrase *first_phrase(std::string said) {
  for (char &c : said)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const phrase &p : phrases)
    if (has_words(said, p.said))
      return &p;
  return nullptr;
}

// libvips's message without the names of its parts that lead it ("VipsJpeg:
// ", "tiff2vips: ").
std::string user_reason(const std::string &message) {
  std::string reason = message.substr(0, message.find('\n'));
  // Leading names, each one word followed by ": ", or libvips's name for
  // where a picture comes from.
  for (;;) {
    std::size_t colon = reason.find(": ");
    if (colon == std::string::npos || colon == 0 ||
        (reason.find(' ') < colon && reason.compare(0, colon, "source input") != 0))
      break;
    reason.erase(0, colon + 2);
  }
  while (!reason.empty() && std::isspace(static_cast<unsigned char>(reason.back())))
    reason.pop_back();
  return reason;
}

} // namespace

std::string describe_damage(const std::string &format, const std::string &message,
                            const std::string &warnings) {
  std::string said = message + "\n" + warnings;
  const phrase *p = first_phrase(said);
  if (p != nullptr && p->cut_short)
    return format + " cut short";
  std::string what = "a damaged " + format.substr(format.find(' ') + 1);
  std::string reason =
      p != nullptr && p->words != nullptr ? p->words : user_reason(message);
  return reason.empty() ? what : what + ": " + reason;
}
