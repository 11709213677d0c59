// A small DXT1/3/5 encoder for the mip levels and resized levels the loader has to make itself.
// Range fit: endpoints are the extremes of the block's colours along their principal axis,
// every texel takes the nearest palette entry. Plain float arithmetic without fast-math, so the
// output is the same on every x86-64 build.
#pragma once

#include <stdint.h>

#include "ArgbImage.h"

namespace image {

// Encodes `src` into tightly packed blocks of `format` (pixel::kFmtDxt1/3/5) at `dst`, which
// must hold SurfaceSize bytes. Texels of partial edge blocks are padded by repeating the block's
// last valid row and column. DXT1 switches a block to its 3-colour mode when any texel has
// alpha < 128 and codes those texels transparent black. False for other formats.
bool EncodeDxt(uint32_t format, const ArgbImage& src, uint8_t* dst);

}  // namespace image
