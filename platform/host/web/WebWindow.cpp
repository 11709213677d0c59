// Windows: every window of the program is shown on the one canvas. A window that appears while
// the page has the focus takes it, as on a desktop where nothing else competes.
#include <emscripten.h>

#include "WebHost.h"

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
  for (size_t i = 0; i < s.windows.size(); ++i) {
    if (s.windows[i].id != window) continue;
    s.windows.erase(s.windows.begin() + long(i));
    if (s.focused == window) s.focused = 0;
    std::deque<Event> kept;
    for (const Event& e : s.queue)
      if (e.window != window) kept.push_back(e);
    s.queue.swap(kept);
    return;
  }
}

void SetWindowVisible(WindowId window, bool visible) {
  webhost::State& s = Started();
  webhost::Window* w = Find(window);
  if (!w || w->visible == visible) return;
  w->visible = visible;
  if (visible && s.focused == 0 && s.pageFocused) {
    s.focused = window;
    webhost::Push(EventType::FocusGained, window);
  } else if (!visible && s.focused == window) {
    s.focused = 0;
    webhost::Push(EventType::FocusLost, window);
  }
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
  if (s.focused) webhost::Push(EventType::FocusLost, s.focused);
  s.focused = window;
  webhost::Push(EventType::FocusGained, window);
}

void SetCursorVisible(bool visible) {
  if (Started().ok) ShowPointer(visible);
}

}  // namespace host
