// Host events become messages and window state here, at the start of every PeekMessageA.
//   KeyDown/KeyUp   posted WM_KEYDOWN/WM_KEYUP to the focus window (WM_SYS* with Alt held, for
//                   F10, or when no window has the focus but one of ours is active)
//   CloseRequested  WM_SYSCOMMAND(SC_CLOSE) sent, as a click on the close box does
//   Quit            WM_CLOSE sent to every top-level window
//   FocusLost       the window loses the activation
//   FocusGained     it gets it back
//   Hidden / Shown  minimised (and so inactive) / restored and active again
#include <windows.h>

#include <string.h>

#include "Win32Internal.h"
#include "host/Host.h"

namespace win32 {
namespace {

// The host may keep events coming; the rest waits for the next pass rather than holding up
// the program.
constexpr int kMaxEventsPerPump = 4096;
// F10 alone opens the menu bar, so it is a system key like the Alt combinations.
constexpr uint32_t kVkF10 = 0x79;

struct Keys {
  bool down[256];
};

Keys& KeyState() {
  static Keys keys = {};
  return keys;
}

// Messages name the generic modifier keys, not the left or right one.
uint32_t GenericKey(uint32_t vk) {
  switch (vk) {
    case VK_LSHIFT:
    case VK_RSHIFT: return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL: return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU: return VK_MENU;
    default: return vk & 0xFF;
  }
}

// The keystroke flags of lParam: repeat count 1, scan code, extended key, Alt held (context),
// previous key state, transition.
LPARAM KeyFlags(uint32_t scanCode, bool alt, bool wasDown, bool up) {
  DWORD flags = 1;
  flags |= (scanCode & 0x7F) << 16;
  if (scanCode & 0x80) flags |= 1u << 24;
  if (alt) flags |= 1u << 29;
  if (wasDown) flags |= 1u << 30;
  if (up) flags |= 1u << 31;
  return LPARAM(flags);
}

void OnKey(const host::Event& e, bool down) {
  Keys& keys = KeyState();
  uint32_t vk = GenericKey(e.virtualKey);
  bool wasDown = keys.down[vk] || (down && e.repeat);
  keys.down[vk] = down;
  // Alt as it is while this key goes down or up; Alt's own press counts, AltGr (Ctrl+Alt) does not.
  bool alt = (vk == VK_MENU) ? (down || wasDown) : keys.down[VK_MENU];
  bool system = (alt && !keys.down[VK_CONTROL]) || vk == kVkF10;

  HWND target = FocusWindow();
  if (!target) {
    target = ActiveWindow();
    if (!target) return;
    system = true;
  }
  UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  Post(target, message, vk, KeyFlags(e.scanCode, alt, down ? wasDown : true, !down));
}

void OnFocusLost(HWND hwnd) {
  if (hwnd && ActiveWindow() == hwnd) Deactivate(hwnd);
}

void OnFocusGained(HWND hwnd) {
  Window* w = LookUp(hwnd);
  // Already active: the host only confirms our own show or SetForegroundWindow.
  if (w && w->visible && !w->minimized && ActiveWindow() != hwnd) Activate(hwnd);
}

void OnHidden(HWND hwnd) {
  Window* w = LookUp(hwnd);
  // Our own SW_HIDE or minimise comes back from the host as well; it has been handled.
  if (!w || !w->visible || w->minimized) return;
  w->minimized = true;
  if (ActiveWindow() == hwnd) Deactivate(hwnd);
  SendSize(hwnd, SIZE_MINIMIZED);
}

void OnShown(HWND hwnd) {
  Window* w = LookUp(hwnd);
  if (!w || !w->visible) return;
  if (w->minimized) {
    w->minimized = false;
    w->needsPaint = true;
    SendSize(hwnd, SIZE_RESTORED);
  }
  OnFocusGained(hwnd);
}

void OnQuit() {
  for (HWND hwnd : LiveWindows())
    if (LookUp(hwnd)) Send(hwnd, WM_CLOSE, 0, 0);
}

}  // namespace

bool KeyIsDown(uint32_t vk) { return KeyState().down[vk & 0xFF]; }

void ResetKeys() { KeyState() = Keys(); }

void PumpHostEvents() {
  host::Event e;
  for (int i = 0; i < kMaxEventsPerPump; ++i) {
    memset(&e, 0, sizeof e);
    if (!host::PollEvent(&e)) return;
    HWND hwnd = WindowFromHost(e.window);
    switch (e.type) {
      case host::EventType::KeyDown: OnKey(e, true); break;
      case host::EventType::KeyUp: OnKey(e, false); break;
      case host::EventType::CloseRequested:
        if (hwnd) Send(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
      case host::EventType::FocusGained: OnFocusGained(hwnd); break;
      case host::EventType::FocusLost: OnFocusLost(hwnd); break;
      case host::EventType::Hidden: OnHidden(hwnd); break;
      case host::EventType::Shown: OnShown(hwnd); break;
      case host::EventType::Quit: OnQuit(); break;
    }
  }
}

}  // namespace win32
