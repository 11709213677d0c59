// Windows: every window of the program is shown on the one canvas. A window that appears while
// the page has the focus takes it, as on a desktop where nothing else competes.
#include <emscripten.h>

#include "WebHost.h"
#include "host/WindowTable.h"

namespace {

// clang-format off
EM_JS(void, ShowPointer, (int visible), {
  document.getElementById('canvas').style.cursor = visible ? 'auto' : 'none';
});
// clang-format on

}  // namespace

namespace host {

using webhost::Find;
using webhost::Started;

WindowId CreateWindow(const char*, int x, int y, int width, int height) {
  webhost::State& s = Started();
  if (!s.ok) return 0;
  webhost::Window w;
  w.id = s.nextId++;
  w.visible = false;
  w.x = x;
  w.y = y;
  w.width = width > 0 ? width : 0;
  w.height = height > 0 ? height : 0;
  s.windows.push_back(w);
  return w.id;
}

void DestroyWindow(WindowId window) {
  webhost::State& s = Started();
  if (hostwindows::Forget(s.windows, s.queue, window) && s.focused == window) s.focused = 0;
}

void SetWindowVisible(WindowId window, bool visible) {
  webhost::State& s = Started();
  webhost::Window* w = Find(window);
  if (!w || w->visible == visible) return;
  w->visible = visible;
  hostinput::FocusOnVisible(s.focused, s.queue, window, visible, s.pageFocused);
}

void SetWindowRect(WindowId window, int x, int y, int width, int height) {
  webhost::Window* w = Find(window);
  if (!w) return;
  w->x = x;
  w->y = y;
  w->width = width > 0 ? width : 0;
  w->height = height > 0 ? height : 0;
}

// The canvas always covers the page; a full-screen device is simply drawn into it.
void SetFullscreen(WindowId, bool) {}

void FocusWindow(WindowId window) {
  webhost::State& s = Started();
  webhost::Window* w = Find(window);
  if (!w || !w->visible || s.focused == window || !s.pageFocused) return;
  hostinput::MoveFocus(s.focused, s.queue, window);
}

void SetCursorVisible(bool visible) {
  if (Started().ok) ShowPointer(visible);
}

}  // namespace host
