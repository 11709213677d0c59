#include "BufferMemory.h"

#include "Direct3DDevice9.h"

namespace d3d9 {

BufferMemory::~BufferMemory() {
  if (device && !bytes.empty()) {
    device->DrawBackend()->Finish();
    device->DrawBackend()->ResourceReleased(bytes.data());
  }
}

bool BufferMemory::Allocate(Device* owner, UINT length) {
  device = owner;
  try {
    bytes.assign(length, 0);
  } catch (...) {
    return false;
  }
  return true;
}

HRESULT BufferMemory::Lock(UINT offset, UINT size, void** ppbData, DWORD flags) {
  if (!ppbData) return D3DERR_INVALIDCALL;
  *ppbData = nullptr;
  const uint64_t total = bytes.size();
  if (offset > total) return D3DERR_INVALIDCALL;
  const uint64_t length = size ? size : total - offset;
  if (offset + length > total) return D3DERR_INVALIDCALL;
  // Draws only read a buffer, so a lock that will not write it need not wait for queued ones
  // (a mesh without an attribute table reads its index buffer so on every DrawSubset).
  if (device && !(flags & D3DLOCK_READONLY)) device->DrawBackend()->Finish();
  *ppbData = bytes.data() + offset;
  ++lockCount;
  if (!(flags & D3DLOCK_READONLY)) written = true;
  return D3D_OK;
}

void BufferMemory::Unlock() {
  if (lockCount) --lockCount;
  if (lockCount == 0 && written && device) {
    written = false;
    device->DrawBackend()->ResourceChanged(bytes.data());
  }
}

}  // namespace d3d9
