// The table of a host's windows, whatever each host keeps of one (a Window struct with an id).
#pragma once

#include <vector>

#include "Input.h"

namespace hostwindows {

template <class Window>
Window* Find(std::vector<Window>& windows, host::WindowId id) {
  for (Window& w : windows)
    if (w.id == id) return &w;
  return nullptr;
}

// Forgets the window and the events not yet handed out that name it; false when there is none.
template <class Window>
bool Forget(std::vector<Window>& windows, hostinput::Queue& queue, host::WindowId id) {
  for (size_t i = 0; i < windows.size(); ++i) {
    if (windows[i].id != id) continue;
    windows.erase(windows.begin() + long(i));
    hostinput::DropWindow(queue, id);
    return true;
  }
  return false;
}

}  // namespace hostwindows
