// The message for a picture that failed, after which the run goes on with
// the next one.
#ifndef PICTURE_FAILURE_H
#define PICTURE_FAILURE_H

#include <string>

// Prints "program: NAME: problem" on standard error as one line, whole, control
// bytes in NAME and problem escaped (run/message.h). A terminal whose output
// processing is held off (run/terminal.h) first gets its settings back, so
// that the line reads as usual; the next stream takes the hold again.
void report_picture_failure(const char *name, const std::string &problem);

#endif
