// GetModuleHandleA: the program is our only module; its handle is the usual image base of an
// executable. Other module names are not known here.
#include <windows.h>

#include "Win32Internal.h"
#include "common/Trace.h"

namespace {
constexpr DWORD kErrorModNotFound = 126;
}  // namespace

HMODULE WINAPI GetModuleHandleA(LPCSTR name) {
  TRACE_CALL("GetModuleHandleA(%s)", win32::NameText(name).c_str());
  if (!name) return reinterpret_cast<HMODULE>(uintptr_t(0x00400000));
  win32::SetError(kErrorModNotFound);
  return nullptr;
}
