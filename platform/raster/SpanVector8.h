// Eight lanes of AVX2 for SpanVector.h's span, included by PixelStageVectorAvx2.cpp only. The
// program's triangles are small (a few pixels a row), so one group of eight covers most rows
// where four needed two.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "SpanVector.h"

namespace raster {

namespace {

struct Lanes8 : FloatLanes8 {
  static F Rcp(F a) { return _mm256_rcp_ps(a); }  // approximate: only for prefetch addresses
  static F Lanes() { return _mm256_set_ps(7.0f, 6.0f, 5.0f, 4.0f, 3.0f, 2.0f, 1.0f, 0.0f); }
  static I ZeroI() { return _mm256_setzero_si256(); }
  static I And(I a, I b) { return _mm256_and_si256(a, b); }
  static I Or(I a, I b) { return _mm256_or_si256(a, b); }
  static I AndNot(I a, I b) { return _mm256_andnot_si256(a, b); }
  static I Xor(I a, I b) { return _mm256_xor_si256(a, b); }
  static I AddI(I a, I b) { return _mm256_add_epi32(a, b); }
  static I Shl(I a, int n) { return _mm256_sll_epi32(a, _mm_cvtsi32_si128(n)); }
  static I Shr(I a, int n) { return _mm256_srl_epi32(a, _mm_cvtsi32_si128(n)); }
  static I CmpGt(I a, I b) { return _mm256_cmpgt_epi32(a, b); }
  static I CmpEq(I a, I b) { return _mm256_cmpeq_epi32(a, b); }
  static bool Any(I m) { return !_mm256_testz_si256(m, m); }
  static uint32_t SignBits(I m) { return uint32_t(_mm256_movemask_ps(_mm256_castsi256_ps(m))); }
  static I MulLo(I a, I b) { return _mm256_mullo_epi32(a, b); }
  static I Load(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
  static void Store(void* p, I v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }
  static I Floor(F f) { return _mm256_cvttps_epi32(_mm256_floor_ps(f)); }
  static I Gather(const uint32_t* pixels, I at, I live) {
    return _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), reinterpret_cast<const int*>(pixels),
                                       at, live, 4);
  }
  // packus works within each 128-bit half: the two low quadwords are picked back together.
  static void Pack16(I pix, I mask, uint16_t* pixOut, uint16_t* maskOut) {
    const __m256i p = _mm256_permute4x64_epi64(_mm256_packus_epi32(pix, _mm256_setzero_si256()), 0x08);
    const __m256i m = _mm256_permute4x64_epi64(_mm256_packs_epi32(mask, _mm256_setzero_si256()), 0x08);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixOut), _mm256_castsi256_si128(p));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(maskOut), _mm256_castsi256_si128(m));
  }
  static void Merge16(uint16_t* dst, const uint16_t* pix, const uint16_t* mask) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pix));
    const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask));
    const __m128i o = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst),
                     _mm_or_si128(_mm_and_si128(m, p), _mm_andnot_si128(m, o)));
  }
};

}  // namespace

}  // namespace raster
