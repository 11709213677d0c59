// Cooperative levels and acquisition of the system mouse and keyboard.
//
// A FOREGROUND device belongs to a window: Acquire fails while the window is not active, and
// the acquisition ends as soon as the window loses the activation (we notice it at the next
// call). A BACKGROUND device reads input whatever window is in front. Passing no window is
// allowed only for NONEXCLUSIVE|BACKGROUND; anything else without a window is E_HANDLE and the
// device keeps the level it had -- so a program that asks for FOREGROUND with a NULL window
// ends up with a background device.
#include "DeviceState.h"

#include "host/Host.h"
#include "win32/WindowState.h"

namespace dinput8 {
namespace {

// How many acquired mice want raw relative motion from the host.
int g_relativeUsers = 0;

void EndAcquisition(DeviceState& s) {
  if (!s.acquired) return;
  s.acquired = false;
  if (s.kind == DeviceKind::Mouse && --g_relativeUsers == 0) host::SetRelativeMouse(false);
}

}  // namespace

void CheckAcquisition(DeviceState& s) {
  if (!s.acquired || !(s.level & DISCL_FOREGROUND)) return;
  win32::WindowStatus status;
  if (!win32::GetWindowStatus(s.window, &status) || !status.active ||
      status.deactivations != s.deactivationsAtAcquire)
    EndAcquisition(s);
}

HRESULT SetCooperativeLevel(DeviceState& s, HWND hwnd, DWORD flags) {
  constexpr DWORD kKnown = DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_BACKGROUND | DISCL_NOWINKEY;
  bool exclusive = flags & DISCL_EXCLUSIVE, nonExclusive = flags & DISCL_NONEXCLUSIVE;
  bool foreground = flags & DISCL_FOREGROUND, background = flags & DISCL_BACKGROUND;
  // Exactly one of each pair.
  if ((flags & ~kKnown) || exclusive == nonExclusive || foreground == background) return DIERR_INVALIDPARAM;
  win32::WindowStatus status;
  if (!hwnd) {
    // The desktop stands in for a missing window, and only a background non-exclusive user
    // may have it.
    if (!(nonExclusive && background)) return E_HANDLE;
  } else if (!win32::GetWindowStatus(hwnd, &status)) {
    return E_HANDLE;
  }
  // No program may hold the system mouse or keyboard exclusively while it is not in front.
  if (exclusive && background) return DIERR_UNSUPPORTED;
  CheckAcquisition(s);
  if (s.acquired) return DIERR_ACQUIRED;
  s.level = flags;
  s.window = hwnd;
  return DI_OK;
}

HRESULT SetDataFormat(DeviceState& s, const DIDATAFORMAT* format) {
  CheckAcquisition(s);
  if (s.acquired) return DIERR_ACQUIRED;
  return BuildFormat(s.kind, format, &s.format);
}

HRESULT Acquire(DeviceState& s) {
  CheckAcquisition(s);
  if (!s.format.set) return DIERR_INVALIDPARAM;
  if (s.acquired) return S_FALSE;
  if (s.level & DISCL_FOREGROUND) {
    win32::WindowStatus status;
    if (!win32::GetWindowStatus(s.window, &status) || !status.active) return DIERR_OTHERAPPHASPRIO;
    s.deactivationsAtAcquire = status.deactivations;
  }
  s.acquired = true;
  if (s.kind == DeviceKind::Mouse) {
    // Motion from before the acquisition is not ours to report.
    host::MouseSample stale;
    host::TakeMouseMotion(&stale);
    if (g_relativeUsers++ == 0) host::SetRelativeMouse(true);
  }
  return DI_OK;
}

HRESULT Unacquire(DeviceState& s) {
  CheckAcquisition(s);
  if (!s.acquired) return DI_NOEFFECT;
  EndAcquisition(s);
  return DI_OK;
}

HRESULT Poll(DeviceState& s) {
  CheckAcquisition(s);
  // The system mouse and keyboard deliver by themselves: polling them does nothing.
  return s.acquired ? DI_NOEFFECT : DIERR_NOTACQUIRED;
}

}  // namespace dinput8
