// How a run ends (end_run; fail in run/streams.h ends it on an error), and
// how a message line shows a byte of the input or text the user typed.
#ifndef RUN_MESSAGE_H
#define RUN_MESSAGE_H

#include <cstddef>

// Each program defines its own name, the prefix of its messages.
extern const char program_name[];

// Ends the run with status, after err (the whole text for standard error,
// or null): the process exits, unless a test has set where runs end.
[[noreturn]] void end_run(int status, const char *err);

// For a test that runs a program's code in its own process: end_run hands
// status and text to end, which must not return (it throws). Null: exit.
void set_run_end(void (*end)(int status, const char *err));

// A byte of the input as a message names it: 'x' when printable, else
// "byte 0xNN"; EOF is "the end of the input".
void describe_byte(int byte, char *text, std::size_t size);

// The length in bytes of the character at the start of text (which is
// null-terminated) when a terminal shows it as it is: a printable ASCII
// character (0x20 to 0x7E), or a valid UTF-8 sequence of a code point past
// U+009F. 0 for anything else: a control byte (0x00-0x1F, 0x7F), the null,
// a byte that starts no valid UTF-8 sequence there, and the C1 controls
// encoded (U+0080 to U+009F, which a terminal in 8-bit mode may take as
// 0x80 to 0x9F: 0x9B is CSI).
std::size_t shown_character_length(const char *text);

// Copies text from the user, such as an argument, into shown (size bytes,
// the null included) with each byte that is not part of a character
// shown_character_length takes as \xNN in upper-case hex (a C1 control
// encoded in UTF-8 as both its bytes, \xC2\x9B), so that the message stays
// one line and no control reaches the terminal; every character shown as
// it is, UTF-8 names too. When shown is too small, the copy ends before the
// first character or escape that does not fit. Each byte of text takes at
// most four bytes of shown.
void escape_controls(const char *text, char *shown, std::size_t size);

#endif
