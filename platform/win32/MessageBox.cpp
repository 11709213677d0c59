// MessageBoxA: the texts go to the host's modal box in UTF-8; the host's answer comes back.
// While the box is up the host blocks, so there is no modal loop of ours to run.
#include <windows.h>

#include "Win32Internal.h"
#include "common/Trace.h"

using namespace win32;

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  std::string textUtf8 = win32::AnsiToUtf8(text ? text : "");
  std::string captionUtf8 = caption ? win32::AnsiToUtf8(caption) : std::string("Error");
  TRACE_CALL("MessageBoxA(%s, \"%s\", \"%s\", 0x%x)", HandleText(owner).c_str(), textUtf8.c_str(),
             captionUtf8.c_str(), type);
  host::WindowId ownerWindow = 0;
  if (owner) {
    Window* w = LookUp(owner);
    if (!w) {
      SetError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    ownerWindow = w->hostWindow;
  }
  // A box's modal loop that finds WM_QUIT waiting ends at once and leaves the quit in place:
  // a box shown during shutdown flashes and is gone. We do not show it at all.
  if (QuitPending()) return 0;
  return host::MessageBox(ownerWindow, textUtf8.c_str(), captionUtf8.c_str(), type);
}
