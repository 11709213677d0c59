// Delivering messages to window procedures: SendMessageA, DispatchMessageA, TranslateMessage.
#include <windows.h>

#include "Win32Internal.h"
#include "common/Trace.h"

namespace win32 {

// Carries messages to window procedures and turns key presses into character messages.
// SendMessageA and DispatchMessageA check the handle, set the error for a bad one, and both end in
// Send, which calls the procedure directly and returns its result. TranslateMessage instead posts
// to the queue, so the character reaches the procedure on a later dispatch.
LRESULT Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = LookUp(hwnd);
  if (!w || !w->proc) return 0;
  // Nothing touches w once the procedure runs, since a handler may destroy the window, as the
  // default WM_CLOSE does.
  WNDPROC proc = w->proc;
  return proc(hwnd, message, wParam, lParam);
}

namespace {

// The character a key gives on a US layout, or 0 for keys that give none.
WPARAM CharFor(WPARAM vk, bool shift) {
  // Letter key codes equal the capital ASCII letters, so unshifted 'A' (0x41) becomes 'a' (0x61).
  // Caps Lock plays no part.
  if (vk >= 'A' && vk <= 'Z') return shift ? vk : vk - 'A' + 'a';
  // The string is indexed by digit: Shift with 2 gives '@'.
  if (vk >= '0' && vk <= '9') return shift ? WPARAM(")!@#$%^&*("[vk - '0']) : vk;
  // Keypad digits ignore Shift.
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return '0' + (vk - VK_NUMPAD0);
  switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_ESCAPE: return 0x1B;
    case VK_BACK: return 0x08;
    case VK_TAB: return '\t';
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
    case VK_OEM_1: return shift ? ':' : ';';
    case VK_OEM_PLUS: return shift ? '+' : '=';
    case VK_OEM_COMMA: return shift ? '<' : ',';
    case VK_OEM_MINUS: return shift ? '_' : '-';
    case VK_OEM_PERIOD: return shift ? '>' : '.';
    case VK_OEM_2: return shift ? '?' : '/';
    case VK_OEM_3: return shift ? '~' : '`';
    case VK_OEM_4: return shift ? '{' : '[';
    case VK_OEM_5: return shift ? '|' : '\\';
    case VK_OEM_6: return shift ? '}' : ']';
    case VK_OEM_7: return shift ? '"' : '\'';
    default: return 0;
  }
}

}  // namespace
}  // namespace win32

using namespace win32;

LRESULT WINAPI SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  TRACE_CALL("SendMessageA(%s, 0x%x, 0x%llx, 0x%llx)", HandleText(hwnd).c_str(), message,
             (unsigned long long)wParam, (unsigned long long)lParam);
  // Send would quietly return 0 here; the check is what sets the error.
  if (!LookUp(hwnd)) {
    SetError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return Send(hwnd, message, wParam, lParam);
}

LRESULT WINAPI DispatchMessageA(const MSG* msg) {
  // Tested before the main trace, which reads through msg.
  if (!msg) {
    TRACE_CALL("DispatchMessageA(NULL)");
    return 0;
  }
  TRACE_CALL("DispatchMessageA(%s, 0x%x, 0x%llx, 0x%llx)", HandleText(msg->hwnd).c_str(), msg->message,
             (unsigned long long)msg->wParam, (unsigned long long)msg->lParam);
  // A thread message (WM_QUIT among them) belongs to no window and goes nowhere.
  if (!msg->hwnd) return 0;
  if (!LookUp(msg->hwnd)) {
    SetError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return Send(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL WINAPI TranslateMessage(const MSG* msg) {
  if (!msg) {
    TRACE_CALL("TranslateMessage(NULL)");
    return FALSE;
  }
  TRACE_CALL("TranslateMessage(%s, 0x%x, 0x%llx)", HandleText(msg->hwnd).c_str(), msg->message,
             (unsigned long long)msg->wParam);
  switch (msg->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      WPARAM ch = CharFor(msg->wParam, KeyIsDown(VK_SHIFT));
      // The character keeps the key's lParam, and a system key yields WM_SYSCHAR.
      if (ch && LookUp(msg->hwnd)) Post(msg->hwnd, msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, ch, msg->lParam);
      // TRUE means a key message was seen, even if it gave no character.
      return TRUE;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP: return TRUE;
    default: return FALSE;
  }
}
