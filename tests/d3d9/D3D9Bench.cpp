// Figures for the device's hot path, with tracing off as in normal runs: the calls the program
// makes per subset, a full-screen Clear, and Present at the program's 1280x1024 R5G6B5 (on the
// headless host, whose copy of the frame is included).
#include <windows.h>
#include <d3d9.h>

#include <benchmark/benchmark.h>

#include "host/headless/Headless.h"
#include "win32/Win32Internal.h"

namespace {

// Times three parts of a frame on a real device: the state calls around one mesh subset, a
// full-screen Clear and a Present. Each benchmark puts a Setup on its stack before the timed loop,
// so making the window and device stays out of the figures, and its destructor tears them down
// afterwards. Setup resets the host and the Win32 layer first, so nothing carries over from the
// run before, and then builds window, Direct3D object and device in that order, as each needs the
// one before it.
struct Setup {
  HWND hwnd = nullptr;
  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;

  Setup() {
    headless::Reset();
    win32::ResetForTests();
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "D3D9BENCH";
    RegisterClassExA(&wc);
    hwnd = CreateWindowExA(0, "D3D9BENCH", "bench", WS_OVERLAPPEDWINDOW, 0, 0, 1280, 1024, nullptr,
                           nullptr, nullptr, nullptr);
    ShowWindow(hwnd, SW_SHOWDEFAULT);
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    // Windowed stays zero, which asks for a full-screen device, and PresentationInterval stays
    // zero, the default interval.
    D3DPRESENT_PARAMETERS pp = {};
    pp.BackBufferWidth = 1280;
    pp.BackBufferHeight = 1024;
    pp.BackBufferFormat = D3DFMT_R5G6B5;
    pp.BackBufferCount = 3;
    pp.SwapEffect = D3DSWAPEFFECT_FLIP;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    d3d->CreateDevice(0, D3DDEVTYPE_HAL, hwnd, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device);
  }
  ~Setup() {
    if (device) device->Release();
    if (d3d) d3d->Release();
    win32::ResetForTests();
  }
};

void BM_SubsetStateCalls(benchmark::State& state) {
  Setup s;
  IDirect3DTexture9* texture = nullptr;
  s.device->CreateTexture(64, 64, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
  D3DMATRIX world = {};
  world._11 = world._22 = world._33 = 5.0f;
  world._44 = 1.0f;
  D3DMATERIAL9 material = {};
  for (auto _ : state) {
    s.device->SetTransform(D3DTS_WORLD, &world);
    s.device->SetMaterial(&material);
    s.device->SetTexture(0, texture);
    s.device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
    // Unbinding here makes the SetTexture above a real change on each pass, and leaves stage 0
    // holding no reference when the texture is released.
    s.device->SetTexture(0, nullptr);
  }
  texture->Release();
}
BENCHMARK(BM_SubsetStateCalls);

void BM_ClearTargetAndZ(benchmark::State& state) {
  Setup s;
  for (auto _ : state) s.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x006464C8, 1.0f, 0);
  // An item is a pixel, 1,310,720 a pass, so the reported rate reads as pixels per second.
  state.SetItemsProcessed(state.iterations() * 1280 * 1024);
}
BENCHMARK(BM_ClearTargetAndZ)->Unit(benchmark::kMillisecond);

void BM_Present(benchmark::State& state) {
  Setup s;
  for (auto _ : state) s.device->Present(nullptr, nullptr, nullptr, nullptr);
}
BENCHMARK(BM_Present)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
