// Native windows: created hidden, shown, moved, made full screen, focused; the pointer.
#include "SdlHost.h"
#include "common/DeviceChoice.h"
#include "host/WindowTable.h"

namespace host {

using sdlhost::Find;
using sdlhost::Started;

WindowId CreateWindow(const char* titleUtf8, int x, int y, int width, int height) {
  sdlhost::State& s = Started();
  if (!s.ok) return 0;
  // SDL refuses empty windows; a 0-sized Win32 window still has to exist.
  int w = width > 0 ? width : 1;
  int h = height > 0 ? height : 1;
  // A GL context can only be made for a window created for one; a software frame is shown in
  // such a window just the same.
  const Uint32 gl = devicechoice::TryGl() ? SDL_WINDOW_OPENGL : 0;
  SDL_Window* window = SDL_CreateWindow(titleUtf8 ? titleUtf8 : "", x, y, w, h, SDL_WINDOW_HIDDEN | gl);
  if (!window) return 0;
  sdlhost::Window entry;
  entry.id = WindowId(SDL_GetWindowID(window));
  entry.sdl = window;
  entry.visible = false;
  entry.focused = false;
  entry.fullscreen = false;
  entry.x = x;
  entry.y = y;
  entry.width = w;
  entry.height = h;
  s.windows.push_back(entry);
  return entry.id;
}

void DestroyWindow(WindowId window) {
  sdlhost::State& s = Started();
  sdlhost::Window* w = Find(window);
  if (!w) return;
  // A GL context outliving its window is only deleted, never made current again.
  if (s.glWindow == w->sdl) s.glWindow = nullptr;
  SDL_DestroyWindow(w->sdl);
  hostwindows::Forget(s.windows, s.queue, window);
}

void SetWindowVisible(WindowId window, bool visible) {
  sdlhost::Window* w = Find(window);
  if (!w || w->visible == visible) return;
  w->visible = visible;
  if (visible) {
    SDL_ShowWindow(w->sdl);
  } else {
    SDL_HideWindow(w->sdl);
  }
}

void SetWindowRect(WindowId window, int x, int y, int width, int height) {
  sdlhost::Window* w = Find(window);
  if (!w) return;
  w->x = x;
  w->y = y;
  w->width = width > 0 ? width : 1;
  w->height = height > 0 ? height : 1;
  if (w->fullscreen) return;  // applied when full screen ends
  SDL_SetWindowPosition(w->sdl, w->x, w->y);
  SDL_SetWindowSize(w->sdl, w->width, w->height);
}

// Without a window manager only the desktop size works for full screen; a device of another size
// is scaled into it by Present.
void SetFullscreen(WindowId window, bool fullscreen) {
  sdlhost::Window* w = Find(window);
  if (!w || w->fullscreen == fullscreen) return;
  w->fullscreen = fullscreen;
  if (fullscreen) {
    SDL_SetWindowFullscreen(w->sdl, SDL_WINDOW_FULLSCREEN_DESKTOP);
  } else {
    SDL_SetWindowFullscreen(w->sdl, 0);
    SDL_SetWindowPosition(w->sdl, w->x, w->y);
    SDL_SetWindowSize(w->sdl, w->width, w->height);
  }
}

void FocusWindow(WindowId window) {
  sdlhost::Window* w = Find(window);
  if (!w || !w->visible) return;
  SDL_RaiseWindow(w->sdl);
  SDL_SetWindowInputFocus(w->sdl);
}

void SetCursorVisible(bool visible) {
  sdlhost::State& s = Started();
  s.cursorVisible = visible;
  if (s.ok) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void SetRelativeMouse(bool relative) {
  sdlhost::State& s = Started();
  s.relativeWanted = relative;
  sdlhost::ApplyRelativeMouse();
}

}  // namespace host

namespace sdlhost {

// SDL only grabs for a window that has the focus; asked again whenever one gains it.
void ApplyRelativeMouse() {
  State& s = S();
  if (!s.ok) return;
  SDL_SetRelativeMouseMode(s.relativeWanted ? SDL_TRUE : SDL_FALSE);
}

}  // namespace sdlhost
