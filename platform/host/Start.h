// The start of a host that can fail to start (no display, no page), shared by host/sdl and
// host/web: Host.h's Start, StartError and GetDisplayMode (Start.cpp) over what the start left.
// The program reads the screen size from static initialisers, before main, so the start runs
// inside the first call that needs it, whoever makes it, and never again. The headless host
// always starts and keeps its own.
#pragma once

#include <string>

#include "host/Host.h"

namespace hoststart {

// What the start left; a host's state begins with it.
struct Outcome {
  bool tried = false;
  bool ok = false;
  std::string error;  // why it failed
  host::DisplayMode mode = {0, 0, 0};
};

// Runs start on the first call only; the state either way.
template <class State>
State& Once(State& state, bool (*start)(State&)) {
  if (!state.tried) {
    state.tried = true;
    state.ok = start(state);
  }
  return state;
}

// The host's state, started: each host that links Start.cpp defines it.
const Outcome& Started();

}  // namespace hoststart
