// The four-pixel span and triangle walk, included by PixelStageVector.cpp (SSE2) and by
// PixelStageVectorAvx2.cpp (the same operations in AVX2's encoding, plus a gather and SSE4.1's
// floor and packing where they give the same bits). Everything here is local to the file that
// includes it, so the two builds never share a function.
#pragma once

#include <emmintrin.h>
#if defined(__AVX2__)
#include <immintrin.h>
#endif

#include <cstdint>

#include "PixelStage.h"

namespace raster {

namespace {

inline __m128 Sat4(__m128 x) {
  // max(x, 0) gives 0 for NaN (the second operand), like the scalar Sat.
  return _mm_min_ps(_mm_max_ps(x, _mm_setzero_ps()), _mm_set1_ps(1.0f));
}

// floor() as int32 with the scalar FloorToInt's pinning of huge and NaN values.
inline __m128i Floor4(__m128 f) {
  f = _mm_max_ps(f, _mm_set1_ps(-1073741824.0f));
  f = _mm_min_ps(f, _mm_set1_ps(1073741824.0f));
#if defined(__AVX2__)
  return _mm_cvttps_epi32(_mm_floor_ps(f));  // exact: the floor of a pinned value is an integer
#endif
  const __m128i i = _mm_cvttps_epi32(f);
  const __m128 back = _mm_cvtepi32_ps(i);
  return _mm_add_epi32(i, _mm_castps_si128(_mm_cmpgt_ps(back, f)));  // -1 where truncated up
}

inline __m128i DepthMask(uint32_t func, __m128i z, __m128i stored) {
  const __m128i ones = _mm_set1_epi32(-1);
  switch (func) {  // both below 2^24, so the signed compares are exact
    case cmp::Never: return _mm_setzero_si128();
    case cmp::Less: return _mm_cmplt_epi32(z, stored);
    case cmp::Equal: return _mm_cmpeq_epi32(z, stored);
    case cmp::LessEqual: return _mm_xor_si128(_mm_cmpgt_epi32(z, stored), ones);
    case cmp::Greater: return _mm_cmpgt_epi32(z, stored);
    case cmp::NotEqual: return _mm_xor_si128(_mm_cmpeq_epi32(z, stored), ones);
    case cmp::GreaterEqual: return _mm_xor_si128(_mm_cmplt_epi32(z, stored), ones);
    default: return ones;
  }
}

inline __m128 Plane(float ref, float dx, __m128 off) {
  return _mm_add_ps(_mm_set1_ps(ref), _mm_mul_ps(_mm_set1_ps(dx), off));
}

inline __m128 Unorm(__m128i texels, int shift) {
  const __m128i c = _mm_and_si128(_mm_srli_epi32(texels, shift), _mm_set1_epi32(0xFF));
  return _mm_mul_ps(_mm_cvtepi32_ps(c), _mm_set1_ps(kInv255));
}

inline __m128i Quantize(__m128 c, float scale) {
  return _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(c, _mm_set1_ps(scale)), _mm_set1_ps(0.5f)));
}

// What every row of one triangle shares, read once: the stores into the colour and depth rows
// could otherwise alias the context and make the compiler fetch it again for each group.
struct TriConsts {
  uint8_t* color;
  int64_t pitch;
  uint8_t* depth;
  int64_t depthPitch;
  int32_t rowPixels;
  uint32_t zFunc;
  bool depthWrite;
  bool x8;
  bool flat;
  const uint32_t* pixels;
  int32_t width, height;
  float fWidth, fHeight;
  uint32_t addressU, addressV, border, alphaOr;
  int texShift;
  int32_t x0, y0;
  float zDx, qDx;
  float dx[kAttrA + 1];
  float flatDiffuse[4];
};

inline void MakeTriConsts(const PixelContext& px, const TriSetup& t, TriConsts* c) {
  c->color = px.color;
  c->pitch = px.pitch;
  c->depth = px.depth;
  c->depthPitch = px.depthPitch;
  c->rowPixels = px.rowPixels;
  c->zFunc = px.zFunc;
  c->depthWrite = px.depthWrite;
  c->x8 = px.format == format::X8R8G8B8;
  c->flat = t.flat;
  const Sampler& sm = px.sampler;
  c->pixels = sm.pixels;
  c->width = sm.width;
  c->height = sm.height;
  c->fWidth = sm.fWidth;
  c->fHeight = sm.fHeight;
  c->addressU = sm.addressU;
  c->addressV = sm.addressV;
  c->border = sm.border;
  c->alphaOr = sm.alphaOr;
  c->texShift = px.texShift;
  c->x0 = t.x0;
  c->y0 = t.y0;
  c->zDx = t.z.dx;
  c->qDx = t.q.dx;
  for (int k = 0; k <= kAttrA; ++k) c->dx[k] = t.attr[k].dx;
  for (int k = 0; k < 4; ++k) c->flatDiffuse[k] = t.flatDiffuse[k];
}

// kAddress: 0 = power-of-two wrap on both axes (a mask), 1 = anything else (per lane).
template <bool k565, bool kTextured, int kAddress>
inline __attribute__((always_inline)) void SpanVector(const TriConsts& px, const TriSetup& t,
                                                      int32_t y, int32_t x0, int32_t x1) {
  const float fy = static_cast<float>(y - px.y0);
  // Row values exactly as the general span computes them.
  const float zRow = t.z.ref + t.z.dy * fy;
  const float qRow = t.q.ref + t.q.dy * fy;
  // Only what this span reads: u, v and the diffuse colour (attributes 0..5).
  constexpr int kUsed = kAttrA + 1;
  float row[kUsed];
  for (int k = kTextured ? 0 : kAttrR; k < kUsed; ++k) row[k] = t.attr[k].ref + t.attr[k].dy * fy;

  uint8_t* crow = px.color + static_cast<int64_t>(y) * px.pitch;
  uint32_t* drow =
      px.depth ? reinterpret_cast<uint32_t*>(px.depth + static_cast<int64_t>(y) * px.depthPitch)
               : nullptr;
  const TriConsts& sm = px;
  const int texShift = px.texShift;
  const __m128i texMaskU = _mm_set1_epi32(sm.width - 1), texMaskV = _mm_set1_epi32(sm.height - 1);
  const __m128 lanes = _mm_set_ps(3.0f, 2.0f, 1.0f, 0.0f);

  for (int32_t x = x0; x <= x1; x += 4) {
    const int n = x1 - x + 1 < 4 ? x1 - x + 1 : 4;
    // Four pixels inside the row can be read and written whole even when fewer are covered:
    // the others are written back unchanged, and no other thread touches this row.
    const bool whole = x + 3 < px.rowPixels;
    static const int32_t kLaneMasks[5][4] = {
        {0, 0, 0, 0}, {-1, 0, 0, 0}, {-1, -1, 0, 0}, {-1, -1, -1, 0}, {-1, -1, -1, -1}};
    __m128i live = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLaneMasks[n]));
    const __m128 off = _mm_add_ps(_mm_set1_ps(static_cast<float>(x - px.x0)), lanes);

    // Depth: min/max clamp then round, equal to DepthTo24 for every input.
    __m128 z = Plane(zRow, px.zDx, off);
    z = _mm_min_ps(_mm_max_ps(z, _mm_setzero_ps()), _mm_set1_ps(1.0f));
    const __m128i z24 = _mm_cvttps_epi32(_mm_min_ps(
        _mm_add_ps(_mm_mul_ps(z, _mm_set1_ps(16777215.0f)), _mm_set1_ps(0.5f)),
        _mm_set1_ps(16777215.0f)));
    // Groups at the row's very end go pixel by pixel so nothing past the row is touched.
    alignas(16) uint32_t oldDepth[4] = {0, 0, 0, 0};
    __m128i oldD = _mm_setzero_si128();
    if (drow) {
      if (whole) {
        oldD = _mm_loadu_si128(reinterpret_cast<const __m128i*>(drow + x));
      } else {
        for (int k = 0; k < n; ++k) oldDepth[k] = drow[x + k];
        oldD = _mm_load_si128(reinterpret_cast<const __m128i*>(oldDepth));
      }
      const __m128i stored = _mm_srli_epi32(oldD, 8);
      live = _mm_and_si128(live, DepthMask(px.zFunc, z24, stored));
      if (_mm_movemask_epi8(live) == 0) continue;
    }

    const __m128 q = _mm_max_ps(Plane(qRow, px.qDx, off), _mm_set1_ps(1e-30f));
    const __m128 w = _mm_div_ps(_mm_set1_ps(1.0f), q);
    __m128 r, g, b, a;
    if (px.flat) {
      r = _mm_set1_ps(px.flatDiffuse[0]);
      g = _mm_set1_ps(px.flatDiffuse[1]);
      b = _mm_set1_ps(px.flatDiffuse[2]);
      a = _mm_set1_ps(px.flatDiffuse[3]);
    } else {
      r = Sat4(_mm_mul_ps(Plane(row[kAttrR], px.dx[kAttrR], off), w));
      g = Sat4(_mm_mul_ps(Plane(row[kAttrG], px.dx[kAttrG], off), w));
      b = Sat4(_mm_mul_ps(Plane(row[kAttrB], px.dx[kAttrB], off), w));
      a = Sat4(_mm_mul_ps(Plane(row[kAttrA], px.dx[kAttrA], off), w));
    }
    if (kTextured) {
      const __m128 u = _mm_mul_ps(Plane(row[kAttrU], px.dx[kAttrU], off), w);
      const __m128 v = _mm_mul_ps(Plane(row[kAttrV], px.dx[kAttrV], off), w);
      const __m128i iu = Floor4(_mm_mul_ps(u, _mm_set1_ps(sm.fWidth)));
      const __m128i iv = Floor4(_mm_mul_ps(v, _mm_set1_ps(sm.fHeight)));
      alignas(16) uint32_t texel[4];
      if (kAddress == 0) {
        alignas(16) int32_t index[4];
        const __m128i tu = _mm_and_si128(iu, texMaskU), tv = _mm_and_si128(iv, texMaskV);
        const __m128i at = _mm_add_epi32(_mm_slli_epi32(tv, texShift), tu);
#if defined(__AVX2__)
        const __m128i fetched = _mm_or_si128(
            _mm_i32gather_epi32(reinterpret_cast<const int*>(sm.pixels), at, 4),
            _mm_set1_epi32(static_cast<int32_t>(sm.alphaOr)));
        _mm_store_si128(reinterpret_cast<__m128i*>(texel), fetched);
        (void)index;
#else
        _mm_store_si128(reinterpret_cast<__m128i*>(index), at);
        for (int k = 0; k < 4; ++k) texel[k] = sm.pixels[index[k]] | sm.alphaOr;
#endif
      } else {
        alignas(16) int32_t cu[4], cv[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(cu), iu);
        _mm_store_si128(reinterpret_cast<__m128i*>(cv), iv);
        for (int k = 0; k < 4; ++k) {
          const int32_t tx = Address(cu[k], sm.width, sm.addressU);
          const int32_t ty = Address(cv[k], sm.height, sm.addressV);
          texel[k] = (tx < 0 || ty < 0)
                         ? sm.border
                         : sm.pixels[static_cast<size_t>(ty) * sm.width + tx] | sm.alphaOr;
        }
      }
      const __m128i tx = _mm_load_si128(reinterpret_cast<const __m128i*>(texel));
      // MODULATE(texture, diffuse) and SELECTARG1(texture) for alpha. Both factors lie in 0..1,
      // so the general span's saturation of the results changes nothing and is left out.
      r = _mm_mul_ps(Unorm(tx, 16), r);
      g = _mm_mul_ps(Unorm(tx, 8), g);
      b = _mm_mul_ps(Unorm(tx, 0), b);
      a = Unorm(tx, 24);
    }

    const __m128i m = live;
    if (k565) {
      const __m128i pix = _mm_or_si128(
          _mm_or_si128(_mm_slli_epi32(Quantize(r, 31.0f), 11), _mm_slli_epi32(Quantize(g, 63.0f), 5)),
          Quantize(b, 31.0f));
      // To 16 bits: the signed saturating pack is exact after moving 0..65535 to -32768..32767.
#if defined(__AVX2__)
      const __m128i pix16 = _mm_packus_epi32(pix, _mm_setzero_si128());
#else
      const __m128i bias = _mm_set1_epi32(0x8000);
      const __m128i pix16 = _mm_add_epi16(
          _mm_packs_epi32(_mm_sub_epi32(pix, bias), _mm_setzero_si128()), _mm_set1_epi16(-32768));
#endif
      const __m128i m16 = _mm_packs_epi32(m, _mm_setzero_si128());
      uint16_t* dst = reinterpret_cast<uint16_t*>(crow) + x;
      if (whole) {
        const __m128i o = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(dst));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst),
                         _mm_or_si128(_mm_and_si128(m16, pix16), _mm_andnot_si128(m16, o)));
      } else {
        alignas(16) uint16_t out[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(out), pix16);
        alignas(16) uint16_t keep[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(keep), m16);
        for (int k = 0; k < n; ++k)
          if (keep[k]) dst[k] = out[k];
      }
    } else {
      __m128i alpha = _mm_slli_epi32(Quantize(a, 255.0f), 24);
      if (px.x8) alpha = _mm_set1_epi32(static_cast<int32_t>(0xFF000000u));
      const __m128i pix = _mm_or_si128(
          _mm_or_si128(alpha, _mm_slli_epi32(Quantize(r, 255.0f), 16)),
          _mm_or_si128(_mm_slli_epi32(Quantize(g, 255.0f), 8), Quantize(b, 255.0f)));
      uint32_t* dst = reinterpret_cast<uint32_t*>(crow) + x;
      if (whole) {
        const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst),
                         _mm_or_si128(_mm_and_si128(m, pix), _mm_andnot_si128(m, old)));
      } else {
        alignas(16) uint32_t out[4], keep[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(out), pix);
        _mm_store_si128(reinterpret_cast<__m128i*>(keep), m);
        for (int k = 0; k < n; ++k)
          if (keep[k]) dst[k] = out[k];
      }
    }
    if (drow && px.depthWrite) {
      const __m128i newD =
          _mm_or_si128(_mm_slli_epi32(z24, 8), _mm_and_si128(oldD, _mm_set1_epi32(0xFF)));
      const __m128i merged = _mm_or_si128(_mm_and_si128(m, newD), _mm_andnot_si128(m, oldD));
      if (whole) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(drow + x), merged);
      } else {
        _mm_store_si128(reinterpret_cast<__m128i*>(oldDepth), merged);
        for (int k = 0; k < n; ++k) drow[x + k] = oldDepth[k];
      }
    }
  }
}


// One triangle's rows yBegin <= y < yEnd, each row's span from the edge equations as
// RasteriseRows finds it, drawn as SpanVector draws it.
template <bool k565, bool kTextured, int kAddress>
void TriangleVector(const PixelContext& px, const TriSetup& t, int32_t yBegin, int32_t yEnd) {
  TriConsts c;
  MakeTriConsts(px, t, &c);
  const int32_t y0 = yBegin > t.y0 ? yBegin : t.y0;
  const int32_t y1 = yEnd - 1 < t.y1 ? yEnd - 1 : t.y1;
  for (int32_t y = y0; y <= y1; ++y) {
    int64_t lo, hi;
    RowSpan(t, y, &lo, &hi);
    if (lo <= hi)
      SpanVector<k565, kTextured, kAddress>(c, t, y, static_cast<int32_t>(lo),
                                            static_cast<int32_t>(hi));
  }
}

}  // namespace

}  // namespace raster
