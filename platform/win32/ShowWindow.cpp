// ShowWindow: visibility, minimising and restoring, and the activation a show brings.
// The host has no minimised state of its own, so a minimised window is a hidden host window.
// SW_MAXIMIZE shows the window as it is: nothing in the program asks for a maximised one.
#include <windows.h>

#include "Win32Internal.h"
#include "common/Trace.h"

namespace win32 {
namespace {

constexpr int kForceMinimize = 11;

void Minimize(HWND hwnd) {
  Window* w = LookUp(hwnd);
  if (!w || w->minimized) return;
  w->minimized = true;
  if (w->hostWindow) host::SetWindowVisible(w->hostWindow, false);
  if (ActiveWindow() == hwnd) Deactivate(hwnd);
  SendSize(hwnd, SIZE_MINIMIZED);
  if ((w = LookUp(hwnd)) && !w->sizeSent) {
    w->sizeSent = true;
    SendMove(hwnd);
  }
}

void Restore(HWND hwnd) {
  Window* w = LookUp(hwnd);
  if (!w || !w->minimized) return;
  w->minimized = false;
  w->needsPaint = true;
  if (w->hostWindow && w->visible) host::SetWindowVisible(w->hostWindow, true);
  SendSize(hwnd, SIZE_RESTORED);
}

// Hidden -> visible, WM_SHOWWINDOW first.
void MakeVisible(HWND hwnd) {
  Window* w = LookUp(hwnd);
  if (!w || w->visible) return;
  Send(hwnd, WM_SHOWWINDOW, TRUE, 0);
  if (!(w = LookUp(hwnd))) return;
  w->visible = true;
  w->style |= WS_VISIBLE;
  w->needsPaint = true;
  if (w->hostWindow && !w->minimized) host::SetWindowVisible(w->hostWindow, true);
}

// A window created hidden learns its size and place when it is first shown, after the
// activation that the show brings.
void SendFirstSize(HWND hwnd) {
  Window* w = LookUp(hwnd);
  if (!w || w->sizeSent) return;
  w->sizeSent = true;
  SendSize(hwnd, w->minimized ? SIZE_MINIMIZED : SIZE_RESTORED);
  SendMove(hwnd);
}

void MakeHidden(HWND hwnd) {
  Window* w = LookUp(hwnd);
  if (!w || !w->visible) return;
  Send(hwnd, WM_SHOWWINDOW, FALSE, 0);
  if (!(w = LookUp(hwnd))) return;
  w->visible = false;
  w->style &= ~DWORD(WS_VISIBLE);
  if (w->hostWindow) host::SetWindowVisible(w->hostWindow, false);
  if (ActiveWindow() == hwnd) Deactivate(hwnd);
}

}  // namespace

BOOL Show(HWND hwnd, int command) {
  Window* w = LookUp(hwnd);
  if (!w) {
    SetError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  BOOL wasVisible = w->visible ? TRUE : FALSE;
  switch (command) {
    case SW_HIDE:
      MakeHidden(hwnd);
      break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
    case kForceMinimize:
      MakeVisible(hwnd);
      Minimize(hwnd);
      break;
    case SW_SHOWNORMAL:
    case SW_SHOWMAXIMIZED:
    case SW_SHOWNOACTIVATE:
    case SW_SHOW:
    case SW_SHOWNA:
    case SW_RESTORE:
    case SW_SHOWDEFAULT: {
      MakeVisible(hwnd);
      // A plain SW_SHOW leaves a minimised window minimised; the others restore it.
      if (command != SW_SHOW && command != SW_SHOWNA) Restore(hwnd);
      Window* now = LookUp(hwnd);
      if (now && !now->minimized && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE) Activate(hwnd);
      SendFirstSize(hwnd);
      break;
    }
    default:
      SetError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
  return wasVisible;
}

}  // namespace win32

using namespace win32;

BOOL WINAPI ShowWindow(HWND hwnd, int command) {
  TRACE_CALL("ShowWindow(%s, %d)", HandleText(hwnd).c_str(), command);
  return Show(hwnd, command);
}
