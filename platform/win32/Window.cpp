// Windows: creation, destruction, rectangles and the status other parts of the platform read.
#include <windows.h>

#include <algorithm>

#include "Win32Internal.h"
#include "WindowState.h"
#include "common/Trace.h"

namespace win32 {
namespace {

// Error codes only this file sets.
constexpr DWORD kErrorNotEnoughMemory = 8;
constexpr DWORD kErrorTopLevelWithChild = 1406;
constexpr DWORD kErrorCannotFindClass = 1407;

// A window no larger than this on either side: a wild size from the program must not reach the
// host as a huge allocation.
constexpr int kMaxSide = 16384;

int ClampSide(int v) { return std::clamp(v, 0, kMaxSide); }

// Sizes and positions travel in the low and high words of lParam, as signed 16-bit numbers.
LPARAM PackPoint(int a, int b) { return LPARAM(DWORD(MAKELONG(WORD(int16_t(a)), WORD(int16_t(b))))); }

}  // namespace

SIZE ClientSize(const Window& w) {
  if (w.minimized) return SIZE{0, 0};
  RECT f = FrameFor(w.style, w.exStyle);
  LONG cx = (w.rect.right - w.rect.left) - f.left - f.right;
  LONG cy = (w.rect.bottom - w.rect.top) - f.top - f.bottom;
  return SIZE{std::max<LONG>(cx, 0), std::max<LONG>(cy, 0)};
}

void SendSize(HWND hwnd, WPARAM kind) {
  Window* w = LookUp(hwnd);
  if (!w) return;
  SIZE c = ClientSize(*w);
  Send(hwnd, WM_SIZE, kind, PackPoint(c.cx, c.cy));
}

void SendMove(HWND hwnd) {
  Window* w = LookUp(hwnd);
  if (!w) return;
  RECT f = FrameFor(w->style, w->exStyle);
  Send(hwnd, WM_MOVE, 0, PackPoint(w->rect.left + f.left, w->rect.top + f.top));
}

BOOL Destroy(HWND hwnd) {
  Window* w = LookUp(hwnd);
  if (!w) {
    SetError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // A procedure that destroys its window again while handling WM_DESTROY changes nothing.
  if (w->destroying) return TRUE;
  w->destroying = true;
  if (ActiveWindow() == hwnd) Deactivate(hwnd);
  if (FocusWindow() == hwnd) SetFocusTo(nullptr);
  Send(hwnd, WM_DESTROY, 0, 0);
  Send(hwnd, WM_NCDESTROY, 0, 0);
  w = LookUp(hwnd);
  if (!w) return TRUE;
  if (w->hostWindow) host::DestroyWindow(w->hostWindow);
  if (WindowClass* c = ClassByAtom(w->classAtom)) c->windows--;
  DropPostedFor(hwnd);
  FreeWindow(hwnd);
  return TRUE;
}

bool GetWindowStatus(HWND hwnd, WindowStatus* status) {
  Window* w = LookUp(hwnd);
  if (!w || !status) return false;
  SIZE c = ClientSize(*w);
  status->hostWindow = w->hostWindow;
  status->visible = w->visible;
  status->minimized = w->minimized;
  status->active = ActiveWindow() == hwnd && w->visible && !w->minimized;
  status->deactivations = w->deactivations;
  status->clientWidth = c.cx;
  status->clientHeight = c.cy;
  return true;
}

}  // namespace win32

using namespace win32;

HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                            int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  TRACE_CALL("CreateWindowExA(0x%x, %s, %s, 0x%x, %d, %d, %d, %d)", exStyle, NameText(className).c_str(),
             NameText(windowName).c_str(), style, x, y, width, height);
  WindowClass* c = FindClass(className);
  if (!c) {
    SetError(kErrorCannotFindClass);
    return nullptr;
  }
  // Only top-level windows: the program has no child windows, and the host has nothing to put
  // one in. An owner must at least be a live window.
  if (style & WS_CHILD) {
    SetError(parent ? ERROR_INVALID_PARAMETER : kErrorTopLevelWithChild);
    return nullptr;
  }
  if (parent && !LookUp(parent)) {
    SetError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // CW_USEDEFAULT: the top-left corner, three quarters of the screen.
  if (x == CW_USEDEFAULT) x = y = 0;
  if (width == CW_USEDEFAULT) {
    host::DisplayMode mode = host::GetDisplayMode();
    width = mode.width > 0 ? mode.width * 3 / 4 : 640;
    height = mode.height > 0 ? mode.height * 3 / 4 : 480;
  }
  width = ClampSide(width);
  height = ClampSide(height);

  Window* w = NewWindow();
  if (!w) {
    SetError(kErrorNotEnoughMemory);
    return nullptr;
  }
  HWND hwnd = w->self;
  w->classAtom = c->atom;
  w->proc = c->proc;
  w->style = style & ~DWORD(WS_VISIBLE);
  w->exStyle = exStyle;
  w->rect = RECT{x, y, x + width, y + height};
  w->titleUtf8 = win32::AnsiToUtf8(windowName ? windowName : "");
  w->live = true;
  c->windows++;
  // Hidden first: WS_VISIBLE shows it below, after WM_CREATE, like any other window. Without a
  // display there is no native window, and the HWND still works as a message target.
  w->hostWindow = host::CreateWindow(w->titleUtf8.c_str(), x, y, width, height);

  CREATESTRUCTA cs = {};
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menu;
  cs.hwndParent = parent;
  cs.cx = width;
  cs.cy = height;
  cs.x = x;
  cs.y = y;
  cs.style = LONG(style);
  cs.lpszName = windowName;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;

  if (!Send(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    // Refused before it was really there: no WM_DESTROY, only the final WM_NCDESTROY.
    if (Window* dead = LookUp(hwnd)) {
      dead->destroying = true;
      Send(hwnd, WM_NCDESTROY, 0, 0);
    }
    if (Window* dead = LookUp(hwnd)) {
      if (dead->hostWindow) host::DestroyWindow(dead->hostWindow);
      if (WindowClass* wc = ClassByAtom(dead->classAtom)) wc->windows--;
      DropPostedFor(hwnd);
      FreeWindow(hwnd);
    }
    return nullptr;
  }
  if (!LookUp(hwnd)) return nullptr;
  if (Send(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    Destroy(hwnd);
    return nullptr;
  }
  if (!LookUp(hwnd)) return nullptr;
  if (style & WS_VISIBLE) Show(hwnd, SW_SHOWNORMAL);
  return LookUp(hwnd) ? hwnd : nullptr;
}

BOOL WINAPI DestroyWindow(HWND hwnd) {
  TRACE_CALL("DestroyWindow(%s)", HandleText(hwnd).c_str());
  return Destroy(hwnd);
}

BOOL WINAPI IsWindow(HWND hwnd) {
  TRACE_CALL("IsWindow(%s)", HandleText(hwnd).c_str());
  return LookUp(hwnd) ? TRUE : FALSE;
}

BOOL WINAPI IsWindowVisible(HWND hwnd) {
  TRACE_CALL("IsWindowVisible(%s)", HandleText(hwnd).c_str());
  Window* w = LookUp(hwnd);
  return w && w->visible ? TRUE : FALSE;
}

BOOL WINAPI IsIconic(HWND hwnd) {
  TRACE_CALL("IsIconic(%s)", HandleText(hwnd).c_str());
  Window* w = LookUp(hwnd);
  return w && w->minimized ? TRUE : FALSE;
}

BOOL WINAPI GetWindowRect(HWND hwnd, LPRECT rect) {
  TRACE_CALL("GetWindowRect(%s)", HandleText(hwnd).c_str());
  Window* w = LookUp(hwnd);
  if (!w) {
    SetError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (!rect) {
    SetError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *rect = w->rect;
  return TRUE;
}

BOOL WINAPI GetClientRect(HWND hwnd, LPRECT rect) {
  TRACE_CALL("GetClientRect(%s)", HandleText(hwnd).c_str());
  Window* w = LookUp(hwnd);
  if (!w) {
    SetError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (!rect) {
    SetError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  SIZE c = ClientSize(*w);
  *rect = RECT{0, 0, c.cx, c.cy};
  return TRUE;
}

BOOL WINAPI MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  TRACE_CALL("MoveWindow(%s, %d, %d, %d, %d, %d)", HandleText(hwnd).c_str(), x, y, width, height, repaint);
  Window* w = LookUp(hwnd);
  if (!w) {
    SetError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  width = ClampSide(width);
  height = ClampSide(height);
  RECT before = w->rect;
  SIZE clientBefore = ClientSize(*w);
  w->rect = RECT{x, y, x + width, y + height};
  if (repaint) w->needsPaint = true;
  if (w->hostWindow) host::SetWindowRect(w->hostWindow, x, y, width, height);
  SIZE clientAfter = ClientSize(*w);
  // Only what changed is reported, the move first.
  if (before.left != x || before.top != y) SendMove(hwnd);
  if (clientBefore.cx != clientAfter.cx || clientBefore.cy != clientAfter.cy)
    SendSize(hwnd, SIZE_RESTORED);
  return TRUE;
}

BOOL WINAPI UpdateWindow(HWND hwnd) {
  TRACE_CALL("UpdateWindow(%s)", HandleText(hwnd).c_str());
  Window* w = LookUp(hwnd);
  if (!w) {
    SetError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (w->visible && w->needsPaint) Send(hwnd, WM_PAINT, 0, 0);
  return TRUE;
}
