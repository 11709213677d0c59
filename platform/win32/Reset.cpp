// Back to a fresh process, for tests that run many cases in one.
#include <windows.h>

#include "Win32Internal.h"

namespace win32 {

void ResetForTests() {
  ResetWindows();
  ResetClasses();
  ResetQueue();
  ResetKeys();
  ResetActivation();
  ResetCursor();
  ResetCom();
  SetError(0);
}

}  // namespace win32
