// Starting SDL, the display, the clock and the signals that ask the program to end.
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "SdlHost.h"
#include "host/WindowTable.h"

namespace sdlhost {
namespace {

volatile sig_atomic_t g_quitSignal = 0;

void OnQuitSignal(int) { g_quitSignal = 1; }

// Our own handlers instead of SDL's: SDL turns a signal into SDL_QUIT, which it also sends when
// the last window closes; we need to tell "asked to end" from "window closed".
void InstallSignals() {
  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sa.sa_handler = OnQuitSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
}

bool StartSdl(State& s) {
  // Plain X shared memory for the software frame: about five times the frame rate of the
  // default OpenGL path on a software GL.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Focus loss is reported to the program, which decides (a full-screen device is lost);
  // SDL iconifying the window on its own would add events the program did not cause.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");

  const char* requested = getenv("SDL_VIDEODRIVER");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    s.error = std::string("cannot start the display: ") + SDL_GetError();
    return false;
  }
  // Without a display SDL quietly picks a driver that shows nothing; a program that opens a
  // window nobody can see would run forever, so that is a failed start unless asked for.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || ((!strcmp(driver, "offscreen") || !strcmp(driver, "dummy")) &&
                  !(requested && !strcmp(requested, driver)))) {
    s.error = "no display: DISPLAY is not set or cannot be opened";
    SDL_Quit();
    return false;
  }
  SDL_DisplayMode dm;
  if (SDL_GetDesktopDisplayMode(0, &dm) != 0) {
    s.error = std::string("cannot read the display mode: ") + SDL_GetError();
    SDL_Quit();
    return false;
  }
  s.mode = {dm.w, dm.h, dm.refresh_rate > 0 ? dm.refresh_rate : 0};
  SDL_EventState(SDL_TEXTINPUT, SDL_DISABLE);
  SDL_EventState(SDL_TEXTEDITING, SDL_DISABLE);
  InstallSignals();
  return true;
}

}  // namespace

State& S() {
  static State* state = new State;  // never destroyed: static destructors may still call in
  return *state;
}

State& Started() { return hoststart::Once(S(), StartSdl); }

Window* Find(host::WindowId id) { return hostwindows::Find(S().windows, id); }

bool TakeQuitSignal() {
  if (!g_quitSignal) return false;
  g_quitSignal = 0;
  return true;
}

}  // namespace sdlhost

const hoststart::Outcome& hoststart::Started() { return sdlhost::Started(); }

namespace host {

bool Fault(const char*) { return false; }

double Now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

}  // namespace host
