/*
 * Runs the program in a child process that is steered by a script file, whose path goes to it in
 * an environment variable. The child's trace, last frame and stderr are files in a temporary
 * folder of their own, and they are read into the result once the process has ended. Created
 * folders are recorded in one process-wide list and stay on disk until the test process exits, so
 * a returned frame path can still be opened after the run.
 */
#include "Scenario.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

int ScenarioResult::Find(const std::string& prefix, int from) const {
  // A negative start counts as 0, so the -1 of a failed Find can be passed on as it is.
  for (int i = from < 0 ? 0 : from; i < (int)trace.size(); i++)
    if (trace[i].compare(0, prefix.size(), prefix) == 0) return i;
  return -1;
}

int ScenarioResult::Count(const std::string& prefix) const {
  int n = 0;
  for (const std::string& line : trace)
    if (line.compare(0, prefix.size(), prefix) == 0) n++;
  return n;
}

std::vector<std::string> ScenarioResult::Lines(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const std::string& line : trace)
    if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
  return out;
}

namespace {

// The folders this test process made, removed when it ends: the results live until then.
struct TempFolders {
  std::vector<std::string> paths;
  ~TempFolders() {
    std::error_code ignored;
    for (const std::string& p : paths) std::filesystem::remove_all(p, ignored);
  }
};
TempFolders g_tempFolders;

}  // namespace

std::string MakeTempFolder() {
  char name[] = "/tmp/tessarok-scenario-XXXXXX";
  const char* dir = mkdtemp(name);
  // The shared /tmp is not recorded in the list, so the clean-up at exit does not remove it.
  if (!dir) return "/tmp";
  g_tempFolders.paths.push_back(dir);
  return dir;
}

std::string DemoFolder() { return TESSAROK_DEMO_DIR; }

static std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

ScenarioResult RunScenario(const std::string& script, const std::string& workdir, int timeoutSeconds) {
  ScenarioResult result;
  const std::string dir = MakeTempFolder();
  const std::string scriptPath = dir + "/script.txt";
  const std::string tracePath = dir + "/trace.txt";
  const std::string framePath = dir + "/frame.png";
  const std::string errPath = dir + "/stderr.txt";
  {
    std::ofstream out(scriptPath);
    out << "trace " << tracePath << "\n" << "capture " << framePath << "\n" << script << "\n";
  }
  const std::string cwd = workdir.empty() ? MakeTempFolder() : workdir;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());

  std::vector<std::string> env;
  // Inherited values are left out so that the child gets a single TESSAROK_HEADLESS, the one added
  // below. 18 is the length of that prefix with its equals sign.
  for (char** e = environ; *e; e++)
    if (strncmp(*e, "TESSAROK_HEADLESS=", 18) != 0 && strncmp(*e, "DISPLAY=", 8) != 0) env.push_back(*e);
  env.push_back("TESSAROK_HEADLESS=" + scriptPath);
  std::vector<char*> envp;
  // These pointers reach into the strings of env, so env must not change until posix_spawn has
  // returned.
  for (std::string& s : env) envp.push_back(&s[0]);
  envp.push_back(nullptr);

  char* argv[] = {(char*)TESSAROK_RUNNER, nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, TESSAROK_RUNNER, &actions, nullptr, argv, envp.data()) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    result.stderrText = "cannot start " TESSAROK_RUNNER;
    return result;
  }
  posix_spawn_file_actions_destroy(&actions);

  int status = 0;
  const time_t deadline = time(nullptr) + timeoutSeconds;
  for (;;) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    // Whole seconds are compared, so the limit is approximate: started at second 100 with 60
    // seconds allowed, the child is killed when the clock reads 161.
    if (time(nullptr) > deadline) {
      kill(pid, SIGKILL);
      // Collects the killed child, so that no zombie is left behind.
      waitpid(pid, &status, 0);
      result.timedOut = true;
      break;
    }
    usleep(2000);
  }
  // A child ended by a signal or by the timeout keeps the exitCode of -1.
  if (!result.timedOut && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);

  result.stderrText = ReadFile(errPath);
  std::istringstream lines(ReadFile(tracePath));
  for (std::string line; std::getline(lines, line);) result.trace.push_back(line);
  struct stat st;
  if (stat(framePath.c_str(), &st) == 0) result.framePath = framePath;
  return result;
}
