// Runs a command and writes the peak resident set of that command alone (kilobytes, from
// getrusage of the child) and its exit code to a file: the benchmark driver's memory
// figure. The driver cannot take the figure itself, since a child forked from it counts
// the driver's own memory as its peak.
//
//   kolvex_peak_memory REPORT COMMAND [ARGUMENT...]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: kolvex_peak_memory REPORT COMMAND [ARGUMENT...]\n");
    return 125;
  }
  const pid_t child = fork();
  if (child < 0) {
    std::perror("fork");
    return 125;
  }
  if (child == 0) {
    execvp(argv[2], argv + 2);
    std::perror(argv[2]);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) < 0) {
    std::perror("wait4");
    return 125;
  }
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (FILE* report = std::fopen(argv[1], "w")) {
    std::fprintf(report, "%ld %d\n", usage.ru_maxrss, code);
    std::fclose(report);
  }
  return code;
}
