// The memory behind a vertex or index buffer. Locks nest, as the runtime allows; the memory never
// moves, so a pointer from Lock stays good until the buffer goes. The device's backend hears of
// every Lock (Finish), of the last Unlock after a lock that may have written (ResourceChanged),
// and of the end (ResourceReleased), the memory's address being the key (Backend.h).
#pragma once

#include <d3d9.h>

#include <stdint.h>

#include <vector>

namespace d3d9 {

class Device;

struct BufferMemory {
  std::vector<uint8_t> bytes;
  uint32_t lockCount = 0;
  bool written = false;  // a lock since the last change notice was not D3DLOCK_READONLY
  Device* device = nullptr;

  BufferMemory() = default;
  BufferMemory(const BufferMemory&) = delete;
  BufferMemory& operator=(const BufferMemory&) = delete;
  ~BufferMemory();

  // Zeroed bytes for the device's buffer; false when out of memory.
  bool Allocate(Device* owner, UINT length);
  // Size 0 means "to the end"; a range past the end is refused rather than clipped.
  HRESULT Lock(UINT offset, UINT size, void** ppbData, DWORD flags);
  // An Unlock without a Lock is tolerated, as the runtime does for buffers.
  void Unlock();
};

}  // namespace d3d9
