// Data formats: which of a device's objects (axes, buttons, keys) go where in the caller's
// buffer. SetDataFormat turns the caller's DIDATAFORMAT into a list of fields once; every
// GetDeviceState then just fills them.
#pragma once

#include <dinput.h>

#include <stdint.h>

#include <vector>

// Object type bits of DIOBJECTDATAFORMAT::dwType, as the standard formats use them.
#ifndef DIDFT_AXIS
#define DIDFT_ALL 0x00000000
#define DIDFT_RELAXIS 0x00000001
#define DIDFT_ABSAXIS 0x00000002
#define DIDFT_AXIS 0x00000003
#define DIDFT_PSHBUTTON 0x00000004
#define DIDFT_TGLBUTTON 0x00000008
#define DIDFT_BUTTON 0x0000000C
#define DIDFT_ANYINSTANCE 0x00FFFF00
#define DIDFT_INSTANCEMASK DIDFT_ANYINSTANCE
#define DIDFT_MAKEINSTANCE(n) ((WORD)(n) << 8)
#define DIDFT_GETINSTANCE(n) ((WORD)((n) >> 8))
#define DIDFT_OPTIONAL 0x80000000
#endif

namespace dinput8 {

enum class DeviceKind { Mouse, Keyboard };

// The system mouse offers X, Y and the wheel (axes 0..2) and eight buttons; the keyboard one
// key per DIK code.
constexpr int kMouseAxes = 3;
constexpr int kMouseButtons = 8;
constexpr int kKeys = 256;

struct Field {
  enum Source : uint8_t { Axis, Button, Key };
  Source source;
  uint16_t index;   // axis, button or DIK number
  uint32_t offset;  // in the caller's buffer: a LONG for an axis, a BYTE otherwise
};

struct Format {
  bool set = false;
  DWORD dataSize = 0;
  bool absoluteAxes = false;
  std::vector<Field> fields;
};

// Bounds on what a caller's format may ask for, so a bad one cannot make us allocate much.
constexpr DWORD kMaxDataSize = 64 * 1024;
constexpr DWORD kMaxObjects = 4096;

// Checks a caller's format against the device and builds the field list. DIERR_INVALIDPARAM
// for a malformed format or a required object the device does not have; *out is untouched then.
HRESULT BuildFormat(DeviceKind kind, const DIDATAFORMAT* format, Format* out);

// "c_dfDIMouse" etc. for the standard formats, else "format(<size>)".
const char* FormatName(const DIDATAFORMAT* format, char* buf, size_t size);
// "GUID_SysMouse" etc. for the GUIDs we know, else the braces form.
const char* GuidName(const GUID& guid, char* buf, size_t size);

}  // namespace dinput8
