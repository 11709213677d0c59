// A fresh Win32 layer on a fresh headless host for every test, one registered class whose
// procedure records every message it gets and passes it on to DefWindowProcA (as the program's
// does), and helpers to create the program's kind of window and to pump messages.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/headless/Headless.h"
#include "win32/Win32Internal.h"
#include "win32/WindowState.h"

namespace win32test {

struct Received {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

inline std::vector<Received>& Log() {
  static std::vector<Received> log;
  return log;
}

// A test's own handling, run before DefWindowProcA; return true to stop there with *result.
using Hook = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)>;
inline Hook& TheHook() {
  static Hook hook;
  return hook;
}

inline LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Log().push_back({hwnd, message, wParam, lParam});
  LRESULT result = 0;
  if (TheHook() && TheHook()(hwnd, message, wParam, lParam, &result)) return result;
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

inline constexpr const char* kClass = "WINDOWSCLASS";

class Win32Test : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::Reset();
    win32::ResetForTests();
    Log().clear();
    TheHook() = nullptr;
  }
  void TearDown() override {
    TheHook() = nullptr;
    win32::ResetForTests();
  }

  static ATOM Register(const char* name = kClass, UINT style = CS_HREDRAW | CS_VREDRAW) {
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.style = style;
    wc.lpfnWndProc = RecordingProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = name;
    return RegisterClassExA(&wc);
  }

  // The program's main window: hidden, covering the screen, framed.
  static HWND CreateMain(const char* cls = kClass, DWORD style = WS_OVERLAPPEDWINDOW) {
    return CreateWindowExA(WS_EX_CLIENTEDGE, cls, "Tessarok", style, 0, 0, 1280, 1024, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
  }

  static HWND ShownMain() {
    Register();
    HWND hwnd = CreateMain();
    ShowWindow(hwnd, SW_SHOWDEFAULT);
    return hwnd;
  }

  // One PeekMessageA pass that removes; false when it found nothing.
  static bool Take(MSG* msg) { return PeekMessageA(msg, nullptr, 0, 0, PM_REMOVE) != 0; }

  // The program's loop, for at most `passes` passes: translate and dispatch whatever comes.
  // Returns the exit code of WM_QUIT, or -1 if it never came.
  static int RunLoop(int passes) {
    MSG msg = {};
    for (int i = 0; i < passes; ++i) {
      if (!Take(&msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
      if (msg.message == WM_QUIT) return int(msg.wParam);
    }
    return -1;
  }

  static std::vector<UINT> Messages() {
    std::vector<UINT> out;
    for (const Received& r : Log()) out.push_back(r.message);
    return out;
  }

  // The messages from the log that are in `wanted`, in order: for checking a sequence while
  // ignoring messages the test does not care about.
  static std::vector<UINT> Only(std::initializer_list<UINT> wanted) {
    std::vector<UINT> out;
    for (const Received& r : Log())
      for (UINT w : wanted)
        if (r.message == w) out.push_back(r.message);
    return out;
  }

  static headless::ScriptedEvent KeyEvent(headless::Action action, uint32_t vk, uint32_t dik) {
    headless::ScriptedEvent e;
    e.action = action;
    e.vk = vk;
    e.dik = dik;
    return e;
  }

  static headless::ScriptedEvent Event(headless::Action action) {
    headless::ScriptedEvent e;
    e.action = action;
    return e;
  }

  // Makes the next PeekMessageA see the event.
  static void Soon(const headless::ScriptedEvent& e) { headless::PushEventAtTick(headless::TicksEnded() + 1, e); }
};

}  // namespace win32test
