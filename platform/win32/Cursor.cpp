// ShowCursor: a display counter, 0 at the start because a mouse is present; the cursor shows
// while it is 0 or more. Not idempotent: two hides need two shows.
#include <windows.h>

#include "Win32Internal.h"
#include "common/Trace.h"

namespace win32 {
namespace {
int g_cursorCount = 0;
}  // namespace

void ResetCursor() { g_cursorCount = 0; }

}  // namespace win32

int WINAPI ShowCursor(BOOL show) {
  TRACE_CALL("ShowCursor(%d)", show);
  int& count = win32::g_cursorCount;
  // Bounded, so a runaway caller cannot overflow it.
  if (show ? count < 0x7FFFFFFF : count > -0x7FFFFFFF) count += show ? 1 : -1;
  host::SetCursorVisible(count >= 0);
  return count;
}
