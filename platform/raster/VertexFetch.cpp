/*
 * Walks the elements of a D3D FVF code in stored order, giving each its byte offset from a running
 * total. The layout is built in a local, so a false return leaves *out untouched.
 */
#include "VertexFetch.h"

#include "RasterConstants.h"

namespace raster {

bool DecodeFvf(uint32_t fvf, FvfLayout* out) {
  FvfLayout l{};
  l.normal = l.diffuse = l.specular = -1;
  uint32_t offset = 0;
  const uint32_t pos = fvf & fvf::PositionMask;
  if (pos == fvf::Xyz) {
    offset = 12;
  } else if (pos == fvf::XyzRhw) {
    l.rhw = true;
    offset = 16;
  } else if (pos == fvf::Xyzw) {
    l.hasW = true;
    offset = 16;
  } else if (pos >= fvf::XyzB1 && pos <= fvf::XyzB5) {
    // XYZB1..5 = 6, 8, .., 14: 1..5 blend weights follow the position; vertex blending is off,
    // so they are only skipped.
    offset = 12 + 4 * ((pos - 4) / 2);
  } else {
    return false;
  }
  if (fvf & fvf::Normal) {
    l.normal = static_cast<int32_t>(offset);
    offset += 12;
  }
  // Not kept in the layout, but uncounted it would leave the later offsets 4 bytes short.
  if (fvf & fvf::PSize) offset += 4;
  if (fvf & fvf::Diffuse) {
    l.diffuse = static_cast<int32_t>(offset);
    offset += 4;
  }
  if (fvf & fvf::Specular) {
    l.specular = static_cast<int32_t>(offset);
    offset += 4;
  }
  l.texCount = (fvf & fvf::TexCountMask) >> fvf::TexCountShift;
  if (l.texCount > 8) return false;
  static const uint32_t kDims[4] = {2, 3, 4, 1};  // TEXCOORDSIZE codes 0..3
  for (uint32_t i = 0; i < l.texCount; ++i) {
    l.texOffset[i] = static_cast<int32_t>(offset);
    // XYZ with a normal and one set of code 0 puts the set at 24 and makes size 24 + 4 * 2 = 32.
    l.texDim[i] = kDims[(fvf >> (16 + 2 * i)) & 3];
    offset += 4 * l.texDim[i];
  }
  l.size = offset;
  *out = l;
  return true;
}

}  // namespace raster
