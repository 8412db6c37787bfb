// The converter when no row fits in memory: it has already written the
// graphics header, so it closes the string with the terminator before its
// message. The run gets a limit on its address space that the program
// itself fits in easily but the row of the widest image (about 2.4 GB)
// does not.
#include "run_program.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define UNDER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UNDER_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

using namespace std::string_literals;

// Runs the program with input on standard input and at most limit bytes of
// address space.
program_run run_with_address_limit(const std::string &input, rlim_t limit) {
  char in_name[] = "/tmp/pbm2bitgraph-test-XXXXXX";
  char out_name[] = "/tmp/pbm2bitgraph-test-XXXXXX";
  char err_name[] = "/tmp/pbm2bitgraph-test-XXXXXX";
  int in_fd = mkstemp(in_name);
  int out_fd = mkstemp(out_name);
  int err_fd = mkstemp(err_name);
  if (write(in_fd, input.data(), input.size()) != static_cast<ssize_t>(input.size()))
    std::abort();
  lseek(in_fd, 0, SEEK_SET);
  std::vector<std::string> command = program_command(PBM2BITGRAPH_PATH);
  pid_t pid = fork();
  if (pid == 0) {
    struct rlimit address_space = {limit, limit};
    if (setrlimit(RLIMIT_AS, &address_space) != 0)
      _exit(126);
    dup2(in_fd, 0);
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    exec_command(command);
  }
  int wait_status = 0;
  waitpid(pid, &wait_status, 0);
  close(in_fd);
  close(out_fd);
  close(err_fd);
  program_run run;
  run.status =
      WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  run.out = read_file(out_name);
  run.err = read_file(err_name);
  unlink(in_name);
  unlink(out_name);
  unlink(err_name);
  return run;
}

TEST(OutOfMemory, RowThatDoesNotFitClosesTheGraphicsString) {
#if defined(UNDER_ADDRESS_SANITIZER)
  GTEST_SKIP() << "the sanitizer's shadow memory needs more address space than any limit";
#endif
  if (program_command(PBM2BITGRAPH_PATH).size() > 1)
    GTEST_SKIP() << "an emulator's own address space is not the program's";
  program_run run = run_with_address_limit("P4 2147483647 1\n\xFF"s, rlim_t{1} << 30);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "\33P:3;2147483647;1s\n\33\\\n");
  EXPECT_EQ(run.err, "pbm2bitgraph: out of memory for a row of 2147483647 pixels\n");
}

} // namespace
