// GetDeviceState: the host's input, laid out as the device's data format asks. The mouse's
// relative axes are the motion since the previous read (the host clears its count as we take
// it); a format with absolute axes gets the sum of all motion since the acquisition began.
#include <string.h>

#include "DeviceState.h"
#include "host/Host.h"

namespace dinput8 {

HRESULT GetDeviceState(DeviceState& s, DWORD size, void* data) {
  if (!data) return E_POINTER;
  CheckAcquisition(s);
  // The caller's buffer stays as it was on every failure.
  if (!s.acquired) return DIERR_NOTACQUIRED;
  if (size != s.format.dataSize) return DIERR_INVALIDPARAM;

  unsigned char* out = static_cast<unsigned char*>(data);
  memset(out, 0, size);
  if (s.kind == DeviceKind::Mouse) {
    host::MouseSample m = {};
    host::TakeMouseMotion(&m);
    int32_t delta[kMouseAxes] = {m.dx, m.dy, m.dz};
    int32_t axis[kMouseAxes];
    for (int a = 0; a < kMouseAxes; ++a) {
      // Wrapping, not overflowing, for a caller that never resets an absolute mouse.
      s.position[a] = int32_t(uint32_t(s.position[a]) + uint32_t(delta[a]));
      axis[a] = s.format.absoluteAxes ? s.position[a] : delta[a];
    }
    for (const Field& f : s.format.fields) {
      if (f.source == Field::Axis) {
        LONG v = axis[f.index];
        memcpy(out + f.offset, &v, sizeof v);
      } else if (f.index < 4) {
        out[f.offset] = m.buttons[f.index] & 0x80;
      }
    }
  } else {
    uint8_t keys[kKeys] = {};
    host::GetKeyboardState(keys);
    for (const Field& f : s.format.fields) out[f.offset] = keys[f.index] & 0x80;
  }
  return DI_OK;
}

}  // namespace dinput8
