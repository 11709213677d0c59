// Loading one .x file: our D3DXLoadMeshFromXA (mesh and materials, no textures) against
// Assimp's aiImportFile. Each returns milliseconds, or a negative value when the load failed.
#pragma once

#include <d3d9.h>

namespace bench {

double OursLoadMs(IDirect3DDevice9* device, const char* file);
// flags: aiProcess_* post-processing steps.
double AssimpLoadMs(const char* file, unsigned flags);

// The cheapest post-processing that gives a drawable mesh: triangles (heli.x has faces of up
// to 20 corners). Assimp then keeps one vertex per face corner.
unsigned AssimpDrawableFlags();
// Plus vertex welding, for an indexed mesh like D3DX's.
unsigned AssimpIndexedFlags();

}  // namespace bench
