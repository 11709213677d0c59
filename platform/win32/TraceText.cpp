// How handles and names read in the trace.
#include <stdio.h>

#include "Win32Internal.h"

namespace win32 {

std::string HandleText(const void* handle) {
  if (!handle) return "NULL";
  char buf[32];
  snprintf(buf, sizeof buf, "0x%llx", (unsigned long long)reinterpret_cast<uintptr_t>(handle));
  return buf;
}

std::string NameText(LPCSTR name) {
  if (!name) return "NULL";
  if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<uintptr_t>(name));
  return "\"" + AnsiToUtf8(name) + "\"";
}

}  // namespace win32
