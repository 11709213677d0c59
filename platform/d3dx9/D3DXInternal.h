// What the D3DX objects share inside this library: not part of the program's view.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <d3dx9.h>

namespace d3dx {

bool IsIUnknown(REFIID riid);

// The largest file the loaders read: far beyond any model or texture the program uses, small
// enough that a wrong name (a device, a huge log) cannot make us allocate without bound.
constexpr size_t kMaxFileBytes = 256u << 20;

}  // namespace d3dx
