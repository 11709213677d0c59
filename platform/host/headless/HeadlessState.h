// The whole of the headless host's state, one plain struct; Headless.cpp owns the one instance.
#pragma once

#include <stdio.h>

#include <deque>
#include <string>
#include <vector>

#include "Headless.h"
#include "Script.h"
#include "host/Input.h"

namespace headless {

struct Window {
  host::WindowId id;
  std::string title;
  int x, y, width, height;  // the rectangle the program set
  bool visible;
  bool fullscreen;
  uint32_t fill = 0;  // the colour FillWindow last painted, 0x00RRGGBB
};

struct State {
  bool started = false;
  host::DisplayMode screen = {1280, 1024, 0};

  std::vector<Window> windows;
  host::WindowId nextWindow = 1;
  host::WindowId focused = 0;
  bool cursorVisible = true;
  bool relativeMouse = false;

  // Scheduled events not yet due, in the order they were added, and events due but not yet
  // handed out by PollEvent.
  std::vector<ScheduledEvent> scheduled;
  hostinput::Queue pending;
  uint64_t ticksEnded = 0;
  uint64_t maxTicks = 100000;
  double clock = 0.0;

  host::MouseSample mouse = {};
  uint8_t keys[256] = {};

  std::deque<int> answers;
  std::vector<MessageBoxRecord> boxes;
  std::vector<Fault> faults;

  uint64_t presents = 0;
  bool keepAllFrames = false;
  std::vector<CapturedFrame> frames;

  FILE* traceFile = nullptr;
  std::string captureFile;
  std::string captureDir;
};

}  // namespace headless
