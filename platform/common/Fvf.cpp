/*
 * Adds up the bytes of one vertex from its format bits; XYZ, a normal and one two-float coordinate
 * set give 12 + 12 + 8 = 32.
 */
#include "common/Fvf.h"

#include <d3d9types.h>

uint32_t FvfVertexSize(uint32_t fvf) {
  uint32_t size = 0;
  switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ: size = 12; break;
    case D3DFVF_XYZRHW: size = 16; break;
    case D3DFVF_XYZW: size = 16; break;
    case D3DFVF_XYZB1: size = 16; break;
    case D3DFVF_XYZB2: size = 20; break;
    case D3DFVF_XYZB3: size = 24; break;
    case D3DFVF_XYZB4: size = 28; break;
    case D3DFVF_XYZB5: size = 32; break;
    default: return 0;
  }
  if (fvf & D3DFVF_NORMAL) size += 12;
  if (fvf & D3DFVF_PSIZE) size += 4;
  if (fvf & D3DFVF_DIFFUSE) size += 4;
  if (fvf & D3DFVF_SPECULAR) size += 4;
  const uint32_t sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  // The count field can hold up to 15, but bits 16 to 31 have room for only eight two-bit sizes.
  if (sets > 8) return 0;
  for (uint32_t i = 0; i < sets; ++i) {
    static const uint32_t kSetSize[4] = {8, 12, 16, 4};  // TEXTUREFORMAT2, 3, 4, 1
    size += kSetSize[(fvf >> (16 + 2 * i)) & 3];
  }
  return size;
}
