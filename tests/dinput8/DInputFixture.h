// A fresh headless host, Win32 layer and DirectInput object per test, with the program's main
// window at hand and helpers to make and set up the system devices.
#pragma once

#include <dinput.h>

#include <gtest/gtest.h>

#include "host/headless/Headless.h"
#include "win32/Win32Internal.h"
#include "win32/WindowState.h"

namespace dinput8test {

inline LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

class DInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::Reset();
    win32::ResetForTests();
    ASSERT_EQ(DirectInput8Create(GetModuleHandleA(nullptr), DIRECTINPUT_VERSION, IID_IDirectInput8A,
                                 reinterpret_cast<void**>(&input_), nullptr),
              DI_OK);
  }
  void TearDown() override {
    for (IDirectInputDevice8A* d : devices_) d->Release();
    if (input_) input_->Release();
    win32::ResetForTests();
  }

  IDirectInputDevice8A* Make(REFGUID guid) {
    IDirectInputDevice8A* d = nullptr;
    EXPECT_EQ(input_->CreateDevice(guid, &d, nullptr), DI_OK);
    if (d) devices_.push_back(d);
    return d;
  }
  IDirectInputDevice8A* Mouse() { return Make(GUID_SysMouse); }
  IDirectInputDevice8A* Keyboard() { return Make(GUID_SysKeyboard); }

  // The program's window, hidden as it is while the program sets its input up.
  HWND Window() {
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "WINDOWSCLASS";
    RegisterClassExA(&wc);
    return CreateWindowExA(WS_EX_CLIENTEDGE, "WINDOWSCLASS", "Tessarok", WS_OVERLAPPEDWINDOW, 0, 0, 1280, 1024,
                           nullptr, nullptr, nullptr, nullptr);
  }

  // Delivers a host event to the Win32 layer now.
  static void HostEvent(headless::Action action) {
    headless::ScriptedEvent e;
    e.action = action;
    headless::PushEventAtTick(headless::TicksEnded() + 1, e);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }

  static bool Active(HWND hwnd) {
    win32::WindowStatus s;
    return win32::GetWindowStatus(hwnd, &s) && s.active;
  }

  IDirectInput8A* input_ = nullptr;
  std::vector<IDirectInputDevice8A*> devices_;
};

}  // namespace dinput8test
