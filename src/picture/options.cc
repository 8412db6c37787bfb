#include "picture/options.h"

#include "run/message.h"
#include "run/streams.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// The argument shown in a message: control bytes escaped, cut to fit.
struct escaped_argument {
  char text[128];
};

escaped_argument escaped(const char *argument) {
  escaped_argument s;
  escape_controls(argument, s.text, sizeof s.text);
  return s;
}

[[noreturn]] void bad_value(const char *option, const char *value, const char *takes) {
  fail("%s takes %s, not '%s' (%s --help shows the usage)", option, takes,
       escaped(value).text, program_name);
}

// The whole decimal number that text is, digits after a '-' when low is
// negative, when it is one from low to high.
bool whole_number(const char *text, long long low, long long high, long long *value) {
  const char *digits = low < 0 && *text == '-' ? text + 1 : text;
  char *end = nullptr;
  errno = 0;
  *value = std::strtoll(text, &end, 10);
  return *digits >= '0' && *digits <= '9' && *end == '\0' && errno == 0 &&
         *value >= low && *value <= high;
}

// The two whole numbers that text is, before and after separator, each from
// low to high.
bool number_pair(const char *text, char separator, long long low, long long high,
                 long long values[2]) {
  const char *at = std::strchr(text, separator);
  char first[24];
  if (at == nullptr || at - text >= static_cast<long>(sizeof first))
    return false;
  std::memcpy(first, text, static_cast<std::size_t>(at - text));
  first[at - text] = '\0';
  return whole_number(first, low, high, &values[0]) &&
         whole_number(at + 1, low, high, &values[1]);
}

picture_size screen_size(const char *text) {
  long long sides[2];
  if (!number_pair(text, 'x', 1, largest_screen_side, sides))
    bad_value("--size", text, "WIDTHxHEIGHT, each from 1 to 8192");
  return {static_cast<int>(sides[0]), static_cast<int>(sides[1])};
}

// The stream's header code and lead-in numbers are written as "%d" writes
// an int.
void read_lead_in(const char *text, picture_options *options) {
  long long numbers[2];
  if (!number_pair(text, ',', INT_MIN, INT_MAX, numbers))
    bad_value("--lead-in", text,
              "A,B, each a whole number from -2147483648 to 2147483647");
  options->has_lead_in = true;
  options->lead_in[0] = static_cast<int>(numbers[0]);
  options->lead_in[1] = static_cast<int>(numbers[1]);
}

// A decimal number from 0.2 to 5, or "auto".
void read_gamma(const char *text, picture_options *options) {
  options->gamma_given = std::strcmp(text, "auto") != 0;
  if (!options->gamma_given)
    return;
  char *end = nullptr;
  options->gamma = std::strtod(text, &end);
  bool digits = (*text >= '0' && *text <= '9') || *text == '.';
  if (!digits || *end != '\0' || !(options->gamma >= 0.2 && options->gamma <= 5))
    bad_value("--gamma", text, "auto or a number from 0.2 to 5");
}

// The options that take a value, as "--name VALUE" or "--name=VALUE".
constexpr const char *options_with_values[] = {"--size", "--dither",  "--background",
                                               "--code", "--lead-in", "--max-pixels",
                                               "--gamma"};

// Every option, for the one that an unknown option is taken to mean.
constexpr std::string_view all_options[] = {
    "--size",    "--enlarge", "--dither",     "--gamma", "--background", "--code",
    "--lead-in", "--pbm",     "--max-pixels", "--help",  "--version"};

// Options of other programs, and words a user may reach for, each with the
// option that does it here.
constexpr struct {
  std::string_view word, option;
} synonyms[] = {{"-h", "--help"},         {"-?", "--help"},
                {"-v", "--version"},      {"-V", "--version"},
                {"--method", "--dither"}, {"--resize", "--size"},
                {"--geometry", "--size"}, {"--bg", "--background"},
                {"--tone", "--gamma"},    {"--limit", "--max-pixels"}};

// How far a is from b, up to 3: the edit distance, an insertion, a
// deletion, a change of one character and a swap of two neighbours counting
// one each ("--dihter" is 1 from "--dither"), and at most 2 when one is a
// prefix of the other ("--siz" and "--size", "--dithering" and "--dither").
int distance(std::string_view a, std::string_view b) {
  int prefix = a.starts_with(b) || b.starts_with(a) ? 2 : 3;
  constexpr std::size_t most = 16;
  if (a.size() + 2 < b.size() || b.size() + 2 < a.size() || a.size() >= most ||
      b.size() >= most)
    return prefix;
  int d[most][most];
  for (std::size_t i = 0; i <= a.size(); ++i)
    for (std::size_t j = 0; j <= b.size(); ++j) {
      if (i == 0 || j == 0) {
        d[i][j] = static_cast<int>(i + j);
        continue;
      }
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1,
                          d[i - 1][j - 1] + (a[i - 1] != b[j - 1] ? 1 : 0)});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return std::min(d[a.size()][b.size()], prefix);
}

[[noreturn]] void no_option(const char *argument) {
  std::string_view meant = meant_option(argument);
  if (meant == "--help")
    fail("no option %s: %s --help shows the usage", escaped(argument).text, program_name);
  if (!meant.empty())
    fail("no option %s; did you mean %.*s? (%s --help shows the usage)",
         escaped(argument).text, static_cast<int>(meant.size()), meant.data(),
         program_name);
  fail("no option %s (%s --help shows the usage)", escaped(argument).text, program_name);
}

void take_value(const char *name, const char *value, picture_options *options) {
  if (std::strcmp(name, "--size") == 0) {
    options->box = screen_size(value);
  } else if (std::strcmp(name, "--dither") == 0) {
    if (!dither_method_named(value, &options->method))
      bad_value(name, value, "floyd-steinberg, atkinson, ordered or threshold");
  } else if (std::strcmp(name, "--background") == 0) {
    if (std::strcmp(value, "white") != 0 && std::strcmp(value, "black") != 0)
      bad_value(name, value, "white or black");
    options->black_background = std::strcmp(value, "black") == 0;
  } else if (std::strcmp(name, "--code") == 0) {
    long long code = 0;
    if (!whole_number(value, INT_MIN, INT_MAX, &code))
      bad_value(name, value, "a whole number from -2147483648 to 2147483647");
    options->header_code = static_cast<int>(code);
  } else if (std::strcmp(name, "--lead-in") == 0) {
    read_lead_in(value, options);
  } else if (std::strcmp(name, "--gamma") == 0) {
    read_gamma(value, options);
  } else {
    if (!whole_number(value, 1, 1LL << 40, &options->max_pixels))
      bad_value(name, value, "a whole number of pixels, from 1 to 1099511627776");
    options->max_pixels_given = true;
  }
}

} // namespace

// A synonym's option, else the nearest within 2 (distance), the first of the
// nearest.
std::string_view meant_option(std::string_view argument) {
  std::string_view name = argument.substr(0, argument.find('='));
  for (const auto &synonym : synonyms)
    if (name == synonym.word)
      return synonym.option;
  std::string_view nearest;
  int least = 3;
  for (std::string_view option : all_options) {
    int d = distance(name, option);
    if (d < least) {
      least = d;
      nearest = option;
    }
  }
  return nearest;
}

picture_options read_picture_options(int argc, char *argv[]) {
  picture_options options;
  bool files_only = false;
  for (int i = 1; i < argc; ++i) {
    const char *argument = argv[i];
    if (files_only || argument[0] != '-' || std::strcmp(argument, "-") == 0) {
      options.files.push_back(argument);
      continue;
    }
    if (std::strcmp(argument, "--") == 0) {
      files_only = true;
      continue;
    }
    if (std::strcmp(argument, "--enlarge") == 0) {
      options.enlarge = true;
      continue;
    }
    if (std::strcmp(argument, "--pbm") == 0) {
      options.pbm = true;
      continue;
    }
    bool known = false;
    for (const char *name : options_with_values) {
      std::size_t length = std::strlen(name);
      if (std::strncmp(argument, name, length) != 0)
        continue;
      if (argument[length] == '=') {
        take_value(name, argument + length + 1, &options);
      } else if (argument[length] == '\0') {
        if (i + 1 >= argc)
          fail("%s needs a value (%s --help shows the usage)", name, program_name);
        take_value(name, argv[++i], &options);
      } else {
        continue;
      }
      known = true;
      break;
    }
    if (!known)
      no_option(argument);
  }
  if (options.files.empty())
    options.files.push_back("-");
  // Standard input can be read only once.
  if (std::count_if(options.files.begin(), options.files.end(),
                    [](const char *file) { return std::strcmp(file, "-") == 0; }) > 1)
    fail("standard input (-) is named more than once: it can be read only once (%s "
         "--help shows the usage)",
         program_name);
  return options;
}
