// Whether a message may quote an argument inside a command for the user to
// type again.
#ifndef RUN_SHELL_WORD_H
#define RUN_SHELL_WORD_H

// True when text is non-empty, at most 64 bytes, and a shell takes it as it
// is: only letters, digits, bytes past 0x7F (as in UTF-8 names) and
// % + , - . / : = @ _, with no = first. Anything else (white space, control
// characters, quotes, the characters of patterns and expansions) would need
// quoting or break the message line. A ~ anywhere needs quoting too: shells
// replace one at the start of a word, or after = (bash), by a home folder,
// and with extended globbing (zsh) a ~ in a word is a pattern; an = first
// (zsh) stands for a command's path.
bool is_shell_word(const char *text);

#endif
