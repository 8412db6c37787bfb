// The options every program of the project answers the same way.
#ifndef RUN_STANDARD_OPTIONS_H
#define RUN_STANDARD_OPTIONS_H

// Each program defines its usage text, as it defines its name.
extern const char usage_text[];

// If any argument is exactly "--help" or "--version" (the first one found
// counts), writes the usage text or "program X.Y.Z" on standard output and
// exits with status 0 (1 if the output cannot be written). Otherwise returns
// and leaves the arguments as they are.
void answer_help_or_version(int argc, char *const argv[]);

#endif
