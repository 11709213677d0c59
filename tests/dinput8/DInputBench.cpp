// Figures for the input work the program does every frame: one mouse and one keyboard read.
#include <dinput.h>

#include <benchmark/benchmark.h>

#include "host/headless/Headless.h"
#include "win32/Win32Internal.h"

namespace {

// Sets up both system devices once, outside the timed loop, so the figures cover just the loop's
// work. Each device gets its data format before Acquire, which is refused without one; the later
// reads depend on that order.
void BM_MouseAndKeyboardRead(benchmark::State& state) {
  headless::Reset();
  win32::ResetForTests();
  IDirectInput8A* input = nullptr;
  DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, reinterpret_cast<void**>(&input), nullptr);
  IDirectInputDevice8A* mouse = nullptr;
  IDirectInputDevice8A* keyboard = nullptr;
  input->CreateDevice(GUID_SysMouse, &mouse, nullptr);
  input->CreateDevice(GUID_SysKeyboard, &keyboard, nullptr);
  mouse->SetDataFormat(&c_dfDIMouse);
  keyboard->SetDataFormat(&c_dfDIKeyboard);
  mouse->Acquire();
  keyboard->Acquire();
  DIMOUSESTATE m;
  BYTE keys[256];
  for (auto _ : state) {
    // A read clears the motion gathered so far, so each pass adds some; otherwise later reads
    // would find none.
    headless::AddMouseMotion(1, 0);
    mouse->GetDeviceState(sizeof m, &m);
    keyboard->GetDeviceState(sizeof keys, keys);
    benchmark::DoNotOptimize(m.lX);
    benchmark::DoNotOptimize(keys[1]);
  }
  keyboard->Release();
  mouse->Release();
  input->Release();
}
BENCHMARK(BM_MouseAndKeyboardRead);

}  // namespace

BENCHMARK_MAIN();
