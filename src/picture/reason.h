// What was wrong with a picture, in a user's words, from its first bytes
// and from what libvips said as it read it. Never prints, never exits.
#ifndef PICTURE_REASON_H
#define PICTURE_REASON_H

#include <string>

// The formats img2bitgraph reads, as its messages list them.
extern const char read_formats[];

// For an input whose first bytes are of no format img2bitgraph reads:
// format_name is what they are ("a BMP image"), or "" when they are of no
// format known.
std::string not_a_picture(const char *format_name);

// For standard input or a pipe that brought more than limit bytes.
std::string too_long_message(long long limit);

// Whether libvips's message or warnings say that the data ended early.
bool says_cut_short(const std::string &said);

// Whether the warnings of a picture that decoded say that part of it was
// lost: a JPEG whose data stops before its end marker is decoded all the
// same, its missing rows flat grey.
bool says_damaged(const std::string &warnings);

// libvips's message without the names of its parts that lead it ("VipsJpeg:
// ", "tiff2vips: "), and with the reasons that only libvips states in its own
// terms put in a user's.
std::string user_reason(const std::string &message);

// For a picture of format (such as "a PNG image") that failed as it was read
// or decoded: "a PNG image cut short", or "a damaged PNG image", then ": " and
// the reason when libvips gave one.
std::string describe_damage(const std::string &format, const std::string &message,
                            const std::string &warnings);

#endif
