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

// A zeroed buffer (D3DXCreateBuffer) for names read from inside a file: the mesh loaders'
// material buffers, whose texture names the program hands straight to the texture loaders.
HRESULT CreateFileNamesBuffer(DWORD bytes, ID3DXBuffer** out);

// Whether name points into such a buffer while it is alive. A name the caller wrote itself may
// lead anywhere; a name a file supplied stays confined to the working directory, so a model
// cannot make the program read /etc/passwd or ..\..\secret.
bool IsNameFromFile(const char* name);

}  // namespace d3dx
