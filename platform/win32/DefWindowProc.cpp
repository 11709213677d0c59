// DefWindowProcA: what a window does with the messages its procedure passes on. The parts that
// matter here are the close chain -- Alt+F4 posts WM_SYSCOMMAND(SC_CLOSE), SC_CLOSE sends
// WM_CLOSE, WM_CLOSE destroys the window -- and painting. It never posts WM_QUIT: ending the
// message loop is the program's business.
#include <windows.h>

#include "Win32Internal.h"
#include "common/Trace.h"

using namespace win32;

LRESULT WINAPI DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  TRACE_CALL("DefWindowProcA(%s, 0x%x, 0x%llx)", HandleText(hwnd).c_str(), message, (unsigned long long)wParam);
  Window* w = LookUp(hwnd);
  if (!w) return 0;
  switch (message) {
    case WM_NCCREATE:
      return TRUE;
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_CLOSE: Send(hwnd, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: Show(hwnd, SW_MINIMIZE); break;
        case SC_RESTORE: Show(hwnd, SW_RESTORE); break;
        default: break;  // no menus, no size/move loop
      }
      return 0;
    case WM_CLOSE:
      Destroy(hwnd);
      return 0;
    case WM_SYSKEYDOWN: {
      bool alt = (DWORD(lParam) >> 29) & 1;
      WindowClass* c = ClassByAtom(w->classAtom);
      if (wParam == VK_F4 && alt && !(c && (c->style & CS_NOCLOSE))) Post(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    }
    case WM_PAINT:
      // As BeginPaint does: the background is erased first, then the window counts as painted.
      w->needsPaint = false;
      Send(hwnd, WM_ERASEBKGND, 0, 0);
      return 0;
    case WM_ERASEBKGND: {
      WindowClass* c = ClassByAtom(w->classAtom);
      uint32_t rgb = 0;
      if (!c || !StockBrushColour(c->background, &rgb)) return 0;
      host::FillWindow(w->hostWindow, rgb);
      return 1;
    }
    case WM_NCACTIVATE:
      return TRUE;
    default:
      return 0;
  }
}
