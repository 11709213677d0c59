// Matching a caller's data format against the device's objects. Each object of the format asks
// for an axis or a button (or either), optionally of one GUID, either a given instance or the
// next one not yet placed. A required object that finds nothing fails the whole format; an
// optional one is left out and its bytes read as 0.
#include "DataFormat.h"

namespace dinput8 {
namespace {

struct Candidate {
  Field::Source source;
  int count;
};

bool Same(const GUID* a, const GUID& b) { return a && IsEqualGUID(*a, b); }

// The axis a GUID names, or -1 when it names none of ours.
int AxisOf(const GUID* guid) {
  if (Same(guid, GUID_XAxis)) return 0;
  if (Same(guid, GUID_YAxis)) return 1;
  if (Same(guid, GUID_ZAxis)) return 2;
  return -1;
}

// Finds the device object for one format entry, marking it used; false when there is none.
bool Place(DeviceKind kind, const DIOBJECTDATAFORMAT& o, std::vector<bool>& axisUsed,
           std::vector<bool>& buttonUsed, Field* field) {
  DWORD type = o.dwType & 0xFF;
  DWORD instance = DIDFT_GETINSTANCE(o.dwType);
  bool anyInstance = (o.dwType & DIDFT_ANYINSTANCE) == DIDFT_ANYINSTANCE;
  bool wantsAxis = type == DIDFT_ALL || (type & DIDFT_AXIS);
  bool wantsButton = type == DIDFT_ALL || (type & DIDFT_BUTTON);

  if (kind == DeviceKind::Mouse && wantsAxis && (!o.pguid || AxisOf(o.pguid) >= 0)) {
    int named = AxisOf(o.pguid);
    for (int a = 0; a < kMouseAxes; ++a) {
      if (axisUsed[size_t(a)] || (named >= 0 && a != named) || (!anyInstance && DWORD(a) != instance)) continue;
      axisUsed[size_t(a)] = true;
      *field = Field{Field::Axis, uint16_t(a), o.dwOfs};
      return true;
    }
  }
  if (wantsButton) {
    const GUID& buttonGuid = kind == DeviceKind::Mouse ? GUID_Button : GUID_Key;
    if (o.pguid && !Same(o.pguid, buttonGuid)) return false;
    int count = kind == DeviceKind::Mouse ? kMouseButtons : kKeys;
    for (int b = 0; b < count; ++b) {
      if (buttonUsed[size_t(b)] || (!anyInstance && DWORD(b) != instance)) continue;
      buttonUsed[size_t(b)] = true;
      *field = Field{kind == DeviceKind::Mouse ? Field::Button : Field::Key, uint16_t(b), o.dwOfs};
      return true;
    }
  }
  return false;
}

}  // namespace

HRESULT BuildFormat(DeviceKind kind, const DIDATAFORMAT* df, Format* out) {
  if (!df) return E_POINTER;
  if (df->dwSize != sizeof(DIDATAFORMAT) || df->dwObjSize != sizeof(DIOBJECTDATAFORMAT)) return DIERR_INVALIDPARAM;
  // Axes are LONGs, so the record is a whole number of them.
  if (df->dwDataSize == 0 || df->dwDataSize % 4 != 0 || df->dwDataSize > kMaxDataSize) return DIERR_INVALIDPARAM;
  if (df->dwNumObjs > kMaxObjects || (df->dwNumObjs > 0 && !df->rgodf)) return DIERR_INVALIDPARAM;
  if ((df->dwFlags & DIDF_ABSAXIS) && (df->dwFlags & DIDF_RELAXIS)) return DIERR_INVALIDPARAM;

  Format f;
  f.dataSize = df->dwDataSize;
  f.absoluteAxes = (df->dwFlags & DIDF_ABSAXIS) != 0;
  std::vector<bool> axisUsed(kMouseAxes, false);
  std::vector<bool> buttonUsed(kind == DeviceKind::Mouse ? kMouseButtons : kKeys, false);
  for (DWORD i = 0; i < df->dwNumObjs; ++i) {
    const DIOBJECTDATAFORMAT& o = df->rgodf[i];
    Field field;
    if (!Place(kind, o, axisUsed, buttonUsed, &field)) {
      if (o.dwType & DIDFT_OPTIONAL) continue;
      return DIERR_INVALIDPARAM;
    }
    DWORD width = field.source == Field::Axis ? 4 : 1;
    if ((field.source == Field::Axis && o.dwOfs % 4 != 0) || o.dwOfs > df->dwDataSize - width)
      return DIERR_INVALIDPARAM;
    f.fields.push_back(field);
  }
  f.set = true;
  *out = std::move(f);
  return DI_OK;
}

}  // namespace dinput8
