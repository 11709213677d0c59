// What the rest of the platform layer (the Direct3D device, DirectInput) may ask of the Win32
// windows, without going through messages.
#pragma once

#include <windows.h>
#include <stdint.h>

#include "host/Host.h"

namespace win32 {

struct WindowStatus {
  host::WindowId hostWindow;  // the native window behind the HWND
  bool visible;
  bool minimized;
  bool active;             // the foreground window with the focus, shown and not minimised
  uint32_t deactivations;  // how often the window lost the activation so far
  int clientWidth;
  int clientHeight;
};

// False when hwnd is not a live window.
bool GetWindowStatus(HWND hwnd, WindowStatus* status);

// Converts an ANSI text in the program's code page (Windows-1251) to UTF-8.
void AnsiToUtf8(const char* ansi, char* out, size_t outSize);

}  // namespace win32
