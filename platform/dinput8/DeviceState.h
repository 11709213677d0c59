// A DirectInput device as plain state: what the COM object forwards to. Acquisition rules and
// reads live in Acquisition.cpp and DeviceRead.cpp.
#pragma once

#include <dinput.h>

#include <stdint.h>

#include "DataFormat.h"

namespace dinput8 {

struct DeviceState {
  DeviceKind kind = DeviceKind::Mouse;
  Format format;
  // Every system device starts non-exclusive in the background, bound to no window.
  DWORD level = DISCL_NONEXCLUSIVE | DISCL_BACKGROUND;
  HWND window = nullptr;
  bool acquired = false;
  // The window's deactivation count when a foreground device was acquired: any later
  // deactivation, even one already undone, ends the acquisition.
  uint32_t deactivationsAtAcquire = 0;
  // Positions for a format that asks for absolute axes.
  int32_t position[kMouseAxes] = {0, 0, 0};
};

// The cooperative-level rules for the system mouse and keyboard; DI_OK stores the level.
HRESULT SetCooperativeLevel(DeviceState& s, HWND hwnd, DWORD flags);
HRESULT SetDataFormat(DeviceState& s, const DIDATAFORMAT* format);
HRESULT Acquire(DeviceState& s);
HRESULT Unacquire(DeviceState& s);
HRESULT Poll(DeviceState& s);
HRESULT GetDeviceState(DeviceState& s, DWORD size, void* data);
// A foreground device whose window lost the activation is no longer acquired.
void CheckAcquisition(DeviceState& s);

}  // namespace dinput8
