// The active window and the keyboard focus. We have top-level windows only, so the focus is
// either the active window or nobody. The host tells us when the user took the activation
// elsewhere (another window in front, the window hidden); the Direct3D device and DirectInput
// read the outcome through GetWindowStatus.
//
// The messages go out in the order the system sends them:
//   activation:   WM_ACTIVATEAPP(TRUE), WM_ACTIVATE(WA_ACTIVE), WM_SETFOCUS
//   deactivation: WM_ACTIVATE(WA_INACTIVE), WM_ACTIVATEAPP(FALSE), WM_KILLFOCUS
#include <windows.h>

#include "Win32Internal.h"
#include "common/Trace.h"

namespace win32 {
namespace {

HWND g_active = nullptr;
HWND g_focus = nullptr;

}  // namespace

HWND ActiveWindow() { return LookUp(g_active) ? g_active : nullptr; }
HWND FocusWindow() { return LookUp(g_focus) ? g_focus : nullptr; }

HWND SetFocusTo(HWND hwnd) {
  HWND previous = FocusWindow();
  if (previous == hwnd) return previous;
  g_focus = hwnd;
  if (previous) Send(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  if (hwnd && g_focus == hwnd) Send(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
  return previous;
}

void Activate(HWND hwnd) {
  Window* w = LookUp(hwnd);
  if (!w || w->destroying) return;
  HWND previous = ActiveWindow();
  if (previous == hwnd) {
    if (FocusWindow() != hwnd) SetFocusTo(hwnd);
    return;
  }
  // Another of our windows gives way; the application as a whole stays active.
  if (previous) {
    if (Window* p = LookUp(previous)) p->deactivations++;
    g_active = hwnd;
    Send(previous, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(hwnd));
  } else {
    g_active = hwnd;
    Send(hwnd, WM_ACTIVATEAPP, TRUE, 0);
  }
  if (g_active != hwnd || !(w = LookUp(hwnd))) return;
  Send(hwnd, WM_ACTIVATE, MAKELONG(WA_ACTIVE, w->minimized ? 1 : 0), reinterpret_cast<LPARAM>(previous));
  if (g_active == hwnd) SetFocusTo(hwnd);
}

void Deactivate(HWND hwnd) {
  if (!hwnd || ActiveWindow() != hwnd) return;
  Window* w = LookUp(hwnd);
  w->deactivations++;
  g_active = nullptr;
  Send(hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
  Send(hwnd, WM_ACTIVATEAPP, FALSE, 0);
  if (FocusWindow() == hwnd && g_active == nullptr) {
    g_focus = nullptr;
    Send(hwnd, WM_KILLFOCUS, 0, 0);
  }
}

void ResetActivation() {
  g_active = nullptr;
  g_focus = nullptr;
}

}  // namespace win32

using namespace win32;

HWND WINAPI SetFocus(HWND hwnd) {
  TRACE_CALL("SetFocus(%s)", HandleText(hwnd).c_str());
  if (hwnd && !LookUp(hwnd)) {
    SetError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  HWND previous = FocusWindow();
  // Focusing a top-level window that is not the active one activates it first.
  if (hwnd && ActiveWindow() != hwnd)
    Activate(hwnd);
  else
    SetFocusTo(hwnd);
  return previous;
}

HWND WINAPI GetFocus() {
  TRACE_CALL("GetFocus()");
  return FocusWindow();
}

BOOL WINAPI SetForegroundWindow(HWND hwnd) {
  TRACE_CALL("SetForegroundWindow(%s)", HandleText(hwnd).c_str());
  Window* w = LookUp(hwnd);
  if (!w) {
    SetError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (w->hostWindow) host::FocusWindow(w->hostWindow);
  Activate(hwnd);
  return TRUE;
}

HWND WINAPI GetForegroundWindow() {
  TRACE_CALL("GetForegroundWindow()");
  return ActiveWindow();
}

HWND WINAPI GetActiveWindow() {
  TRACE_CALL("GetActiveWindow()");
  return ActiveWindow();
}
