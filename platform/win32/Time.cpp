// GetTickCount and Sleep, on the host's clock (the headless host's is a fake one).
#include <windows.h>

#include <chrono>
#include <thread>

#include "Win32Internal.h"
#include "common/Trace.h"
#include "host/Host.h"

namespace win32 {

DWORD TickCount() {
  double ms = host::Now() * 1000.0;
  if (!(ms > 0)) return 0;
  // Wraps after 49.7 days, as the system's does.
  return DWORD(uint64_t(ms) & 0xFFFFFFFFu);
}

}  // namespace win32

DWORD WINAPI GetTickCount() {
  TRACE_CALL("GetTickCount()");
  return win32::TickCount();
}

void WINAPI Sleep(DWORD milliseconds) {
  TRACE_CALL("Sleep(%u)", milliseconds);
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
