// What was wrong with a picture, in a user's words, from its first bytes
// and from what libvips said as it read it. Never prints, never exits.
#ifndef PICTURE_REASON_H
#define PICTURE_REASON_H

#include <string>

// For an input whose first bytes are of no format img2bitgraph reads:
// format_name is what they are ("a BMP image"), or "" when they are of no
// format known.
std::string not_a_picture(const char *format_name);

// For standard input or a pipe that brought more than limit bytes.
std::string too_long_message(long long limit);

// The message for a picture of format (such as "a PNG image") that libvips
// cannot read or decode, from its message and warnings: "a PNG image cut
// short", or "a damaged PNG image", then ": " and the reason, in a user's
// words, when there is one.
std::string describe_damage(const std::string &format, const std::string &message,
                            const std::string &warnings);

#endif
