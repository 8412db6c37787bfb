// Whether a message may quote an argument inside a command for the user to
// type again.
#ifndef RUN_SHELL_WORD_H
#define RUN_SHELL_WORD_H

// True when text is non-empty, at most 64 bytes, and a shell takes it as it
// is: only letters, digits, bytes past 0x7F (as in UTF-8 names) and
// % + , - . / : = @ _ ~. Anything else (white space, control characters,
// quotes) would need quoting or break the message line.
bool is_shell_word(const char *text);

#endif
