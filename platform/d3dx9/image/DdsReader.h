// Our own reader for DirectDraw Surface files holding one 2D texture: DXT1/3/5, or uncompressed
// 8/16/24/32-bit texels described by channel masks (RGB, luminance, alpha-only).
//
// Layout: "DDS ", a 124-byte header whose pixel-format part is 32 bytes, then level 0 and each
// smaller level, tightly packed (rows of (w * bits + 7) / 8 bytes, or rows of 4x4 blocks). The
// header's pitch / linear-size field is ignored, as every writer's data is packed that way.
// Refused: other header sizes, cube maps, volumes, DX10 headers and any FourCC but DXT1/3/5,
// palettised texels, masks that overlap the texel size or are not contiguous, and files whose
// bytes do not cover every level the header announces. A mip count larger than the full chain
// is cut to the full chain.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "ArgbImage.h"

namespace image {

struct DdsFile {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t mipLevels = 1;       // levels present in the file (1 when the header gives none)
  uint32_t srcFormat = 0;       // D3DFMT for this layout, 0 when D3D has no name for it
  uint32_t textureFormat = 0;   // what the texture will be stored as
  bool direct = false;          // the file's levels can be copied into that format unchanged
  // Uncompressed layouts.
  uint32_t bitCount = 0;
  uint32_t masks[4] = {0, 0, 0, 0};  // R (or luminance), G, B, A; 0 = channel absent
  bool luminance = false;
  // Where each level starts and how big it is, inside the file bytes.
  std::vector<size_t> levelOffset;
  std::vector<size_t> levelSize;
  const uint8_t* data = nullptr;
};

// True when the bytes start with the DDS magic.
bool IsDds(const uint8_t* data, size_t size);

// Parses and validates the header and level sizes. `maxDimension` bounds each side (and is
// itself capped at 65536).
bool ParseDds(const uint8_t* data, size_t size, uint32_t maxDimension, DdsFile* out);

// Decodes one of the file's levels to A8R8G8B8.
bool DecodeDdsLevel(const DdsFile& dds, uint32_t level, ArgbImage* out);

}  // namespace image
