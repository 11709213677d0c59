// SDL's physical key positions to what a Windows program sees of a key: the virtual-key code of
// WM_KEYDOWN (a US layout) and the set-1 scan code DirectInput indexes its keyboard by, with
// 0x80 added for the extended keys.
#pragma once

#include <stdint.h>

namespace sdlkeys {

struct KeyCodes {
  uint32_t virtualKey;
  uint32_t scanCode;
};

// False for keys without a Windows counterpart worth reporting.
bool FromScancode(int sdlScancode, KeyCodes* codes);

}  // namespace sdlkeys
