// A fresh headless host and Win32 layer for every test, the program's kind of window (shown and
// active), the Direct3D object, and helpers to make the program's device, move the focus, pump
// messages, listen to the trace and read back pixels. The suite runs on the device
// TESSAROK_DEVICE names (ctest runs it on both).
#pragma once

#include <windows.h>
#include <d3d9.h>

#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "common/Trace.h"
#include "host/headless/Headless.h"
#include "win32/Win32Internal.h"
#include "win32/WindowState.h"

namespace d3d9test {

// Everything traced while it lives.
class TraceLog {
 public:
  TraceLog() { trace::SetSink(&TraceLog::Sink, this); }
  ~TraceLog() { trace::SetSink(nullptr, nullptr); }
  const std::vector<std::string>& Lines() const { return lines_; }
  bool Has(const std::string& line) const {
    for (const std::string& l : lines_)
      if (l == line) return true;
    return false;
  }
  int CountPrefix(const std::string& prefix) const {
    int n = 0;
    for (const std::string& l : lines_) n += l.compare(0, prefix.size(), prefix) == 0;
    return n;
  }

 private:
  static void Sink(const char* line, void* user) { static_cast<TraceLog*>(user)->lines_.push_back(line); }
  std::vector<std::string> lines_;
};

class D3D9Test : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::Reset();
    win32::ResetForTests();
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "D3D9TEST";
    ASSERT_NE(RegisterClassExA(&wc), 0);
    hwnd_ = CreateWindowExA(0, "D3D9TEST", "test", WS_OVERLAPPEDWINDOW, 0, 0, 1280, 1024, nullptr,
                            nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(hwnd_, nullptr);
    ShowWindow(hwnd_, SW_SHOWDEFAULT);
    SetForegroundWindow(hwnd_);
    Pump();
    d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d_, nullptr);
  }

  void TearDown() override {
    if (device_) device_->Release();
    device_ = nullptr;
    if (d3d_) d3d_->Release();
    d3d_ = nullptr;
    trace::SetSink(nullptr, nullptr);
    win32::ResetForTests();
  }

  // The program's full-screen parameters on the default 1280x1024 headless screen.
  static D3DPRESENT_PARAMETERS FullScreenParams() {
    D3DPRESENT_PARAMETERS pp = {};
    pp.BackBufferWidth = 1280;
    pp.BackBufferHeight = 1024;
    pp.BackBufferFormat = D3DFMT_R5G6B5;
    pp.BackBufferCount = 3;
    pp.SwapEffect = D3DSWAPEFFECT_FLIP;
    pp.Windowed = FALSE;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    return pp;
  }

  // A small windowed device: quick to clear and read back.
  static D3DPRESENT_PARAMETERS WindowedParams(UINT w = 64, UINT h = 48) {
    D3DPRESENT_PARAMETERS pp = {};
    pp.BackBufferWidth = w;
    pp.BackBufferHeight = h;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.Windowed = TRUE;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    return pp;
  }

  HRESULT Create(D3DPRESENT_PARAMETERS pp, DWORD flags = D3DCREATE_HARDWARE_VERTEXPROCESSING) {
    params_ = pp;
    return d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hwnd_, flags, &params_, &device_);
  }

  // Runs the message loop until the queue is empty.
  static void Pump() {
    MSG msg;
    for (int i = 0; i < 1000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }

  static void Focus(headless::Action action) {
    headless::ScriptedEvent e;
    e.action = action;
    headless::PushEventAtTick(headless::TicksEnded() + 1, e);
    Pump();
  }
  static void LoseFocus() { Focus(headless::Action::FocusLost); }
  static void GainFocus() { Focus(headless::Action::FocusGained); }

  // The back buffer's pixel as stored: the 16-bit value for R5G6B5, 0x00RRGGBB for X8R8G8B8
  // (what the X byte holds is the driver's business).
  uint32_t BackPixel(int x, int y) {
    IDirect3DSurface9* back = nullptr;
    EXPECT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    if (!back) return 0;
    D3DSURFACE_DESC desc;
    back->GetDesc(&desc);
    D3DLOCKED_RECT lr;
    uint32_t value = 0;
    if (back->LockRect(&lr, nullptr, D3DLOCK_READONLY) == D3D_OK) {
      const uint8_t* row = static_cast<const uint8_t*>(lr.pBits) + y * lr.Pitch;
      if (desc.Format == D3DFMT_R5G6B5)
        value = reinterpret_cast<const uint16_t*>(row)[x];
      else
        value = reinterpret_cast<const uint32_t*>(row)[x] & 0x00FFFFFFu;
      back->UnlockRect();
    }
    back->Release();
    return value;
  }

  HWND hwnd_ = nullptr;
  IDirect3D9* d3d_ = nullptr;
  IDirect3DDevice9* device_ = nullptr;
  D3DPRESENT_PARAMETERS params_ = {};
};

}  // namespace d3d9test
