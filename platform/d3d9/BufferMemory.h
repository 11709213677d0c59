// The memory behind a vertex or index buffer. Locks nest, as the runtime allows; the memory never
// moves, so a pointer from Lock stays good until the buffer goes.
#pragma once

#include <d3d9.h>

#include <stdint.h>

#include <vector>

namespace d3d9 {

struct BufferMemory {
  std::vector<uint8_t> bytes;
  uint32_t lockCount = 0;

  // Zeroed bytes; false when out of memory.
  bool Allocate(UINT length);
  // Size 0 means "to the end"; a range past the end is refused rather than clipped.
  HRESULT Lock(UINT offset, UINT size, void** ppbData);
  // An Unlock without a Lock is tolerated, as the runtime does for buffers.
  void Unlock();
};

}  // namespace d3d9
