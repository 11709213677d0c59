// The standard data formats: c_dfDIMouse (DIMOUSESTATE, 16 bytes), c_dfDIMouse2 (DIMOUSESTATE2,
// 20 bytes) and c_dfDIKeyboard (256 bytes, one per DIK code). They are built at compile time so
// that they are usable from any static initialiser.
#include <dinput.h>

#include <stddef.h>
#include <stdio.h>

#include <array>

#include "DataFormat.h"

namespace {

constexpr DWORD kAnyAxis = DIDFT_AXIS | DIDFT_ANYINSTANCE;
constexpr DWORD kAnyButton = DIDFT_BUTTON | DIDFT_ANYINSTANCE;

// X and Y are required; a mouse without a wheel or a third button still fits.
DIOBJECTDATAFORMAT g_mouseObjects[] = {
    {&GUID_XAxis, offsetof(DIMOUSESTATE, lX), kAnyAxis, 0},
    {&GUID_YAxis, offsetof(DIMOUSESTATE, lY), kAnyAxis, 0},
    {&GUID_ZAxis, offsetof(DIMOUSESTATE, lZ), kAnyAxis | DIDFT_OPTIONAL, 0},
    {nullptr, offsetof(DIMOUSESTATE, rgbButtons) + 0, kAnyButton, 0},
    {nullptr, offsetof(DIMOUSESTATE, rgbButtons) + 1, kAnyButton, 0},
    {nullptr, offsetof(DIMOUSESTATE, rgbButtons) + 2, kAnyButton | DIDFT_OPTIONAL, 0},
    {nullptr, offsetof(DIMOUSESTATE, rgbButtons) + 3, kAnyButton | DIDFT_OPTIONAL, 0},
};

DIOBJECTDATAFORMAT g_mouse2Objects[] = {
    {&GUID_XAxis, offsetof(DIMOUSESTATE2, lX), kAnyAxis, 0},
    {&GUID_YAxis, offsetof(DIMOUSESTATE2, lY), kAnyAxis, 0},
    {&GUID_ZAxis, offsetof(DIMOUSESTATE2, lZ), kAnyAxis | DIDFT_OPTIONAL, 0},
    {nullptr, offsetof(DIMOUSESTATE2, rgbButtons) + 0, kAnyButton, 0},
    {nullptr, offsetof(DIMOUSESTATE2, rgbButtons) + 1, kAnyButton, 0},
    {nullptr, offsetof(DIMOUSESTATE2, rgbButtons) + 2, kAnyButton | DIDFT_OPTIONAL, 0},
    {nullptr, offsetof(DIMOUSESTATE2, rgbButtons) + 3, kAnyButton | DIDFT_OPTIONAL, 0},
    {nullptr, offsetof(DIMOUSESTATE2, rgbButtons) + 4, kAnyButton | DIDFT_OPTIONAL, 0},
    {nullptr, offsetof(DIMOUSESTATE2, rgbButtons) + 5, kAnyButton | DIDFT_OPTIONAL, 0},
    {nullptr, offsetof(DIMOUSESTATE2, rgbButtons) + 6, kAnyButton | DIDFT_OPTIONAL, 0},
    {nullptr, offsetof(DIMOUSESTATE2, rgbButtons) + 7, kAnyButton | DIDFT_OPTIONAL, 0},
};

// Key n at byte n; keyboards differ in which keys they have, so every key is optional.
constexpr std::array<DIOBJECTDATAFORMAT, dinput8::kKeys> MakeKeyObjects() {
  std::array<DIOBJECTDATAFORMAT, dinput8::kKeys> keys{};
  for (DWORD i = 0; i < dinput8::kKeys; ++i)
    keys[i] = DIOBJECTDATAFORMAT{&GUID_Key, i, DIDFT_BUTTON | DIDFT_MAKEINSTANCE(i) | DIDFT_OPTIONAL, 0};
  return keys;
}
std::array<DIOBJECTDATAFORMAT, dinput8::kKeys> g_keyObjects = MakeKeyObjects();

}  // namespace

const DIDATAFORMAT c_dfDIMouse = {sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), DIDF_RELAXIS,
                                  sizeof(DIMOUSESTATE), sizeof g_mouseObjects / sizeof g_mouseObjects[0],
                                  g_mouseObjects};
const DIDATAFORMAT c_dfDIMouse2 = {sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), DIDF_RELAXIS,
                                   sizeof(DIMOUSESTATE2), sizeof g_mouse2Objects / sizeof g_mouse2Objects[0],
                                   g_mouse2Objects};
const DIDATAFORMAT c_dfDIKeyboard = {sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), DIDF_RELAXIS, dinput8::kKeys,
                                     dinput8::kKeys, g_keyObjects.data()};

namespace dinput8 {

const char* FormatName(const DIDATAFORMAT* format, char* buf, size_t size) {
  if (!format) return "NULL";
  if (format == &c_dfDIMouse) return "c_dfDIMouse";
  if (format == &c_dfDIMouse2) return "c_dfDIMouse2";
  if (format == &c_dfDIKeyboard) return "c_dfDIKeyboard";
  snprintf(buf, size, "format(%u)", format->dwDataSize);
  return buf;
}

}  // namespace dinput8
