// Output stage helpers: colour packing into the target formats and the D24S8 depth layout.
// R5G6B5 rounds to nearest with no dither (DITHERENABLE defaults to FALSE).
#pragma once

#include <cstdint>

namespace raster {

// 8-bit channel to 5 or 6 bits, rounded to nearest: equal to (uint)(c/255*31 + 0.5), without ties.
inline uint32_t To5(uint32_t c8) { return (c8 * 62 + 255) / 510; }
inline uint32_t To6(uint32_t c8) { return (c8 * 126 + 255) / 510; }

inline uint16_t Pack565(uint32_t argb) {
  return static_cast<uint16_t>((To5((argb >> 16) & 0xFF) << 11) | (To6((argb >> 8) & 0xFF) << 5) |
                               To5(argb & 0xFF));
}

// Depth 0..1 to the 24-bit depth value, rounded to nearest; NaN counts as 0.
inline uint32_t DepthTo24(float z) {
  if (!(z > 0.0f)) return 0;
  if (z >= 1.0f) return 0xFFFFFFu;
  return static_cast<uint32_t>(z * 16777215.0f + 0.5f);
}

}  // namespace raster
