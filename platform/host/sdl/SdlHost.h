// The SDL host's state, one plain struct shared by its files. Only this folder includes SDL.
#pragma once

#include <SDL2/SDL.h>

#include <vector>

#include "host/Host.h"
#include "host/Input.h"
#include "host/Start.h"

namespace sdlhost {

struct Window {
  host::WindowId id;  // SDL's window id
  SDL_Window* sdl;
  // What the program has been told: its own requests and the events delivered so far. SDL
  // echoes every request back as an event; only changes the program does not know of are passed on.
  bool visible;
  bool focused;
  bool fullscreen;
  int x, y, width, height;  // the windowed rectangle, restored when full screen ends
};

struct State : hoststart::Outcome {
  std::vector<Window> windows;
  hostinput::Queue queue;  // converted, not yet handed out

  host::MouseSample mouse = {};
  uint8_t keys[256] = {};
  bool relativeWanted = false;
  bool cursorVisible = true;

  double vblankOrigin = -1.0;

  // The GL device's window (SdlGl.cpp), whether its swaps wait for the retrace, and whether
  // the driver refused to make them.
  SDL_Window* glWindow = nullptr;
  bool swapPaced = false;
  bool vsyncRefused = false;
};

State& S();
// Starts SDL on first use; the state either way.
State& Started();
Window* Find(host::WindowId id);
// Moves everything SDL has into the queue and the input state, without waiting.
void Pump();
// Cleared on focus loss, as the system keyboard no longer reports to us.
void ReleaseAllKeys();
void ApplyRelativeMouse();
// A presented frame, for TESSAROK_HOST_STATS and TESSAROK_HOST_FRAMES.
void CountFrame();
// True once for each SIGINT/SIGTERM received.
bool TakeQuitSignal();

}  // namespace sdlhost
