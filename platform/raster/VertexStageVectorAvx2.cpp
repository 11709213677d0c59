// The vertex stage eight vertices at a time for AVX2 machines (VertexStageVector.h's groups over
// eight lanes), lane for lane the same IEEE results as the SSE2 build and the scalar loop: the
// file is built with -mavx2 and -ffp-contract=off, so no fused multiply-add.
#include "VertexStage.h"

#if defined(__AVX2__)
#include "VertexStageVector.h"

namespace raster {

namespace {

struct VertexLanes8 {
  static constexpr int kN = 8;
  using F = __m256;
  using I = __m256i;
  static F Set(float v) { return _mm256_set1_ps(v); }
  static F Zero() { return _mm256_setzero_ps(); }
  static F Add(F a, F b) { return _mm256_add_ps(a, b); }
  static F Sub(F a, F b) { return _mm256_sub_ps(a, b); }
  static F Mul(F a, F b) { return _mm256_mul_ps(a, b); }
  static F Div(F a, F b) { return _mm256_div_ps(a, b); }
  static F Sqrt(F a) { return _mm256_sqrt_ps(a); }
  static F Min(F a, F b) { return _mm256_min_ps(a, b); }
  static F Max(F a, F b) { return _mm256_max_ps(a, b); }
  static F Lt(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_LT_OQ); }
  static F Le(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_LE_OQ); }
  static F Gt(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_GT_OQ); }
  static F Ge(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_GE_OQ); }
  static F Neq(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_NEQ_UQ); }
  static F And(F a, F b) { return _mm256_and_ps(a, b); }
  static F AndNot(F a, F b) { return _mm256_andnot_ps(a, b); }
  static F Select(F m, F a, F b) { return _mm256_blendv_ps(b, a, m); }
  static F Abs(F a) { return _mm256_andnot_ps(_mm256_set1_ps(-0.0f), a); }
  static I Bits(F m) { return _mm256_castps_si256(m); }
  static I SetI(int32_t v) { return _mm256_set1_epi32(v); }
  static I AndI(I a, I b) { return _mm256_and_si256(a, b); }
  static I OrI(I a, I b) { return _mm256_or_si256(a, b); }
  static I SubI(I a, I b) { return _mm256_sub_epi32(a, b); }
  static I SelectI(I m, I a, I b) { return _mm256_blendv_epi8(b, a, m); }
  static I EqI(I a, I b) { return _mm256_cmpeq_epi32(a, b); }
  static I ShrI(I a, int n) { return _mm256_srli_epi32(a, n); }
  static I Trunc(F a) { return _mm256_cvttps_epi32(a); }
  static F ToF(I a) { return _mm256_cvtepi32_ps(a); }
  static F Floats(I a) { return _mm256_castsi256_ps(a); }
  static void Transpose4(const F* v, __m128* out) {
    for (int h = 0; h < 2; ++h) {
      __m128 a = h ? _mm256_extractf128_ps(v[0], 1) : _mm256_castps256_ps128(v[0]);
      __m128 b = h ? _mm256_extractf128_ps(v[1], 1) : _mm256_castps256_ps128(v[1]);
      __m128 c = h ? _mm256_extractf128_ps(v[2], 1) : _mm256_castps256_ps128(v[2]);
      __m128 d = h ? _mm256_extractf128_ps(v[3], 1) : _mm256_castps256_ps128(v[3]);
      _MM_TRANSPOSE4_PS(a, b, c, d);
      out[4 * h + 0] = a, out[4 * h + 1] = b, out[4 * h + 2] = c, out[4 * h + 3] = d;
    }
  }
  static F Gather(const uint8_t* const* at, int32_t offset) {
    return _mm256_setr_ps(ReadFloat(at[0] + offset), ReadFloat(at[1] + offset),
                          ReadFloat(at[2] + offset), ReadFloat(at[3] + offset),
                          ReadFloat(at[4] + offset), ReadFloat(at[5] + offset),
                          ReadFloat(at[6] + offset), ReadFloat(at[7] + offset));
  }
  static I GatherI(const uint8_t* const* at, int32_t offset) {
    return _mm256_castps_si256(Gather(at, offset));
  }
};

}  // namespace

void RunVertexGroups8(const VertexStageSetup& setup, const uint8_t* data, uint32_t stride,
                      uint32_t first, uint32_t count, ClipVertex* cv, ScreenVertex* sv) {
  RunVertexGroups<VertexLanes8>(setup, data, stride, first, count, cv, sv);
}

}  // namespace raster

#endif
