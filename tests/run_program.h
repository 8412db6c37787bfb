// Runs a built program as a shell user would: bytes on standard input,
// arguments, and what comes back on standard output and standard error.
#ifndef RUN_PROGRAM_H
#define RUN_PROGRAM_H

#include <string>
#include <vector>

// What a run of a program gives back, in a child process or in this one
// (convert_in_process.h).
struct program_run {
  int status = -1; // exit status, or 128 + signal
  std::string out;
  std::string err;
};

// stdout_path, when given, replaces the captured standard output (for example
// /dev/full); out is then empty. in_child, when given, is called in the child
// before the program starts (to set a limit, say).
program_run run_program(const std::string &program, const std::vector<std::string> &args,
                        const std::string &input, const char *stdout_path = nullptr,
                        void (*in_child)() = nullptr);

// The same with standard input on the descriptor in_fd (a pipe, say).
program_run run_program_on(const std::string &program,
                           const std::vector<std::string> &args, int in_fd,
                           const char *stdout_path = nullptr,
                           void (*in_child)() = nullptr);

// The words that start a built program with its arguments: in a cross build
// the emulator's first, as the tests themselves run under it.
std::vector<std::string> program_command(const std::string &program,
                                         const std::vector<std::string> &args = {});

// In a child process: replaces it with the command (found on PATH when its
// first word has no slash), or ends it with status 127.
[[noreturn]] void exec_command(const std::vector<std::string> &command);

std::string read_file(const std::string &path);

#endif
