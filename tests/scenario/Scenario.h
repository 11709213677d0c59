// Runs the real program, WinMain and all, in a fresh process on the headless host, driven by a
// headless script, and hands back what it did: the exit code, the trace of platform calls and
// the last presented frame.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

struct ScenarioResult {
  int exitCode = -1;        // the process's exit code; -1 when it did not exit normally
  bool timedOut = false;
  std::string stderrText;
  std::vector<std::string> trace;  // one platform call per line
  std::string framePath;           // the last presented frame as PNG, if any was presented

  // Index of the first trace line starting with prefix at or after `from`; -1 when none.
  int Find(const std::string& prefix, int from = 0) const;
  int Count(const std::string& prefix) const;
  // All lines starting with prefix.
  std::vector<std::string> Lines(const std::string& prefix) const;
};

// script: headless script lines (see platform/host/headless); a trace and a capture line are
// added. workdir: the program's working directory (a fresh empty folder when empty).
ScenarioResult RunScenario(const std::string& script, const std::string& workdir = "",
                           int timeoutSeconds = 60);

// The folder with the generated demo scene.
std::string DemoFolder();
// A new empty temporary folder.
std::string MakeTempFolder();
