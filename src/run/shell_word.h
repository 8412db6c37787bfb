// Whether a message may quote an argument inside a command for the user to
// type again, and the command a hint shows for reading standard input.
#ifndef RUN_SHELL_WORD_H
#define RUN_SHELL_WORD_H

#include <cstddef>

// True when text is non-empty, at most 64 bytes, and a shell takes it as it
// is: only letters, digits, bytes past 0x7F (as in UTF-8 names) and
// % + , - . / : = @ _, with no = first. Anything else (white space, control
// characters, quotes, the characters of patterns and expansions) would need
// quoting or break the message line. A ~ anywhere needs quoting too: shells
// replace one at the start of a word, or after = (bash), by a home folder,
// and with extended globbing (zsh) a ~ in a word is a pattern; an = first
// (zsh) stands for a command's path.
bool is_shell_word(const char *text);

// The end of a hint that the input is read from standard input, after
// "... read from standard input": ": PROGRAM < NAME", with name, the argument
// the user likely meant as the input's file, where it is a shell word and
// placeholder where it is not or is null; for a name that starts with '-',
// an option tried, " (PROGRAM < placeholder), and PROGRAM --help shows the
// usage".
void redirect_hint(const char *name, const char *placeholder, char *text,
                   std::size_t size);

#endif
