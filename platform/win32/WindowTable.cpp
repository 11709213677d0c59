// The window handle table. An HWND is not a pointer: it is (generation << 16) | (slot + 1), so
// a handle of a destroyed window, or any made-up value, finds no live record instead of
// touching freed memory. Slots are reused; their generation moves on each time.
#include <memory>
#include <vector>

#include "Win32Internal.h"

namespace win32 {
namespace {

std::vector<std::unique_ptr<Window>>& Table() {
  static std::vector<std::unique_ptr<Window>> table;
  return table;
}

// Creation order, for LiveWindows.
std::vector<HWND>& Order() {
  static std::vector<HWND> order;
  return order;
}

HWND MakeHandle(size_t slot, uint16_t generation) {
  uintptr_t value = (uintptr_t(generation) << 16) | uintptr_t(slot + 1);
  return reinterpret_cast<HWND>(value);
}

}  // namespace

Window* LookUp(HWND hwnd) {
  uintptr_t value = reinterpret_cast<uintptr_t>(hwnd);
  if (value == 0 || value > 0xFFFFFFFFu) return nullptr;
  size_t slot = value & 0xFFFF;
  uint16_t generation = uint16_t(value >> 16);
  auto& table = Table();
  if (slot == 0 || slot > table.size()) return nullptr;
  Window* w = table[slot - 1].get();
  if (!w->live || w->generation != generation) return nullptr;
  return w;
}

Window* NewWindow() {
  auto& table = Table();
  size_t slot = table.size();
  for (size_t i = 0; i < table.size(); ++i) {
    if (!table[i]->live) {
      slot = i;
      break;
    }
  }
  if (slot == table.size()) {
    if (table.size() >= kMaxWindows) return nullptr;
    table.push_back(std::make_unique<Window>());
  }
  Window* w = table[slot].get();
  // Generation 0 is never used, so no handle is ever a small integer like 1 or 2.
  uint16_t generation = uint16_t(w->generation + 1);
  if (generation == 0) generation = 1;
  *w = Window();
  w->generation = generation;
  w->self = MakeHandle(slot, generation);
  Order().push_back(w->self);
  return w;
}

void FreeWindow(HWND hwnd) {
  Window* w = LookUp(hwnd);
  if (!w) return;
  uint16_t generation = w->generation;
  *w = Window();
  w->generation = generation;
  auto& order = Order();
  for (size_t i = 0; i < order.size(); ++i) {
    if (order[i] == hwnd) {
      order.erase(order.begin() + long(i));
      break;
    }
  }
}

HWND WindowFromHost(host::WindowId id) {
  if (id == 0) return nullptr;
  for (HWND hwnd : Order()) {
    Window* w = LookUp(hwnd);
    if (w && w->hostWindow == id) return hwnd;
  }
  return nullptr;
}

std::vector<HWND> LiveWindows() { return Order(); }

void ResetWindows() {
  Table().clear();
  Order().clear();
}

}  // namespace win32
