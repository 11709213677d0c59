// Texture stage 0: point sampling from level 0 and the colour / alpha operations.
//
// Point sampling picks texel floor(u * width) (then the address mode), row floor(v * height);
// there is no filtering or mipmapping because the samplers default to POINT / NONE.
// Colours are floats 0..1 here; every stage result is saturated.
#pragma once

#include <cstddef>
#include <cstdint>

#include "RasterConstants.h"

namespace raster {

struct Color4 {
  float r, g, b, a;
};

constexpr float kInv255 = 1.0f / 255.0f;
extern const float kByteToFloat[256];  // c * kInv255

inline Color4 UnpackArgb(uint32_t c) {
  return Color4{kByteToFloat[(c >> 16) & 0xFF], kByteToFloat[(c >> 8) & 0xFF],
                kByteToFloat[c & 0xFF], kByteToFloat[c >> 24]};
}

inline float Sat(float x) { return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f; }  // NaN -> 0

struct Sampler {
  const uint32_t* pixels;
  int32_t width, height;
  float fWidth, fHeight;
  uint32_t addressU, addressV;
  uint32_t border;     // 0xAARRGGBB, for taddress::Border
  uint32_t alphaOr;    // 0xFF000000 for formats without alpha
};

// floor(f) as an int; huge or NaN values are pinned so the conversion is always defined.
inline int32_t FloorToInt(float f) {
  constexpr float kLimit = 1073741824.0f;  // 2^30
  if (!(f > -kLimit)) f = -kLimit;
  if (f > kLimit) f = kLimit;
  int32_t i = static_cast<int32_t>(f);
  if (static_cast<float>(i) > f) --i;
  return i;
}

// Texel index for a coordinate index i in a texture of n texels; -1 for the border colour.
inline int32_t Address(int32_t i, int32_t n, uint32_t mode) {
  if (static_cast<uint32_t>(i) < static_cast<uint32_t>(n)) return i;
  switch (mode) {
    case taddress::Clamp: return i < 0 ? 0 : n - 1;
    case taddress::Border: return -1;
    case taddress::Mirror: {
      const int32_t period = 2 * n;
      int32_t m = i % period;
      if (m < 0) m += period;
      return m < n ? m : period - 1 - m;
    }
    case 5: {  // MIRRORONCE: mirrored once around 0, then clamped
      const int32_t m = i < 0 ? -(i + 1) : i;
      return m < n ? m : n - 1;
    }
    default: {  // Wrap
      int32_t m = i % n;
      if (m < 0) m += n;
      return m;
    }
  }
}

inline uint32_t SamplePoint(const Sampler& s, float u, float v) {
  const int32_t x = Address(FloorToInt(u * s.fWidth), s.width, s.addressU);
  const int32_t y = Address(FloorToInt(v * s.fHeight), s.height, s.addressV);
  if (x < 0 || y < 0) return s.border;
  return s.pixels[static_cast<size_t>(y) * static_cast<size_t>(s.width) + x] | s.alphaOr;
}

struct StageOp {
  uint32_t op, arg0, arg1, arg2;
};

struct StageInputs {
  Color4 diffuse, specular, texture, tfactor, constant;
};

// One argument (D3DTA_* with its COMPLEMENT / ALPHAREPLICATE modifiers). In stage 0 CURRENT is the
// diffuse colour; TEMP starts as zero.
inline Color4 StageArg(uint32_t arg, const StageInputs& in) {
  Color4 c;
  switch (arg & ta::SelectMask) {
    case ta::Diffuse:
    case ta::Current: c = in.diffuse; break;
    case ta::Texture: c = in.texture; break;
    case ta::TFactor: c = in.tfactor; break;
    case ta::Specular: c = in.specular; break;
    case ta::Constant: c = in.constant; break;
    default: c = Color4{0, 0, 0, 0}; break;
  }
  if (arg & ta::AlphaReplicate) c.r = c.g = c.b = c.a;
  if (arg & ta::Complement) {
    c.r = 1.0f - c.r;
    c.g = 1.0f - c.g;
    c.b = 1.0f - c.b;
    c.a = 1.0f - c.a;
  }
  return c;
}

// Whether an operation reads the given argument slot (0, 1 or 2).
inline bool OpReadsArg(uint32_t op, int slot) {
  switch (op) {
    case top::Disable: return false;
    case top::SelectArg1: return slot == 1;
    case top::SelectArg2: return slot == 2;
    case 25:  // MULTIPLYADD
    case 26:  // LERP
      return true;
    default: return slot != 0;
  }
}

// Whether the operation samples the texture, through an argument or an implicit texture alpha.
inline bool OpUsesTexture(const StageOp& s) {
  if (s.op == 13 || s.op == 15) return true;  // BLENDTEXTUREALPHA(PM)
  return (OpReadsArg(s.op, 0) && (s.arg0 & ta::SelectMask) == ta::Texture) ||
         (OpReadsArg(s.op, 1) && (s.arg1 & ta::SelectMask) == ta::Texture) ||
         (OpReadsArg(s.op, 2) && (s.arg2 & ta::SelectMask) == ta::Texture);
}

// One channel of an operation. x0..x2 are the arguments' channel; the alpha values are what the
// blend operations weight with.
inline float StageChannel(uint32_t op, float x0, float x1, float x2, const StageInputs& in) {
  switch (op) {
    case top::SelectArg1: return x1;
    case top::SelectArg2: return x2;
    case top::Modulate: return x1 * x2;
    case top::Modulate2x: return 2.0f * (x1 * x2);
    case top::Modulate4x: return 4.0f * (x1 * x2);
    case top::Add: return x1 + x2;
    case top::AddSigned: return x1 + x2 - 0.5f;
    case 9: return 2.0f * (x1 + x2 - 0.5f);  // ADDSIGNED2X
    case top::Subtract: return x1 - x2;
    case 11: return x1 + x2 * (1.0f - x1);  // ADDSMOOTH
    case 12: return x1 * in.diffuse.a + x2 * (1.0f - in.diffuse.a);   // BLENDDIFFUSEALPHA
    case 13: return x1 * in.texture.a + x2 * (1.0f - in.texture.a);   // BLENDTEXTUREALPHA
    case 14: return x1 * in.tfactor.a + x2 * (1.0f - in.tfactor.a);   // BLENDFACTORALPHA
    case 15: return x1 + x2 * (1.0f - in.texture.a);                  // BLENDTEXTUREALPHAPM
    case 16: return x1 * in.diffuse.a + x2 * (1.0f - in.diffuse.a);   // BLENDCURRENTALPHA
    case 25: return x0 + x1 * x2;                                     // MULTIPLYADD
    case 26: return x0 * x1 + (1.0f - x0) * x2;                       // LERP
    default: return x1;
  }
}

inline Color4 RunColorOp(const StageOp& s, const StageInputs& in) {
  const Color4 a1 = StageArg(s.arg1, in), a2 = StageArg(s.arg2, in), a0 = StageArg(s.arg0, in);
  if (s.op == 24) {  // DOTPRODUCT3, replicated to every channel
    float d = (a1.r - 0.5f) * (a2.r - 0.5f);
    d += (a1.g - 0.5f) * (a2.g - 0.5f);
    d += (a1.b - 0.5f) * (a2.b - 0.5f);
    const float v = Sat(4.0f * d);
    return Color4{v, v, v, v};
  }
  return Color4{Sat(StageChannel(s.op, a0.r, a1.r, a2.r, in)),
                Sat(StageChannel(s.op, a0.g, a1.g, a2.g, in)),
                Sat(StageChannel(s.op, a0.b, a1.b, a2.b, in)), 0.0f};
}

inline float RunAlphaOp(const StageOp& s, const StageInputs& in) {
  const float a1 = StageArg(s.arg1, in).a, a2 = StageArg(s.arg2, in).a,
              a0 = StageArg(s.arg0, in).a;
  return Sat(StageChannel(s.op, a0, a1, a2, in));
}

}  // namespace raster
