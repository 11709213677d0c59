// FVF decoding and reading one vertex's elements out of the stream.
#pragma once

#include <cstdint>
#include <cstring>

namespace raster {

struct FvfLayout {
  uint32_t size;        // bytes one vertex needs
  bool rhw;             // XYZRHW: already in screen space
  bool hasW;            // XYZW: the position carries its own w
  int32_t normal;       // byte offset, or -1
  int32_t diffuse;      // byte offset of the D3DCOLOR, or -1
  int32_t specular;     // byte offset, or -1
  uint32_t texCount;
  int32_t texOffset[8];
  uint32_t texDim[8];   // 1..4 floats
};

// False for FVFs the fixed-function pipeline cannot draw (no position, more than 8 sets, ...).
bool DecodeFvf(uint32_t fvf, FvfLayout* out);

inline float ReadFloat(const uint8_t* p) {
  float f;
  std::memcpy(&f, p, sizeof f);
  return f;
}

// A vertex D3DCOLOR (bytes B, G, R, A) as rgba floats 0..1.
inline void ReadColor(const uint8_t* p, float* rgba) {
  rgba[0] = p[2] * (1.0f / 255.0f);
  rgba[1] = p[1] * (1.0f / 255.0f);
  rgba[2] = p[0] * (1.0f / 255.0f);
  rgba[3] = p[3] * (1.0f / 255.0f);
}

}  // namespace raster
