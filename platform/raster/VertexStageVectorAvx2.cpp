// The vertex stage eight vertices at a time for AVX2 machines (VertexStageVector.h's groups over
// eight lanes), lane for lane the same IEEE results as the SSE2 build and the scalar loop: the
// file is built with -mavx2 and -ffp-contract=off, so no fused multiply-add.
#include "VertexStage.h"

#if defined(__AVX2__)
#include "VertexStageVector.h"

namespace raster {

namespace {

// Supplies the eight-lane AVX2 operations that the shared vertex group loop is instantiated with.
// Comparisons yield lane masks, which And, Bits and the selects then combine, so a branch becomes
// a choice per lane. The gathers collect one field from eight vertices into a register, and
// Transpose8 with StoreRow8 turns results back into one row per vertex. VertexGroups8 picks the
// instantiation for a setup and hands back the function without running it.
struct VertexLanes8 : FloatLanes8 {
  static F Sub(F a, F b) { return _mm256_sub_ps(a, b); }
  static F Sqrt(F a) { return _mm256_sqrt_ps(a); }
  static F Lt(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_LT_OQ); }
  static F Le(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_LE_OQ); }
  static F Gt(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_GT_OQ); }
  static F Ge(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_GE_OQ); }
  // Unordered, so a NaN lane compares as not equal, as != does in scalar code; the ordered
  // comparisons above give false for NaN.
  static F Neq(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_NEQ_UQ); }
  static F And(F a, F b) { return _mm256_and_ps(a, b); }
  static F Select(F m, F a, F b) { return _mm256_blendv_ps(b, a, m); }
  static F Abs(F a) { return _mm256_andnot_ps(_mm256_set1_ps(-0.0f), a); }
  static I Bits(F m) { return _mm256_castps_si256(m); }
  static I AndI(I a, I b) { return _mm256_and_si256(a, b); }
  static I OrI(I a, I b) { return _mm256_or_si256(a, b); }
  static I SubI(I a, I b) { return _mm256_sub_epi32(a, b); }
  // Blends byte by byte on each byte's top bit, so m must be all ones or all zeros across a lane;
  // Select looks only at the lane's sign bit.
  static I SelectI(I m, I a, I b) { return _mm256_blendv_epi8(b, a, m); }
  static I EqI(I a, I b) { return _mm256_cmpeq_epi32(a, b); }
  static I ShrI(I a, int n) { return _mm256_srli_epi32(a, n); }
  static F Floats(I a) { return _mm256_castsi256_ps(a); }
  using Row8 = __m256;
  // out[k] = lane k of v[0..7]; the usual three rounds of shuffles.
  static void Transpose8(const F* v, Row8* out) {
    F t[8], u[8];
    for (int i = 0; i < 8; i += 2) {
      t[i] = _mm256_unpacklo_ps(v[i], v[i + 1]);
      t[i + 1] = _mm256_unpackhi_ps(v[i], v[i + 1]);
    }
    for (int i = 0; i < 8; i += 4) {
      // The shuffles stay inside each 128-bit half: u[0] holds lane 0 of v[0..3] low and lane 4
      // high, and u[4] the same for v[4..7].
      u[i] = _mm256_shuffle_ps(t[i], t[i + 2], 0x44);
      u[i + 1] = _mm256_shuffle_ps(t[i], t[i + 2], 0xEE);
      u[i + 2] = _mm256_shuffle_ps(t[i + 1], t[i + 3], 0x44);
      u[i + 3] = _mm256_shuffle_ps(t[i + 1], t[i + 3], 0xEE);
    }
    for (int k = 0; k < 4; ++k) {
      // Joining the low halves of u[0] and u[4] completes lane 0; the high halves give lane 4.
      out[k] = _mm256_permute2f128_ps(u[k], u[k + 4], 0x20);
      out[k + 4] = _mm256_permute2f128_ps(u[k], u[k + 4], 0x31);
    }
  }
  template <int Bytes>
  static void StoreRow8(uint8_t* dst, Row8 r) {
    if (Bytes == 32) {
      _mm256_storeu_ps(reinterpret_cast<float*>(dst), r);
    } else {
      Store16<16>(dst, _mm256_castps256_ps128(r));
      // With Bytes 28, the low half is stored as 16 bytes and the upper as 12.
      Store16<Bytes - 16>(dst + 16, _mm256_extractf128_ps(r, 1));
    }
  }
  static F Gather(const uint8_t* const* at, int32_t offset) {
    return _mm256_setr_ps(ReadFloat(at[0] + offset), ReadFloat(at[1] + offset),
                          ReadFloat(at[2] + offset), ReadFloat(at[3] + offset),
                          ReadFloat(at[4] + offset), ReadFloat(at[5] + offset),
                          ReadFloat(at[6] + offset), ReadFloat(at[7] + offset));
  }
  static I GatherI(const uint8_t* const* at, int32_t offset) {
    // A cast, not a conversion: the integer lanes keep the bits as read.
    return _mm256_castps_si256(Gather(at, offset));
  }
};

}  // namespace

VertexRunFn VertexGroups8(const VertexStageSetup& setup) {
  return IsOnePointLight(setup) ? RunVertexGroups<VertexLanes8, OnePointLight>
                                : RunVertexGroups<VertexLanes8, AnyShape>;
}

}  // namespace raster

#endif
