// Figures for the Win32 work the program does every frame: one PeekMessageA pass that finds
// nothing (the host pump included), and a message's round trip through the queue.
#include <windows.h>

#include <benchmark/benchmark.h>

#include "host/headless/Headless.h"
#include "win32/Win32Internal.h"

namespace {

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

HWND ShownWindow() {
  headless::Reset();
  // Every PeekMessageA pass is a host tick; the benchmark needs far more than a run's default.
  headless::LoadScript("max-ticks 1000000000000\n", nullptr);
  win32::ResetForTests();
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = Proc;
  wc.lpszClassName = "WINDOWSCLASS";
  RegisterClassExA(&wc);
  HWND hwnd = CreateWindowExA(WS_EX_CLIENTEDGE, "WINDOWSCLASS", "Tessarok", WS_OVERLAPPEDWINDOW, 0, 0, 1280, 1024,
                              nullptr, nullptr, nullptr, nullptr);
  ShowWindow(hwnd, SW_SHOWDEFAULT);
  UpdateWindow(hwnd);
  return hwnd;
}

void BM_EmptyPeekMessage(benchmark::State& state) {
  ShownWindow();
  MSG msg;
  for (auto _ : state) benchmark::DoNotOptimize(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}
BENCHMARK(BM_EmptyPeekMessage);

void BM_PostPeekDispatch(benchmark::State& state) {
  HWND hwnd = ShownWindow();
  MSG msg;
  for (auto _ : state) {
    PostMessageA(hwnd, WM_USER, 0, 0);
    PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}
BENCHMARK(BM_PostPeekDispatch);

}  // namespace

BENCHMARK_MAIN();
