// Icons, cursors and stock objects. The program's module carries no resources, so a named
// icon is not found; the system's arrow, application icon and stock brushes are fixed handles.
// Only the brushes are ever drawn with, as a class background. Their values keep clear of HWNDs (see WindowTable.cpp).
#include <windows.h>

#include "Win32Internal.h"
#include "common/Trace.h"

namespace {

constexpr DWORD kErrorResourceNameNotFound = 1814;
constexpr uintptr_t kSystemIcon = 0x00010000 | 0x8000;
constexpr uintptr_t kSystemCursor = 0x00010000 | 0x8100;
constexpr uintptr_t kStockObject = 0x00010000 | 0x8200;

uintptr_t ResourceId(LPCSTR name) { return reinterpret_cast<uintptr_t>(name); }

}  // namespace

using namespace win32;

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name) {
  TRACE_CALL("LoadIconA(%s, %s)", HandleText(instance).c_str(), NameText(name).c_str());
  if (!instance && name == IDI_APPLICATION) return reinterpret_cast<HICON>(kSystemIcon);
  SetError(kErrorResourceNameNotFound);
  return nullptr;
}

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name) {
  TRACE_CALL("LoadCursorA(%s, %s)", HandleText(instance).c_str(), NameText(name).c_str());
  if (!instance && IS_INTRESOURCE(name) && ResourceId(name) >= ResourceId(IDC_ARROW) &&
      ResourceId(name) <= ResourceId(IDC_CROSS))
    return reinterpret_cast<HCURSOR>(kSystemCursor + (ResourceId(name) - ResourceId(IDC_ARROW)));
  SetError(kErrorResourceNameNotFound);
  return nullptr;
}

HGDIOBJ WINAPI GetStockObject(int index) {
  TRACE_CALL("GetStockObject(%d)", index);
  if (index < WHITE_BRUSH || index > NULL_BRUSH) return nullptr;
  return reinterpret_cast<HGDIOBJ>(kStockObject + uintptr_t(index));
}

namespace win32 {

bool StockBrushColour(HBRUSH brush, uint32_t* rgb) {
  // WHITE, LTGRAY, GRAY, DKGRAY, BLACK; NULL_BRUSH paints nothing.
  static const uint32_t kColours[] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
  const uintptr_t h = reinterpret_cast<uintptr_t>(brush);
  if (h < kStockObject || h - kStockObject >= sizeof kColours / sizeof kColours[0]) return false;
  *rgb = kColours[h - kStockObject];
  return true;
}

}  // namespace win32
