// The device the loader tests run on: the platform's own device, windowed on a hidden window of
// the headless host, when the build has it (TESSAROK_REAL_DEVICE); the recording fake otherwise.
// Tests use it only through IDirect3DDevice9, so they hold for both.
#pragma once

#include <d3d9.h>

#include <string>

#include <unistd.h>

#include "FakeDevice.h"

#ifdef TESSAROK_REAL_DEVICE
#include "host/headless/Headless.h"
#endif

namespace d3dxtest {

#ifdef TESSAROK_REAL_DEVICE
inline IDirect3DDevice9* CreateRealDevice() {
  headless::Reset();
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "d3dx9_tests";
  RegisterClassExA(&wc);
  HWND window = CreateWindowExA(0, "d3dx9_tests", "d3dx9_tests", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64, nullptr,
                                nullptr, wc.hInstance, nullptr);
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  if (window == nullptr || d3d == nullptr) return nullptr;
  D3DPRESENT_PARAMETERS pp = {};
  pp.BackBufferWidth = 64;
  pp.BackBufferHeight = 64;
  pp.BackBufferFormat = D3DFMT_UNKNOWN;
  pp.BackBufferCount = 1;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.hDeviceWindow = window;
  pp.Windowed = TRUE;
  IDirect3DDevice9* device = nullptr;
  if (FAILED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                               &pp, &device)))
    device = nullptr;
  d3d->Release();
  return device;
}
#endif

// One device for the whole run; it outlives every test.
inline IDirect3DDevice9* TestDevice() {
#ifdef TESSAROK_REAL_DEVICE
  static IDirect3DDevice9* device = CreateRealDevice();
  return device;
#else
  static FakeDevice* device = new FakeDevice;
  return device;
#endif
}

inline bool UsingRealDevice() {
#ifdef TESSAROK_REAL_DEVICE
  return true;
#else
  return false;
#endif
}

// Runs a test with the .x test files' folder as the working directory, as the program runs
// with its own folder: texture names are looked up there.
class InTestData {
 public:
  InTestData() {
    char buffer[4096];
    if (getcwd(buffer, sizeof(buffer)) != nullptr) saved_ = buffer;
    ok_ = chdir(TESSAROK_TESTDATA) == 0;
  }
  ~InTestData() {
    // Nothing sensible is left to do when the old folder has gone.
    if (!saved_.empty() && chdir(saved_.c_str()) != 0) {
    }
  }
  bool ok() const { return ok_; }

 private:
  std::string saved_;
  bool ok_ = false;
};

}  // namespace d3dxtest
