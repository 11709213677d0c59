/*
 * Forks, executes the same binary again and collects its standard output through a pipe, then
 * judges the run by its exit status.
 */
#include "Child.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {

bool RunSelf(const std::vector<std::string>& args, std::string* output, std::string* error) {
  std::vector<char*> argv;
  static char self[] = "/proc/self/exe";
  argv.push_back(self);
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int out[2];
  if (pipe(out) != 0) {
    *error = std::string("pipe: ") + strerror(errno);
    return false;
  }
  fflush(stdout);
  fflush(stderr);
  const pid_t pid = fork();
  if (pid < 0) {
    *error = std::string("fork: ") + strerror(errno);
    close(out[0]);
    close(out[1]);
    return false;
  }
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    execv(self, argv.data());
    // Reached only when execv failed; the parent then reports "exited with 127".
    _exit(127);
  }
  // While the parent held this write end open, read would never return 0 and the loop below would
  // not finish.
  close(out[1]);
  output->clear();
  char buffer[4096];
  for (;;) {
    // The pipe is drained to its end before waitpid, because a child blocked on a full pipe would
    // never exit.
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n > 0) {
      output->append(buffer, size_t(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  close(out[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    *error = WIFEXITED(status) ? "exited with " + std::to_string(WEXITSTATUS(status))
                               : "killed by signal " + std::to_string(WTERMSIG(status));
    return false;
  }
  return true;
}

}  // namespace bench
