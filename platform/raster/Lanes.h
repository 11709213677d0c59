// The float lanes both vector stages build on (the vertex groups and the spans): four lanes of
// SSE2 always, eight of AVX2 in the files built for it. Local to each file that includes it, as
// the two builds must never share a function.
#pragma once

#include <emmintrin.h>
#if defined(__AVX2__)
#include <immintrin.h>
#endif

#include <cstdint>

namespace raster {

namespace {

struct FloatLanes4 {
  static constexpr int kN = 4;
  using F = __m128;
  using I = __m128i;
  static F Set(float v) { return _mm_set1_ps(v); }
  static F Zero() { return _mm_setzero_ps(); }
  static F Add(F a, F b) { return _mm_add_ps(a, b); }
  static F Mul(F a, F b) { return _mm_mul_ps(a, b); }
  static F Div(F a, F b) { return _mm_div_ps(a, b); }
  static F Min(F a, F b) { return _mm_min_ps(a, b); }  // a < b ? a : b
  static F Max(F a, F b) { return _mm_max_ps(a, b); }  // a > b ? a : b
  static I SetI(int32_t v) { return _mm_set1_epi32(v); }
  static I Trunc(F a) { return _mm_cvttps_epi32(a); }
  static F ToF(I a) { return _mm_cvtepi32_ps(a); }
};

#if defined(__AVX2__)
struct FloatLanes8 {
  static constexpr int kN = 8;
  using F = __m256;
  using I = __m256i;
  static F Set(float v) { return _mm256_set1_ps(v); }
  static F Zero() { return _mm256_setzero_ps(); }
  static F Add(F a, F b) { return _mm256_add_ps(a, b); }
  static F Mul(F a, F b) { return _mm256_mul_ps(a, b); }
  static F Div(F a, F b) { return _mm256_div_ps(a, b); }
  static F Min(F a, F b) { return _mm256_min_ps(a, b); }
  static F Max(F a, F b) { return _mm256_max_ps(a, b); }
  static I SetI(int32_t v) { return _mm256_set1_epi32(v); }
  static I Trunc(F a) { return _mm256_cvttps_epi32(a); }
  static F ToF(I a) { return _mm256_cvtepi32_ps(a); }
};
#endif

}  // namespace

}  // namespace raster
