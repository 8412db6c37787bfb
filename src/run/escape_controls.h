// How a message shows text that came from the user, such as an argument.
#ifndef RUN_ESCAPE_CONTROLS_H
#define RUN_ESCAPE_CONTROLS_H

#include <cstddef>

// Copies text into shown (size bytes, the terminating null included) with
// each control byte, 0x00 to 0x1F and 0x7F, written as \xNN in upper-case hex
// (a line feed is \x0A, a carriage return \x0D, ESC \x1B), so that the message
// stays one line and no control reaches the terminal. Every other byte,
// a backslash too, is copied as it is. When shown is too small, the copy ends
// before the first byte or escape that does not fit.
void escape_controls(const char *text, char *shown, std::size_t size);

#endif
