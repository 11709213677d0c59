// The headless script, parsed. One command a line, `#` starts a comment:
//
//   screen W H [REFRESH]        display mode (default 1280 1024 0)
//   trace FILE                  every trace line goes to FILE, one per line
//   capture FILE.png            at exit, the last presented frame as PNG
//   capture-frames DIR          every presented frame as DIR/frame-0001.png, ...
//   answer ID                   queue a message-box answer (0 = "cannot be shown")
//   fault NAME [COUNT]          host::Fault(NAME) is true for the next COUNT calls (none: always)
//   at TICK EVENT...            deliver EVENT when PollEvent is called during tick TICK
//   after-present N EVENT...    deliver EVENT at the first PollEvent after the Nth Present
//   max-ticks N                 when tick N ends (its events delivered) print
//                               "headless: max-ticks reached" to stderr and _exit(3); default 100000
//
// EVENT: key VK DIK | keydown VK DIK | keyup VK DIK | close | focus-lost | focus-gained | hide |
// show | quit | mouse DX DY [DZ] | button I 0|1. Numbers are decimal or 0x hex.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "Headless.h"

namespace headless {

struct ScheduledEvent {
  enum class Trigger { AtTick, AfterPresent };
  Trigger trigger;
  uint64_t n;
  ScriptedEvent event;
};

struct Fault {
  std::string name;
  int64_t count;  // < 0: always
};

struct Script {
  bool hasScreen = false;
  host::DisplayMode screen = {1280, 1024, 0};
  std::string traceFile;
  std::string captureFile;
  std::string captureDir;
  std::vector<int> answers;
  std::vector<Fault> faults;
  std::vector<ScheduledEvent> events;
  uint64_t maxTicks = 0;  // 0: not set
};

// False with "line N: reason" on the first malformed line; *script is then unspecified.
bool ParseScript(const std::string& text, Script* script, std::string* error);

}  // namespace headless
