#include "BufferMemory.h"

namespace d3d9 {

bool BufferMemory::Allocate(UINT length) {
  try {
    bytes.assign(length, 0);
  } catch (...) {
    return false;
  }
  return true;
}

HRESULT BufferMemory::Lock(UINT offset, UINT size, void** ppbData) {
  if (!ppbData) return D3DERR_INVALIDCALL;
  *ppbData = nullptr;
  const uint64_t total = bytes.size();
  if (offset > total) return D3DERR_INVALIDCALL;
  const uint64_t length = size ? size : total - offset;
  if (offset + length > total) return D3DERR_INVALIDCALL;
  *ppbData = bytes.data() + offset;
  ++lockCount;
  return D3D_OK;
}

void BufferMemory::Unlock() {
  if (lockCount) --lockCount;
}

}  // namespace d3d9
