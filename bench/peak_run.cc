// peak_run: runs a command with standard input from /dev/null and standard
// output into a file, then prints its wall-clock time and peak resident set.
//
// Usage: peak_run OUTPUT_FILE COMMAND [ARGUMENT...]
// Prints one line: "SECONDS PEAK_RSS_KIB EXIT_STATUS" (a command killed by a
// signal shows 128 + the signal). Exits 0 unless the command could not be run.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

double Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: peak_run OUTPUT_FILE COMMAND [ARGUMENT...]\n");
    return 2;
  }
  const int output = open(argv[1], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int input = open("/dev/null", O_RDONLY);
  if (output < 0 || input < 0) {
    std::fprintf(stderr, "peak_run: cannot open %s or /dev/null: %s\n", argv[1], std::strerror(errno));
    return 2;
  }
  const double start = Now();
  const pid_t child = fork();
  if (child < 0) {
    std::fprintf(stderr, "peak_run: fork: %s\n", std::strerror(errno));
    return 2;
  }
  if (child == 0) {
    dup2(input, STDIN_FILENO);
    dup2(output, STDOUT_FILENO);
    close(input);
    close(output);
    execvp(argv[2], argv + 2);
    std::fprintf(stderr, "peak_run: cannot run %s: %s\n", argv[2], std::strerror(errno));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) < 0) {
    std::fprintf(stderr, "peak_run: wait: %s\n", std::strerror(errno));
    return 2;
  }
  const double seconds = Now() - start;
  const int exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::printf("%.4f %ld %d\n", seconds, usage.ru_maxrss, exitStatus);
  return exitStatus == 127 ? 2 : 0;
}
