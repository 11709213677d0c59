// What a Windows program sees of a key, for the hosts: the virtual-key code of WM_KEYDOWN (a US
// layout) and the set-1 scan code DirectInput indexes its keyboard by, with 0x80 added for the
// extended keys. One table for every host, found by the key's physical position as the host
// names it: the USB HID usage (what SDL's scancodes are) or the browser's KeyboardEvent.code.
#pragma once

#include <stdint.h>

namespace keys {

struct KeyCodes {
  uint32_t virtualKey;
  uint32_t scanCode;
};

// False for keys without a Windows counterpart worth reporting.
bool FromUsbUsage(int usage, KeyCodes* codes);
bool FromDomCode(const char* code, KeyCodes* codes);

}  // namespace keys
