// The eight-pixel span and triangle walk for AVX2, included by PixelStageVectorAvx2.cpp only:
// SpanVector.h's operations lane for lane, eight lanes at a time. The program's triangles are
// small (a few pixels a row), so one group of eight covers most rows where four needed two.
// Lane k of a group at x computes its offset as float(x - x0) + k, which equals the four-pixel
// span's float(x + 4 - x0) + (k - 4) exactly (both are integers far below 2^24), so every pixel
// gets the same bits as there.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "SpanVector.h"

namespace raster {

namespace {

inline __m256 Sat8(__m256 x) {
  return _mm256_min_ps(_mm256_max_ps(x, _mm256_setzero_ps()), _mm256_set1_ps(1.0f));
}

inline __m256i Floor8(__m256 f) {
  f = _mm256_max_ps(f, _mm256_set1_ps(-1073741824.0f));
  f = _mm256_min_ps(f, _mm256_set1_ps(1073741824.0f));
  return _mm256_cvttps_epi32(_mm256_floor_ps(f));
}

inline __m256i DepthMask8(uint32_t func, __m256i z, __m256i stored) {
  const __m256i ones = _mm256_set1_epi32(-1);
  switch (func) {  // both below 2^24, so the signed compares are exact
    case cmp::Never: return _mm256_setzero_si256();
    case cmp::Less: return _mm256_cmpgt_epi32(stored, z);
    case cmp::Equal: return _mm256_cmpeq_epi32(z, stored);
    case cmp::LessEqual: return _mm256_xor_si256(_mm256_cmpgt_epi32(z, stored), ones);
    case cmp::Greater: return _mm256_cmpgt_epi32(z, stored);
    case cmp::NotEqual: return _mm256_xor_si256(_mm256_cmpeq_epi32(z, stored), ones);
    case cmp::GreaterEqual: return _mm256_xor_si256(_mm256_cmpgt_epi32(stored, z), ones);
    default: return ones;
  }
}

inline __m256 Plane8(float ref, float dx, __m256 off) {
  return _mm256_add_ps(_mm256_set1_ps(ref), _mm256_mul_ps(_mm256_set1_ps(dx), off));
}

inline __m256 Unorm8(__m256i texels, int shift) {
  const __m256i c = _mm256_and_si256(_mm256_srli_epi32(texels, shift), _mm256_set1_epi32(0xFF));
  return _mm256_mul_ps(_mm256_cvtepi32_ps(c), _mm256_set1_ps(kInv255));
}

inline __m256i Quantize8(__m256 c, float scale) {
  return _mm256_cvttps_epi32(
      _mm256_add_ps(_mm256_mul_ps(c, _mm256_set1_ps(scale)), _mm256_set1_ps(0.5f)));
}

alignas(32) constexpr int32_t kLaneMasks8[16] = {-1, -1, -1, -1, -1, -1, -1, -1,
                                                 0,  0,  0,  0,  0,  0,  0,  0};

// Power-of-two wrap sampling only (kAddress 0 of SpanVector); the rest stays four-wide.
template <bool k565, bool kTextured>
inline __attribute__((always_inline)) void SpanVector8(const TriConsts& px, const TriSetup& t,
                                                       int32_t y, int32_t x0, int32_t x1) {
  const float fy = static_cast<float>(y - px.y0);
  const float zRow = t.z.ref + t.z.dy * fy;
  const float qRow = t.q.ref + t.q.dy * fy;
  constexpr int kUsed = kAttrA + 1;
  float row[kUsed];
  for (int k = kTextured ? 0 : kAttrR; k < kUsed; ++k) row[k] = t.attr[k].ref + t.attr[k].dy * fy;

  uint8_t* crow = px.color + static_cast<int64_t>(y) * px.pitch;
  uint32_t* drow =
      px.depth ? reinterpret_cast<uint32_t*>(px.depth + static_cast<int64_t>(y) * px.depthPitch)
               : nullptr;
  const __m256i texMaskU = _mm256_set1_epi32(px.width - 1);
  const __m256i texMaskV = _mm256_set1_epi32(px.height - 1);
  const __m128i texShift = _mm_cvtsi32_si128(px.texShift);
  const __m256 lanes = _mm256_set_ps(7.0f, 6.0f, 5.0f, 4.0f, 3.0f, 2.0f, 1.0f, 0.0f);

  for (int32_t x = x0; x <= x1; x += 8) {
    const int n = x1 - x + 1 < 8 ? x1 - x + 1 : 8;
    // Eight pixels inside the row are read and written whole even when fewer are covered: the
    // others are written back unchanged, and no other thread touches this row.
    const bool whole = x + 7 < px.rowPixels;
    __m256i live = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kLaneMasks8 + 8 - n));
    const __m256 off = _mm256_add_ps(_mm256_set1_ps(static_cast<float>(x - px.x0)), lanes);

    __m256 z = Plane8(zRow, px.zDx, off);
    z = _mm256_min_ps(_mm256_max_ps(z, _mm256_setzero_ps()), _mm256_set1_ps(1.0f));
    const __m256i z24 = _mm256_cvttps_epi32(_mm256_min_ps(
        _mm256_add_ps(_mm256_mul_ps(z, _mm256_set1_ps(16777215.0f)), _mm256_set1_ps(0.5f)),
        _mm256_set1_ps(16777215.0f)));
    alignas(32) uint32_t oldDepth[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    __m256i oldD = _mm256_setzero_si256();
    if (drow) {
      if (whole) {
        oldD = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(drow + x));
      } else {
        for (int k = 0; k < n; ++k) oldDepth[k] = drow[x + k];
        oldD = _mm256_load_si256(reinterpret_cast<const __m256i*>(oldDepth));
      }
      live = _mm256_and_si256(live, DepthMask8(px.zFunc, z24, _mm256_srli_epi32(oldD, 8)));
      if (_mm256_testz_si256(live, live)) continue;
    }

    const __m256 q = _mm256_max_ps(Plane8(qRow, px.qDx, off), _mm256_set1_ps(1e-30f));
    const __m256 w = _mm256_div_ps(_mm256_set1_ps(1.0f), q);
    __m256 r, g, b, a;
    if (px.flat) {
      r = _mm256_set1_ps(px.flatDiffuse[0]);
      g = _mm256_set1_ps(px.flatDiffuse[1]);
      b = _mm256_set1_ps(px.flatDiffuse[2]);
      a = _mm256_set1_ps(px.flatDiffuse[3]);
    } else {
      r = Sat8(_mm256_mul_ps(Plane8(row[kAttrR], px.dx[kAttrR], off), w));
      g = Sat8(_mm256_mul_ps(Plane8(row[kAttrG], px.dx[kAttrG], off), w));
      b = Sat8(_mm256_mul_ps(Plane8(row[kAttrB], px.dx[kAttrB], off), w));
      a = Sat8(_mm256_mul_ps(Plane8(row[kAttrA], px.dx[kAttrA], off), w));
    }
    if (kTextured) {
      const __m256 u = _mm256_mul_ps(Plane8(row[kAttrU], px.dx[kAttrU], off), w);
      const __m256 v = _mm256_mul_ps(Plane8(row[kAttrV], px.dx[kAttrV], off), w);
      const __m256i iu = Floor8(_mm256_mul_ps(u, _mm256_set1_ps(px.fWidth)));
      const __m256i iv = Floor8(_mm256_mul_ps(v, _mm256_set1_ps(px.fHeight)));
      const __m256i at = _mm256_add_epi32(_mm256_sll_epi32(_mm256_and_si256(iv, texMaskV), texShift),
                                          _mm256_and_si256(iu, texMaskU));
      // Only the live lanes are fetched: the others may be far outside the triangle.
      const __m256i tx = _mm256_or_si256(
          _mm256_mask_i32gather_epi32(_mm256_setzero_si256(),
                                      reinterpret_cast<const int*>(px.pixels), at, live, 4),
          _mm256_set1_epi32(static_cast<int32_t>(px.alphaOr)));
      r = _mm256_mul_ps(Unorm8(tx, 16), r);
      g = _mm256_mul_ps(Unorm8(tx, 8), g);
      b = _mm256_mul_ps(Unorm8(tx, 0), b);
      a = Unorm8(tx, 24);
    }

    const __m256i m = live;
    if (k565) {
      const __m256i pix = _mm256_or_si256(
          _mm256_or_si256(_mm256_slli_epi32(Quantize8(r, 31.0f), 11),
                          _mm256_slli_epi32(Quantize8(g, 63.0f), 5)),
          Quantize8(b, 31.0f));
      // packus works within each 128-bit half: pick the two low quadwords back together.
      const __m128i pix16 = _mm256_castsi256_si128(
          _mm256_permute4x64_epi64(_mm256_packus_epi32(pix, _mm256_setzero_si256()), 0x08));
      const __m128i m16 = _mm256_castsi256_si128(
          _mm256_permute4x64_epi64(_mm256_packs_epi32(m, _mm256_setzero_si256()), 0x08));
      uint16_t* dst = reinterpret_cast<uint16_t*>(crow) + x;
      if (whole) {
        const __m128i o = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst),
                         _mm_or_si128(_mm_and_si128(m16, pix16), _mm_andnot_si128(m16, o)));
      } else {
        alignas(16) uint16_t out[8], keep[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(out), pix16);
        _mm_store_si128(reinterpret_cast<__m128i*>(keep), m16);
        for (int k = 0; k < n; ++k)
          if (keep[k]) dst[k] = out[k];
      }
    } else {
      __m256i alpha = _mm256_slli_epi32(Quantize8(a, 255.0f), 24);
      if (px.x8) alpha = _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u));
      const __m256i pix = _mm256_or_si256(
          _mm256_or_si256(alpha, _mm256_slli_epi32(Quantize8(r, 255.0f), 16)),
          _mm256_or_si256(_mm256_slli_epi32(Quantize8(g, 255.0f), 8), Quantize8(b, 255.0f)));
      uint32_t* dst = reinterpret_cast<uint32_t*>(crow) + x;
      if (whole) {
        const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), _mm256_blendv_epi8(old, pix, m));
      } else {
        alignas(32) uint32_t out[8], keep[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(out), pix);
        _mm256_store_si256(reinterpret_cast<__m256i*>(keep), m);
        for (int k = 0; k < n; ++k)
          if (keep[k]) dst[k] = out[k];
      }
    }
    if (drow && px.depthWrite) {
      const __m256i newD = _mm256_or_si256(_mm256_slli_epi32(z24, 8),
                                           _mm256_and_si256(oldD, _mm256_set1_epi32(0xFF)));
      const __m256i merged = _mm256_blendv_epi8(oldD, newD, m);
      if (whole) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(drow + x), merged);
      } else {
        _mm256_store_si256(reinterpret_cast<__m256i*>(oldDepth), merged);
        for (int k = 0; k < n; ++k) drow[x + k] = oldDepth[k];
      }
    }
  }
}

template <bool k565, bool kTextured>
void TriangleVector8(const PixelContext& px, const TriSetup& t, int32_t yBegin, int32_t yEnd) {
  TriConsts c;
  MakeTriConsts(px, t, &c);
  const int32_t y0 = yBegin > t.y0 ? yBegin : t.y0;
  const int32_t y1 = yEnd - 1 < t.y1 ? yEnd - 1 : t.y1;
  for (int32_t y = y0; y <= y1; ++y) {
    int64_t lo, hi;
    RowSpan(t, y, &lo, &hi);
    if (lo <= hi)
      SpanVector8<k565, kTextured>(c, t, y, static_cast<int32_t>(lo), static_cast<int32_t>(hi));
  }
}

}  // namespace

}  // namespace raster
