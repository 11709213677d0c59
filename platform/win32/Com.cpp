// COM start-up, as far as the program needs it: a per-thread count. The first CoInitialize
// answers S_OK, every further one S_FALSE; each wants its CoUninitialize.
#include <objbase.h>

#include "Win32Internal.h"
#include "common/Trace.h"

// {00000000-0000-0000-C000-000000000046}
const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace win32 {
namespace {
int g_comCount = 0;
}  // namespace

void ResetCom() { g_comCount = 0; }

}  // namespace win32

HRESULT WINAPI CoInitialize(LPVOID reserved) {
  TRACE_CALL("CoInitialize(%s)", win32::HandleText(reserved).c_str());
  if (reserved) return E_INVALIDARG;
  if (win32::g_comCount == 0x7FFFFFFF) return S_FALSE;
  return win32::g_comCount++ == 0 ? S_OK : S_FALSE;
}

void WINAPI CoUninitialize() {
  TRACE_CALL("CoUninitialize()");
  if (win32::g_comCount > 0) win32::g_comCount--;
}
