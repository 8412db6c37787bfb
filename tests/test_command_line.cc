#include "convert_in_process.h"
#include "run/arguments.h"
#include "run/message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(CommandLine, LeadingNumber) {
  const struct {
    const char *text;
    int value;
  } cases[] = {
      {"7", 7},
      {"-4", -4},
      {"+2", 2},
      {"abc", 0},
      {"", 0},
      {"12abc", 12},
      {"  \t\n\v\f\r42", 42},
      {"-", 0},
      {"+-3", 0},
      {"- 3", 0},
      {"007", 7},
      {"3.9", 3},
      {"0x10", 0},
      {"2147483647", 2147483647},
      {"2147483648", 2147483647},
      {"99999999999999999999999", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"-2147483649", -2147483647 - 1},
      {"-99999999999999999999999", -2147483647 - 1},
  };
  for (const auto &c : cases)
    EXPECT_EQ(leading_number(c.text), c.value) << '"' << c.text << '"';
}

// What the converter's hints take for a file name or an option: an argument
// whose leading number comes from no digit at all.
TEST(CommandLine, ArgumentsWithoutALeadingNumber) {
  const struct {
    const char *text;
    bool number;
  } cases[] = {
      {"7", true},       {" \t-12", true}, {"+0", true},         {"12abc", true},
      {"", false},       {"abc", false},   {"photo.pbm", false}, {"-h", false},
      {"--help", false}, {"+", false},     {"- 1", false},       {"\n", false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(has_leading_number(c.text), c.number) << '"' << c.text << '"';
}

// The converter's run on a one-pixel image: the count of the arguments
// decides which are used, each as its leading number.
TEST(CommandLine, CountDecidesWhichArgumentsAreUsed) {
  const struct {
    std::vector<std::string> args;
    std::string head;
  } cases[] = {
      {{}, "\33P:3;1;1s\n"},
      {{"7"}, "\33P:7;1;1s\n"},
      {{"1", "2"}, "\33:1;2m\33P:3;1;1s\n"},
      {{"5", "1", "2"}, "\33:1;2m\33P:5;1;1s\n"},
      {{"5", "1", "2", "9"}, "\33P:3;1;1s\n"},
      {{"5", "1", "2", "9", "8"}, "\33P:3;1;1s\n"},
      {{"abc"}, "\33P:0;1;1s\n"},
      {{"-4"}, "\33P:-4;1;1s\n"},
      {{"12abc", "-1", "+2"}, "\33:-1;2m\33P:12;1;1s\n"},
      {{" 8"}, "\33P:8;1;1s\n"},
      {{""}, "\33P:0;1;1s\n"},
      {{"99999999999"}, "\33P:2147483647;1;1s\n"},
      {{"-99999999999", "x", "3"}, "\33:0;3m\33P:-2147483648;1;1s\n"},
      {{"--helpx", "2"}, "\33:0;2m\33P:3;1;1s\n"}, // only a whole argument asks for help
      {{"-", "--"}, "\33:0;0m\33P:3;1;1s\n"},
  };
  for (const auto &c : cases) {
    program_run run = convert_in_process("P1 1 1 0", c.args);
    EXPECT_EQ(run.status, 0) << c.args.size();
    EXPECT_EQ(run.out, c.head + "0\33\\\n") << c.args.size();
    EXPECT_EQ(run.err, "") << c.args.size();
  }
  // A caller may start it with no argument at all, not even its name.
  EXPECT_EQ(convert_words_in_process("P1 1 1 0", {}).out, "\33P:3;1;1s\n0\33\\\n");
}

// What a hint may show as typed in "program < name": a word that no shell
// splits, expands or takes for a pattern.
TEST(CommandLine, ShellWords) {
  const struct {
    std::string text;
    bool word;
  } cases[] = {
      {"photo.pbm", true},
      {"scans/page-2.pbm", true},
      {"../a_b+c,d%e@f:g.pbm", true},
      {"a=b.pbm", true},
      {"caf\xC3\xA9.pbm", true},
      {std::string(64, 'a'), true},
      {std::string(65, 'a'), false},
      {"", false},
      {"~", false},
      {"~/photo.pbm", false},
      {"~bob", false},
      {"face.pbm~", false},
      {"a=~/photo.pbm", false},
      {"=ls", false},
      {"my photo.pbm", false},
      {"*.pbm", false},
      {"photo?.pbm", false},
      {"[ab].pbm", false},
      {"{a,b}.pbm", false},
      {"$HOME", false},
      {"`id`", false},
      {"!1", false},
      {"#x", false},
      {"a'b", false},
      {"a\"b", false},
      {"a\\b", false},
      {"a;b", false},
      {"a&b", false},
      {"a|b", false},
      {"a>b", false},
      {"(a)", false},
      {"a\nb", false},
      {"a\x1B[2J", false},
      {"\xE6\x97\xA5\xE6\x9C\xAC.pbm", true}, // 日本
      {"photo\x9B.pbm", false},               // CSI, a lone byte
      {"photo\xC2\x9B.pbm", false},           // CSI encoded, U+009B
      {"caf\xC3.pbm", false},                 // a character cut short
  };
  for (const auto &c : cases)
    EXPECT_EQ(is_shell_word(c.text.c_str()), c.word) << '"' << c.text << '"';
}

// An argument in a message: control bytes escaped, so that it stays one line
// and sends the terminal no control, C1 controls too (a lone byte or encoded
// in UTF-8), and any byte that is not part of a valid UTF-8 character; the
// rest as it is, names in UTF-8 too.
TEST(CommandLine, EscapeControls) {
  const struct {
    const char *text;
    std::size_t size;
    const char *shown;
  } cases[] = {
      {"", 64, ""},
      {"--plain", 64, "--plain"},
      {"--x\ny", 64, "--x\\x0Ay"},
      {"-\r\t\x1B[2J", 64, "-\\x0D\\x09\\x1B[2J"},
      {"\x01\x1F\x7F", 64, "\\x01\\x1F\\x7F"},
      {" ~\\x0A", 64, " ~\\x0A"}, // a backslash stays as it is
      // UTF-8 of two, three and four bytes, and the first and last code
      // points after the C1 controls and the last of all.
      {"-caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80", 64,
       "-caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80"},
      {"\xC2\xA0\xC2\xBF\xF4\x8F\xBF\xBF", 64, "\xC2\xA0\xC2\xBF\xF4\x8F\xBF\xBF"},
      // C1 controls: CSI alone, then U+0080, U+009B and U+009F encoded.
      {"a\x9B[2J", 64, "a\\x9B[2J"},
      {"\xC2\x80\xC2\x9B\xC2\x9F", 64, "\\xC2\\x80\\xC2\\x9B\\xC2\\x9F"},
      // Bytes of no valid UTF-8 character: lone continuation bytes, bytes
      // never used, a character cut short by the end or by another, overlong
      // forms (of '/' and of U+0000), a surrogate, past U+10FFFF.
      {"\x80\xBF\xC0\xC1\xF5\xFF", 64, "\\x80\\xBF\\xC0\\xC1\\xF5\\xFF"},
      {"\xE6\x97", 64, "\\xE6\\x97"},
      {"\xE6\x97z", 64, "\\xE6\\x97z"},
      {"\xC3\xC3\xA9", 64, "\\xC3\xC3\xA9"},
      {"\xC0\xAF\xE0\x80\x80", 64, "\\xC0\\xAF\\xE0\\x80\\x80"},
      {"\xED\xA0\x80", 64, "\\xED\\xA0\\x80"},
      {"\xF4\x90\x80\x80", 64, "\\xF4\\x90\\x80\\x80"},
      {"ab\ncd", 6, "ab"}, // an escape is not cut
      {"ab\ncd", 7, "ab\\x0A"},
      {"abcd", 3, "ab"},
      {"abcd", 1, ""},
      {"a\xE6\x97\xA5", 4, "a"}, // nor is a character
      {"a\xE6\x97\xA5", 5, "a\xE6\x97\xA5"},
      // Four bytes of shown per byte of text at most.
      {"\x9B\x9B\x9B", 13, "\\x9B\\x9B\\x9B"},
  };
  for (const auto &c : cases) {
    char shown[64];
    escape_controls(c.text, shown, c.size);
    EXPECT_STREQ(shown, c.shown)
        << testing::PrintToString(std::string(c.text)) << " " << c.size;
  }
}

} // namespace
