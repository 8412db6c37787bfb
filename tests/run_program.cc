/*
 * Runs a program in a child process with its standard streams on files, and collects its status
 * and output. run_program puts the input in a temporary file and hands the descriptor to
 * run_program_on, which forks, waits, and then reads the files back. Files rather than pipes mean
 * that neither side can block on a full pipe, however much is written.
 */
#include "run_program.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The emulator's command words, from the build (empty for a native build).
static const char *const emulator[] = {PROGRAM_EMULATOR nullptr};

std::vector<std::string> program_command(const std::string &program,
                                         const std::vector<std::string> &args) {
  std::vector<std::string> command;
  // The list ends with nullptr, so a native build adds no words here.
  for (const char *const *word = emulator; *word != nullptr; ++word)
    command.push_back(*word);
  command.push_back(program);
  command.insert(command.end(), args.begin(), args.end());
  return command;
}

void exec_command(const std::vector<std::string> &command) {
  std::vector<char *> argv;
  for (const auto &word : command)
    argv.push_back(const_cast<char *>(word.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  // Reached only when execvp fails. _exit skips the exit handlers and stream buffers copied from
  // the test program.
  _exit(127);
}

static int temp_file(std::string *path) {
  char name[] = "/tmp/pbm2bitgraph-test-XXXXXX";
  // mkstemp replaces the X's in name itself, so the path is copied afterwards.
  int fd = mkstemp(name);
  *path = name;
  return fd;
}

program_run run_program_on(const std::string &program,
                           const std::vector<std::string> &args, int in_fd,
                           const char *stdout_path, void (*in_child)()) {
  std::string out_path, err_path;
  int out_fd = stdout_path ? open(stdout_path, O_WRONLY) : temp_file(&out_path);
  int err_fd = temp_file(&err_path);

  std::vector<std::string> command = program_command(program, args);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in_fd, 0);
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    // Called after the redirections and in the child alone, so a limit set here leaves the tests
    // unaffected.
    if (in_child != nullptr)
      in_child();
    exec_command(command);
  }
  int wait_status = 0;
  waitpid(pid, &wait_status, 0);
  close(out_fd);
  close(err_fd);

  program_run run;
  // A program killed by signal 11 gives 139, as in a shell.
  run.status =
      WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  if (!stdout_path) {
    run.out = read_file(out_path);
    unlink(out_path.c_str());
  }
  run.err = read_file(err_path);
  unlink(err_path.c_str());
  return run;
}

program_run run_program(const std::string &program, const std::vector<std::string> &args,
                        const std::string &input, const char *stdout_path,
                        void (*in_child)()) {
  std::string in_path;
  int in_fd = temp_file(&in_path);
  if (write(in_fd, input.data(), input.size()) != static_cast<ssize_t>(input.size()))
    std::abort();
  // The child shares this file offset; without the rewind it would start at the end and read
  // nothing.
  lseek(in_fd, 0, SEEK_SET);
  program_run run = run_program_on(program, args, in_fd, stdout_path, in_child);
  close(in_fd);
  unlink(in_path.c_str());
  return run;
}
