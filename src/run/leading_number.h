// Numbers on the command line, read the way atoi reads them: leading white
// space, an optional sign, then digits; whatever follows is ignored.
#ifndef RUN_LEADING_NUMBER_H
#define RUN_LEADING_NUMBER_H

// The leading decimal number of text; 0 when there are no digits. Saturates
// at the limits of a signed 32-bit integer.
int leading_number(const char *text);

// Whether text has digits where leading_number looks for them.
bool has_leading_number(const char *text);

#endif
