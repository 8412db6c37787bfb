// Numbers on the command line, read the way atoi reads them: leading white
// space, an optional sign, then digits; whatever follows is ignored.
#ifndef RUN_LEADING_NUMBER_H
#define RUN_LEADING_NUMBER_H

// The leading decimal number of text; 0 when there are no digits. Saturates
// at the limits of a signed 32-bit integer.
int leading_number(const char *text);

// Whether text has digits where leading_number looks for them.
bool has_leading_number(const char *text);

// The first of argv[1] to argv[argc - 1] without a leading number, or null:
// the argument a hint takes for a file name or an option.
const char *first_without_leading_number(int argc, char *const argv[]);

#endif
