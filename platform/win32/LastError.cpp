// GetLastError / SetLastError: one value per thread.
#include <windows.h>

#include "Win32Internal.h"
#include "common/Trace.h"

namespace {
thread_local DWORD t_lastError = 0;
}  // namespace

namespace win32 {
void SetError(DWORD code) { t_lastError = code; }
}  // namespace win32

DWORD WINAPI GetLastError() {
  TRACE_CALL("GetLastError()");
  return t_lastError;
}

void WINAPI SetLastError(DWORD code) {
  TRACE_CALL("SetLastError(%u)", code);
  t_lastError = code;
}
