// Times two commands in turns, A B A B ..., each with standard input from a
// file and standard output to /dev/null, so that both see the same load on
// a busy machine. Prints one line:
//
//   median_a median_b median_ratio peak_rss_a peak_rss_b
//
// in seconds, B / A for each pair of runs, and kibibytes.
//
//   paired_runs RUNS INPUT_A PROGRAM_A [ARG...] -- INPUT_B PROGRAM_B [ARG...]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

struct command {
  const char *input;
  std::vector<char *> argv; // ends with nullptr
};

[[noreturn]] static void die(const char *what) {
  std::perror(what);
  std::exit(2);
}

static double now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// One run: the wall time in seconds; the peak resident set in KiB goes to
// *peak_kib.
static double run_once(const command &c, long *peak_kib) {
  double start = now();
  pid_t pid = fork();
  if (pid < 0)
    die("fork");
  if (pid == 0) {
    int in = open(c.input, O_RDONLY);
    int out = open("/dev/null", O_WRONLY);
    if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0)
      _exit(127);
    execv(c.argv[0], c.argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage;
  if (wait4(pid, &status, 0, &usage) < 0)
    die("wait4");
  double seconds = now() - start;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "paired_runs: %s < %s failed\n", c.argv[0], c.input);
    std::exit(2);
  }
  *peak_kib = std::max(*peak_kib, usage.ru_maxrss);
  return seconds;
}

static double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int main(int argc, char *argv[]) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: paired_runs RUNS INPUT_A PROGRAM_A [ARG...] -- "
                         "INPUT_B PROGRAM_B [ARG...]\n");
    return 2;
  }
  int runs = std::atoi(argv[1]);
  command a{argv[2], {}};
  command b{nullptr, {}};
  int i = 3;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
    a.argv.push_back(argv[i]);
  if (i + 2 >= argc || a.argv.empty()) {
    std::fprintf(stderr, "paired_runs: two commands are needed\n");
    return 2;
  }
  b.input = argv[i + 1];
  for (i += 2; i < argc; ++i)
    b.argv.push_back(argv[i]);
  a.argv.push_back(nullptr);
  b.argv.push_back(nullptr);

  long peak_a = 0;
  long peak_b = 0;
  // one warm-up pair: the page cache and the binaries
  run_once(a, &peak_a);
  run_once(b, &peak_b);
  std::vector<double> times_a, times_b, ratios;
  for (int r = 0; r < runs; ++r) {
    double ta = run_once(a, &peak_a);
    double tb = run_once(b, &peak_b);
    times_a.push_back(ta);
    times_b.push_back(tb);
    ratios.push_back(tb / ta);
  }
  std::printf("%.6f %.6f %.4f %ld %ld\n", median(times_a), median(times_b),
              median(ratios), peak_a, peak_b);
  return 0;
}
