// The thread's message queue: posted messages in FIFO order, then WM_QUIT, then WM_PAINT for a
// visible window that still needs painting. WM_QUIT is a flag, not a queue entry: it comes out
// only when no posted message matching the filter waits, whatever the message range, and only
// to a caller that did not restrict the query to one window.
#include <windows.h>

#include <chrono>
#include <deque>
#include <thread>

#include "Win32Internal.h"
#include "common/Trace.h"

namespace win32 {
namespace {

constexpr DWORD kErrorNotEnoughQuota = 1816;
// The query for thread messages only (those posted with a null window).
const HWND kThreadOnly = reinterpret_cast<HWND>(intptr_t(-1));

struct Queue {
  std::deque<MSG> posted;
  bool quit = false;
  int quitCode = 0;
};

Queue& TheQueue() {
  static Queue queue;
  return queue;
}

bool InRange(UINT message, UINT first, UINT last) {
  if (first == 0 && last == 0) return true;
  // A reversed range asks for everything outside it.
  if (first > last) return message >= first || message <= last;
  return message >= first && message <= last;
}

bool ForWindow(HWND target, HWND filter) {
  if (!filter) return true;
  if (filter == kThreadOnly) return target == nullptr;
  return target == filter;
}

MSG Make(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG m = {};
  m.hwnd = hwnd;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = TickCount();
  return m;
}

bool Retrieve(MSG* out, HWND filter, UINT first, UINT last, bool remove) {
  Queue& q = TheQueue();
  for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
    if (!ForWindow(it->hwnd, filter) || !InRange(it->message, first, last)) continue;
    *out = *it;
    if (remove) q.posted.erase(it);
    return true;
  }
  if (q.quit && (!filter || filter == kThreadOnly)) {
    *out = Make(nullptr, WM_QUIT, WPARAM(intptr_t(q.quitCode)), 0);
    if (remove) q.quit = false;
    return true;
  }
  // WM_PAINT stays until the window is painted (DefWindowProcA does that), as on the system.
  if (filter != kThreadOnly && InRange(WM_PAINT, first, last)) {
    for (HWND hwnd : LiveWindows()) {
      Window* w = LookUp(hwnd);
      if (w && w->visible && !w->minimized && w->needsPaint && ForWindow(hwnd, filter)) {
        *out = Make(hwnd, WM_PAINT, 0, 0);
        return true;
      }
    }
  }
  return false;
}

// Null, the thread-only marker or a live window; anything else is an error.
bool ValidFilter(HWND filter) { return !filter || filter == kThreadOnly || LookUp(filter); }

}  // namespace

bool Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Queue& q = TheQueue();
  if (q.posted.size() >= kMaxPosted) {
    SetError(kErrorNotEnoughQuota);
    return false;
  }
  q.posted.push_back(Make(hwnd, message, wParam, lParam));
  return true;
}

void DropPostedFor(HWND hwnd) {
  auto& posted = TheQueue().posted;
  for (auto it = posted.begin(); it != posted.end();) {
    if (it->hwnd == hwnd)
      it = posted.erase(it);
    else
      ++it;
  }
}

bool QuitPending() { return TheQueue().quit; }

void ResetQueue() { TheQueue() = Queue(); }

}  // namespace win32

using namespace win32;

BOOL WINAPI PeekMessageA(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT flags) {
  TRACE_CALL("PeekMessageA(%s, 0x%x, 0x%x, 0x%x)", HandleText(hwnd).c_str(), first, last, flags);
  if (!msg) {
    SetError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!ValidFilter(hwnd)) {
    SetError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  PumpHostEvents();
  // A procedure run by the pump may have destroyed the window asked about.
  if (!ValidFilter(hwnd)) return FALSE;
  return Retrieve(msg, hwnd, first, last, (flags & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL WINAPI GetMessageA(LPMSG msg, HWND hwnd, UINT first, UINT last) {
  TRACE_CALL("GetMessageA(%s, 0x%x, 0x%x)", HandleText(hwnd).c_str(), first, last);
  if (!msg) {
    SetError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  for (;;) {
    if (!ValidFilter(hwnd)) {
      SetError(ERROR_INVALID_WINDOW_HANDLE);
      return -1;
    }
    PumpHostEvents();
    if (ValidFilter(hwnd) && Retrieve(msg, hwnd, first, last, true)) return msg->message == WM_QUIT ? FALSE : TRUE;
    // Nothing yet: the host has no way to wake us, so look again shortly.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

BOOL WINAPI PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  TRACE_CALL("PostMessageA(%s, 0x%x, 0x%llx, 0x%llx)", HandleText(hwnd).c_str(), message,
             (unsigned long long)wParam, (unsigned long long)lParam);
  // A null window posts a thread message.
  if (hwnd && !LookUp(hwnd)) {
    SetError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return Post(hwnd, message, wParam, lParam) ? TRUE : FALSE;
}

void WINAPI PostQuitMessage(int exitCode) {
  TRACE_CALL("PostQuitMessage(%d)", exitCode);
  Queue& q = TheQueue();
  q.quit = true;
  q.quitCode = exitCode;
}
