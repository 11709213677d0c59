// The browser host's state, one plain struct shared by its files, and the page's side of it.
// Everything runs on the page's main thread: the program's loop, and the page's event
// handlers, which run while the loop has yielded to the browser.
//
// The page (index.html) gives a canvas with the id "canvas" and window.tessarok; the host
// keeps tessarok.frames and tessarok.exitCode up to date.
#pragma once

#include <vector>

#include "host/Host.h"
#include "host/Input.h"
#include "host/Start.h"

namespace webhost {

struct Window {
  host::WindowId id;
  bool visible;
  int x, y, width, height;
};

struct State : hoststart::Outcome {
  std::vector<Window> windows;
  host::WindowId nextId = 1;
  host::WindowId focused = 0;  // the window that has the page's focus
  bool pageFocused = true;     // the page has the keyboard (it is taken to have it at the start)
  bool pageHidden = false;     // a hidden tab or a minimised browser
  hostinput::Queue queue;

  host::MouseSample mouse = {};
  uint8_t keys[256] = {};
  bool relativeWanted = false;

  bool inMessageBox = false;  // the page's dialog has the keys

  double lastYield = 0.0;
};

State& S();
// Starts the host on first use; the state either way.
State& Started();
Window* Find(host::WindowId id);
void Push(host::EventType type, host::WindowId window);
// Cleared on focus loss: the page no longer hears the keys.
void ReleaseAllKeys();
// Registers the page's event handlers (WebEvents.cpp).
void InstallEventHandlers();
// Lets the browser run its event loop: handlers, timers, painting. Costs about a tenth of a
// millisecond (a message to ourselves), more in a hidden tab, which the browser throttles.
void YieldToBrowser();

}  // namespace webhost
