// Window classes: RegisterClassExA and UnregisterClassA. One module registers them all, so the
// instance handle is kept but not used to tell classes apart.
#include <windows.h>

#include <strings.h>

#include <memory>
#include <vector>

#include "Win32Internal.h"
#include "common/Trace.h"

namespace win32 {
namespace {

// Atoms of registered classes start where the system's string atoms do.
constexpr ATOM kFirstAtom = 0xC000;
constexpr size_t kMaxClasses = 1024;
constexpr size_t kMaxClassName = 255;

std::vector<std::unique_ptr<WindowClass>>& Classes() {
  static std::vector<std::unique_ptr<WindowClass>> classes;
  return classes;
}

ATOM g_nextAtom = kFirstAtom;

WindowClass* FindByName(const char* name) {
  for (auto& c : Classes())
    if (c->live && strcasecmp(c->name.c_str(), name) == 0) return c.get();
  return nullptr;
}

}  // namespace

WindowClass* ClassByAtom(ATOM atom) {
  for (auto& c : Classes())
    if (c->live && c->atom == atom) return c.get();
  return nullptr;
}

WindowClass* FindClass(LPCSTR nameOrAtom) {
  if (!nameOrAtom) return nullptr;
  if (IS_INTRESOURCE(nameOrAtom)) return ClassByAtom(static_cast<ATOM>(reinterpret_cast<uintptr_t>(nameOrAtom)));
  return FindByName(nameOrAtom);
}

void ResetClasses() {
  Classes().clear();
  g_nextAtom = kFirstAtom;
}

}  // namespace win32

using namespace win32;

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* wc) {
  if (!wc) {
    TRACE_CALL("RegisterClassExA(NULL)");
    SetError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  TRACE_CALL("RegisterClassExA(%s, 0x%x)", NameText(wc->lpszClassName).c_str(), wc->style);
  // An integer name would be an atom, which only the system hands out.
  if (wc->cbSize != sizeof(WNDCLASSEXA) || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName) ||
      !wc->lpfnWndProc || wc->cbClsExtra < 0 || wc->cbWndExtra < 0) {
    SetError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t length = strnlen(wc->lpszClassName, kMaxClassName + 1);
  if (length == 0 || length > kMaxClassName) {
    SetError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (FindByName(wc->lpszClassName)) {
    SetError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto& classes = Classes();
  WindowClass* slot = nullptr;
  for (auto& c : classes)
    if (!c->live) slot = c.get();
  if (!slot) {
    if (classes.size() >= kMaxClasses || g_nextAtom == 0xFFFF) {
      SetError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    classes.push_back(std::make_unique<WindowClass>());
    slot = classes.back().get();
    slot->atom = g_nextAtom++;
  }
  slot->live = true;
  slot->name.assign(wc->lpszClassName, length);
  slot->style = wc->style;
  slot->proc = wc->lpfnWndProc;
  slot->instance = wc->hInstance;
  slot->background = wc->hbrBackground;
  slot->windows = 0;
  return slot->atom;
}

namespace {

BOOL Unregister(LPCSTR name) {
  WindowClass* c = FindClass(name);
  if (!c) {
    SetError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  if (c->windows > 0) {
    SetError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  // The slot and its atom are reused by the next registration.
  c->live = false;
  c->name.clear();
  c->proc = nullptr;
  return TRUE;
}

}  // namespace

// The result goes into the trace too: after Escape the window still exists and this fails.
BOOL WINAPI UnregisterClassA(LPCSTR name, HINSTANCE instance) {
  const BOOL ok = Unregister(name);
  TRACE_CALL("UnregisterClassA(%s, %s) -> %d", NameText(name).c_str(), HandleText(instance).c_str(), ok);
  return ok;
}
