// What a program makes of its command line: numbers read the way atoi reads
// them, --help and --version, and the hints that show how to give the input
// on standard input.
#ifndef RUN_ARGUMENTS_H
#define RUN_ARGUMENTS_H

#include <cstddef>
#include <cstdio>

// The leading decimal number of text: leading white space, an optional sign,
// then digits; whatever follows is ignored. 0 when there are no digits.
// Saturates at the limits of a signed 32-bit integer.
int leading_number(const char *text);

// Whether text has digits where leading_number looks for them.
bool has_leading_number(const char *text);

// The first of argv[1] to argv[argc - 1] without a leading number, or null:
// the argument a hint takes for a file name or an option.
const char *first_without_leading_number(int argc, char *const argv[]);

// Each program defines its usage text, as it defines its name.
extern const char usage_text[];

// If any argument is exactly "--help" or "--version" (the first one found
// counts), writes the usage text or "program X.Y.Z" on standard output and
// exits with status 0 (1 if the output cannot be written). Otherwise returns
// and leaves the arguments as they are.
void answer_help_or_version(int argc, char *const argv[]);

// True when text is non-empty, at most 64 bytes, and a shell takes it as it
// is: only letters, digits, characters past U+009F in valid UTF-8 (as in
// names; see shown_character_length in run/message.h) and
// % + , - . / : = @ _, with no = first (zsh's command path). Anything else
// needs quoting or would break the message line; so does ~, which shells
// expand at a word's start or after = and zsh may take for a pattern.
bool is_shell_word(const char *text);

// The end of a hint that the input is read from standard input, after
// "... read from standard input": ": PROGRAM < NAME", with name, the argument
// the user likely meant as the input's file, where it is a shell word and
// placeholder where it is not or is null; for a name that starts with '-',
// an option tried, " (PROGRAM < placeholder), and PROGRAM --help shows the
// usage".
void redirect_hint(const char *name, const char *placeholder, char *text,
                   std::size_t size);

// When the input is a terminal, ends the run at once (fail) rather than wait
// for it: "the WHAT is read from standard input, which is a terminal here",
// then redirect_hint(name, placeholder).
void refuse_terminal_input(std::FILE *input, const char *what, const char *name,
                           const char *placeholder);

// When path names a terminal (run/terminal.h), ends the run at once (fail)
// rather than wait for it: "PATH: a terminal, from which a WHAT would only
// come as typed: name the WHAT's file (PROGRAM placeholder)".
void refuse_terminal_file(const char *path, const char *what, const char *placeholder);

#endif
