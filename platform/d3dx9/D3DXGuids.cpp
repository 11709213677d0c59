// Interface ids of the D3DX objects. Only our own layer ever compares them, so the values are
// ours; they are fixed so that a trace or a dump reads the same on every run.
#include <d3dx9mesh.h>

#include "D3DXInternal.h"

const IID IID_ID3DXBuffer = {0x7a9c3e41, 0x52d1, 0x4b0e, {0x9f, 0x21, 0x6c, 0x0d, 0x3b, 0x7e, 0x10, 0x01}};
const IID IID_ID3DXBaseMesh = {0x7a9c3e41, 0x52d1, 0x4b0e, {0x9f, 0x21, 0x6c, 0x0d, 0x3b, 0x7e, 0x10, 0x02}};
const IID IID_ID3DXMesh = {0x7a9c3e41, 0x52d1, 0x4b0e, {0x9f, 0x21, 0x6c, 0x0d, 0x3b, 0x7e, 0x10, 0x03}};

namespace d3dx {

// IUnknown's id is the platform's well-known one. Compared here by value, so that this library
// does not need whichever part of the platform defines IID_IUnknown.
bool IsIUnknown(REFIID riid) {
  static const IID kUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
  return IsEqualGUID(riid, kUnknown);
}

}  // namespace d3dx
