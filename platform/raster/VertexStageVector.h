// The vertex stage over groups of vertices, written once over a lane type: VertexLanes4 (SSE2,
// here) and VertexLanes8 (AVX2, VertexStageVectorAvx2.cpp). Included by VertexStageVector.cpp and
// VertexStageVectorAvx2.cpp only; everything here is local to the file that includes it.
//
// A group is read into structure-of-arrays form and every lane then does exactly the float
// operations RunVertexStage's scalar loop (with LightVertex, Outcode and ProjectVertex) does for
// one vertex, in the same order: IEEE add, mul, div and sqrt, no estimates, no fused multiply-add
// (both files build with -ffp-contract=off). Branches of the scalar code on the vertex's values
// become per-lane selects; branches on the draw's states are taken once per group. So the bits
// are the scalar path's at every width.
#pragma once

#include <emmintrin.h>
#if defined(__AVX2__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "Lanes.h"
#include "RasterConstants.h"
#include "VertexStage.h"

namespace raster {

namespace {

// The first Bytes (16, 12 or 8) bytes of v at dst.
template <int Bytes>
inline void Store16(uint8_t* dst, __m128 v) {
  float* p = reinterpret_cast<float*>(dst);
  if (Bytes == 16) {
    _mm_storeu_ps(p, v);
  } else {
    _mm_storel_pi(reinterpret_cast<__m64*>(p), v);
    if (Bytes == 12) _mm_store_ss(p + 2, _mm_movehl_ps(v, v));
  }
}

struct VertexLanes4 : FloatLanes4 {
  static F Sub(F a, F b) { return _mm_sub_ps(a, b); }
  static F Sqrt(F a) { return _mm_sqrt_ps(a); }
  // Masks: all ones where the comparison holds (false for NaN, except Neq).
  static F Lt(F a, F b) { return _mm_cmplt_ps(a, b); }
  static F Le(F a, F b) { return _mm_cmple_ps(a, b); }
  static F Gt(F a, F b) { return _mm_cmpgt_ps(a, b); }
  static F Ge(F a, F b) { return _mm_cmpge_ps(a, b); }
  static F Neq(F a, F b) { return _mm_cmpneq_ps(a, b); }
  static F And(F a, F b) { return _mm_and_ps(a, b); }
  static F Select(F m, F a, F b) { return _mm_or_ps(_mm_and_ps(m, a), _mm_andnot_ps(m, b)); }
  static F Abs(F a) { return _mm_andnot_ps(_mm_set1_ps(-0.0f), a); }
  static I Bits(F m) { return _mm_castps_si128(m); }
  static I AndI(I a, I b) { return _mm_and_si128(a, b); }
  static I OrI(I a, I b) { return _mm_or_si128(a, b); }
  static I SubI(I a, I b) { return _mm_sub_epi32(a, b); }
  static I SelectI(I m, I a, I b) { return _mm_or_si128(_mm_and_si128(m, a), _mm_andnot_si128(m, b)); }
  static I EqI(I a, I b) { return _mm_cmpeq_epi32(a, b); }
  static I ShrI(I a, int n) { return _mm_srli_epi32(a, n); }
  static F Floats(I a) { return _mm_castsi128_ps(a); }
  // Lane k's v[0..7] (a run of eight fields), as two halves.
  struct Row8 {
    __m128 lo, hi;
  };
  static void Transpose8(const F* v, Row8* out) {
    for (int h = 0; h < 2; ++h) {
      __m128 a = v[4 * h], b = v[4 * h + 1], c = v[4 * h + 2], d = v[4 * h + 3];
      _MM_TRANSPOSE4_PS(a, b, c, d);
      (h ? out[0].hi : out[0].lo) = a;
      (h ? out[1].hi : out[1].lo) = b;
      (h ? out[2].hi : out[2].lo) = c;
      (h ? out[3].hi : out[3].lo) = d;
    }
  }
  template <int Bytes>
  static void StoreRow8(uint8_t* dst, const Row8& r) {
    Store16<16>(dst, r.lo);
    Store16<Bytes - 16>(dst + 16, r.hi);
  }
  // The floats (or 32-bit words) at at[k] + offset, lane k.
  static F Gather(const uint8_t* const* at, int32_t offset) {
    return _mm_setr_ps(ReadFloat(at[0] + offset), ReadFloat(at[1] + offset),
                       ReadFloat(at[2] + offset), ReadFloat(at[3] + offset));
  }
  static I GatherI(const uint8_t* const* at, int32_t offset) {
    return _mm_castps_si128(Gather(at, offset));
  }
};

// What one draw's vertices share, each number already in every lane, so the arithmetic takes it
// straight from memory; built once a call, not once a group.
template <class L>
struct VertexConsts {
  using F = typename L::F;
  struct Light {
    bool directional;
    F position[3], toLight[3], range, att[3], ambient[3], diffuse[3];
  };
  F wvp[16], wv[16], nm[9];
  F vpX, vpY, halfWidth, halfHeight, minZ, zScale, guardX, guardY, negGuardX, negGuardY;
  bool hasW, lighting, normalize;
  int32_t normal, diffuse, specular, texOffset;
  uint32_t texDim;
  // Lighting with SPECULARENABLE off: no specular term, the eye vector is never needed.
  int lightCount;
  Light lights[kMaxActiveLights];
  F globalAmbient[3];
  F material[3][4];  // diffuse, ambient, emissive
  ColorSource diffuseSource, ambientSource, emissiveSource;
};

template <class L>
inline void MakeVertexConsts(const VertexStageSetup& s, VertexConsts<L>* c) {
  for (int i = 0; i < 16; ++i) c->wvp[i] = L::Set(s.wvp[i]), c->wv[i] = L::Set(s.wv[i]);
  for (int i = 0; i < 9; ++i) c->nm[i] = L::Set(s.normalMatrix[i]);
  const ViewportMap& vp = s.viewport;
  c->vpX = L::Set(vp.x);
  c->vpY = L::Set(vp.y);
  c->halfWidth = L::Set(vp.halfWidth);
  c->halfHeight = L::Set(vp.halfHeight);
  c->minZ = L::Set(vp.minZ);
  c->zScale = L::Set(vp.zScale);
  c->guardX = L::Set(vp.guardX);
  c->guardY = L::Set(vp.guardY);
  c->negGuardX = L::Set(-vp.guardX);
  c->negGuardY = L::Set(-vp.guardY);
  const FvfLayout& l = s.layout;
  c->hasW = l.hasW;
  c->normal = l.normal;
  c->diffuse = l.diffuse;
  c->specular = l.specular;
  c->texOffset = s.texOffset;
  c->texDim = s.texDim;
  c->lighting = s.lighting;
  if (!s.lighting) {  // unread, but set: the lit shapes' loops cannot tell
    c->lightCount = 0;
    c->normalize = false;
    for (int k = 0; k < 3; ++k) c->globalAmbient[k] = L::Zero();
    for (auto& m : c->material)
      for (int k = 0; k < 4; ++k) m[k] = L::Zero();
    return;
  }
  const LightingSetup& g = s.light;
  c->normalize = g.normalizeNormals;
  c->lightCount = g.lightCount;
  for (int i = 0; i < g.lightCount; ++i) {
    const CameraLight& from = g.lights[i];
    typename VertexConsts<L>::Light& to = c->lights[i];
    to.directional = from.type == light::Directional;
    to.range = L::Set(from.range);
    to.att[0] = L::Set(from.att0);
    to.att[1] = L::Set(from.att1);
    to.att[2] = L::Set(from.att2);
    for (int k = 0; k < 3; ++k) {
      to.position[k] = L::Set(from.position[k]);
      to.toLight[k] = L::Set(from.toLight[k]);
      to.ambient[k] = L::Set(from.ambient[k]);
      to.diffuse[k] = L::Set(from.diffuse[k]);
    }
  }
  for (int k = 0; k < 3; ++k) c->globalAmbient[k] = L::Set(g.globalAmbient[k]);
  for (int k = 0; k < 4; ++k) {
    c->material[0][k] = L::Set(g.matDiffuse[k]);
    c->material[1][k] = L::Set(g.matAmbient[k]);
    c->material[2][k] = L::Set(g.matEmissive[k]);
  }
  c->diffuseSource = g.diffuseSource;
  c->ambientSource = g.ambientSource;
  c->emissiveSource = g.emissiveSource;
}

// What the group loop asks of the draw's states. AnyShape reads them; OnePointLight is the
// program's draw (lit by one point light, positions, normals, no vertex colours, so every colour
// from the material, no NORMALIZENORMALS), fixed at compile time so its group loop has no
// branches on them, as the spans are chosen per draw.
struct AnyShape {
  template <class C> static bool Lit(const C& c) { return c.lighting; }
  template <class C> static bool HasW(const C& c) { return c.hasW; }
  template <class C> static bool Normal(const C& c) { return c.normal >= 0; }
  template <class C> static bool Diffuse(const C& c) { return c.diffuse >= 0; }
  template <class C> static bool Specular(const C& c) { return c.specular >= 0; }
  template <class C> static bool Normalize(const C& c) { return c.normalize; }
  template <class C> static int Lights(const C& c) { return c.lightCount; }
  template <class C> static bool Directional(const C& c, int i) { return c.lights[i].directional; }
  template <class C> static ColorSource DiffuseSource(const C& c) { return c.diffuseSource; }
  template <class C> static ColorSource AmbientSource(const C& c) { return c.ambientSource; }
  template <class C> static ColorSource EmissiveSource(const C& c) { return c.emissiveSource; }
};

struct OnePointLight {
  template <class C> static constexpr bool Lit(const C&) { return true; }
  template <class C> static constexpr bool HasW(const C&) { return false; }
  template <class C> static constexpr bool Normal(const C&) { return true; }
  template <class C> static constexpr bool Diffuse(const C&) { return false; }
  template <class C> static constexpr bool Specular(const C&) { return false; }
  template <class C> static constexpr bool Normalize(const C&) { return false; }
  template <class C> static constexpr int Lights(const C&) { return 1; }
  template <class C> static constexpr bool Directional(const C&, int) { return false; }
  template <class C> static constexpr ColorSource DiffuseSource(const C&) { return kFromMaterial; }
  template <class C> static constexpr ColorSource AmbientSource(const C&) { return kFromMaterial; }
  template <class C> static constexpr ColorSource EmissiveSource(const C&) { return kFromMaterial; }
};

// Whether the draw is OnePointLight's (the groups cover it: no specular).
inline bool IsOnePointLight(const VertexStageSetup& s) {
  const FvfLayout& l = s.layout;
  const LightingSetup& g = s.light;
  return s.lighting && !l.hasW && l.normal >= 0 && l.diffuse < 0 && l.specular < 0 &&
         g.lightCount == 1 && g.lights[0].type == light::Point && !g.normalizeNormals &&
         !g.specularEnable;
}

// The group stores write each struct as two runs of up to eight fields (pos + diffuse, specular +
// tex + outcode; fx, fy, z, q + attr 0-3, attr 4-8 + outcode); a change of layout needs them
// changed too.
static_assert(offsetof(ClipVertex, diffuse) == offsetof(ClipVertex, pos) + 16 &&
                  offsetof(ClipVertex, specular) == offsetof(ClipVertex, pos) + 32 &&
                  offsetof(ClipVertex, tex) == offsetof(ClipVertex, pos) + 48 &&
                  offsetof(ClipVertex, outcode) == offsetof(ClipVertex, pos) + 56,
              "ClipVertex: pos, diffuse, specular, tex, outcode in a row");
static_assert(offsetof(ScreenVertex, fy) == offsetof(ScreenVertex, fx) + 4 &&
                  offsetof(ScreenVertex, z) == offsetof(ScreenVertex, fx) + 8 &&
                  offsetof(ScreenVertex, q) == offsetof(ScreenVertex, fx) + 12 &&
                  offsetof(ScreenVertex, attr) == offsetof(ScreenVertex, fx) + 16 &&
                  offsetof(ScreenVertex, outcode) == offsetof(ScreenVertex, attr) + 4 * kAttrCount &&
                  kAttrCount == 9,
              "ScreenVertex: fx, fy, z, q, attr[9], outcode in a row");

// Lane k of the eight vectors v as the first Bytes (32, 28 or 24) bytes of the 32 they make,
// written at dst + k * stride for the live lanes.
template <class L, int Bytes>
inline void Scatter8(const typename L::F* v, int live, uint8_t* dst, size_t stride) {
  typename L::Row8 t[L::kN];
  L::Transpose8(v, t);
  auto store = [&](int k) { L::template StoreRow8<Bytes>(dst + k * stride, t[k]); };
  if (live == L::kN) {  // a whole group: a loop of known length, unrolled
    for (int k = 0; k < L::kN; ++k) store(k);
  } else {
    for (int k = 0; k < live; ++k) store(k);
  }
}

// D3DCOLOR words (bytes B, G, R, A) to rgba as ReadColor does: byte to float, times 1/255.
template <class L>
inline void UnpackColor(typename L::I c, typename L::F* rgba) {
  using F = typename L::F;
  const F k = L::Set(1.0f / 255.0f);
  const typename L::I byte = L::SetI(0xFF);
  rgba[0] = L::Mul(L::ToF(L::AndI(L::ShrI(c, 16), byte)), k);
  rgba[1] = L::Mul(L::ToF(L::AndI(L::ShrI(c, 8), byte)), k);
  rgba[2] = L::Mul(L::ToF(L::AndI(c, byte)), k);
  rgba[3] = L::Mul(L::ToF(L::ShrI(c, 24)), k);
}

// Row vector (p0, p1, p2, w) times column j of the 4x4 m, summed as the scalar loop does; without
// a w of its own the vertex's w is 1 and 1 * m is m exactly.
template <class L>
inline typename L::F Row4(const typename L::F* p, bool hasW, const typename L::F* m, int j) {
  typename L::F acc = L::Mul(p[0], m[0 * 4 + j]);
  acc = L::Add(acc, L::Mul(p[1], m[1 * 4 + j]));
  acc = L::Add(acc, L::Mul(p[2], m[2 * 4 + j]));
  return L::Add(acc, hasW ? L::Mul(p[3], m[3 * 4 + j]) : m[3 * 4 + j]);
}

template <class L>
inline typename L::F Dot3(const typename L::F* a, const typename L::F* b) {
  return L::Add(L::Add(L::Mul(a[0], b[0]), L::Mul(a[1], b[1])), L::Mul(a[2], b[2]));
}

// Sat: x > 0 ? (x < 1 ? x : 1) : 0, NaN to 0: max(x, 0) takes the 0 for NaN and -0.
template <class L>
inline typename L::F Sat(typename L::F x) {
  return L::Min(L::Max(x, L::Zero()), L::Set(1.0f));
}

// LightVertex without the specular term, for every light a point or directional one.
template <class L, class S>
inline void LightGroup(const VertexConsts<L>& c, const typename L::F* cam,
                       const typename L::F* nIn, const typename L::F* vd, const typename L::F* vs,
                       typename L::F* outD) {
  const bool hasNormal = S::Normal(c);
  using F = typename L::F;
  const F one = L::Set(1.0f), zero = L::Zero();
  F n[3] = {zero, zero, zero};
  if (hasNormal) {
    n[0] = nIn[0], n[1] = nIn[1], n[2] = nIn[2];
    if (S::Normalize(c)) {
      const F len2 = Dot3<L>(n, n);
      const F ok = L::And(L::Gt(len2, zero), L::Lt(len2, L::Set(INFINITY)));
      const F inv = L::Div(one, L::Sqrt(len2));
      for (int k = 0; k < 3; ++k) n[k] = L::And(ok, L::Mul(n[k], inv));
    }
  }
  F A[3] = {zero, zero, zero}, D[3] = {zero, zero, zero};
  for (int i = 0; i < S::Lights(c); ++i) {
    const typename VertexConsts<L>::Light& l = c.lights[i];
    F L3[3];
    F f = one;
    F lit;  // lanes the light reaches
    if (S::Directional(c, i)) {
      for (int k = 0; k < 3; ++k) L3[k] = l.toLight[k];
      lit = L::Lt(zero, one);  // every lane
    } else {
      for (int k = 0; k < 3; ++k) L3[k] = L::Sub(l.position[k], cam[k]);
      const F d = L::Sqrt(Dot3<L>(L3, L3));
      lit = L::Le(d, l.range);
      const F inv = L::Div(one, d);
      const F pos = L::Gt(d, zero);
      for (int k = 0; k < 3; ++k) L3[k] = L::Select(pos, L::Mul(L3[k], inv), L3[k]);
      F denom = l.att[0];
      denom = L::Add(denom, L::Mul(l.att[1], d));
      denom = L::Add(denom, L::Mul(l.att[2], L::Mul(d, d)));
      f = L::Select(L::Neq(denom, zero), L::Div(one, denom), L::Set(FLT_MAX));
    }
    for (int k = 0; k < 3; ++k) A[k] = L::Select(lit, L::Add(A[k], L::Mul(l.ambient[k], f)), A[k]);
    if (!hasNormal) continue;
    const F dl = L::Mul(Sat<L>(Dot3<L>(n, L3)), f);
    for (int k = 0; k < 3; ++k) D[k] = L::Select(lit, L::Add(D[k], L::Mul(l.diffuse[k], dl)), D[k]);
  }
  auto pick = [&](ColorSource s, const F* m) {
    return s == kFromVertexDiffuse ? vd : s == kFromVertexSpecular ? vs : m;
  };
  const F* cd = pick(S::DiffuseSource(c), c.material[0]);
  const F* ca = pick(S::AmbientSource(c), c.material[1]);
  const F* ce = pick(S::EmissiveSource(c), c.material[2]);
  for (int k = 0; k < 3; ++k) {
    F col = L::Mul(ca[k], L::Add(c.globalAmbient[k], A[k]));
    col = L::Add(col, L::Mul(cd[k], D[k]));
    col = L::Add(col, ce[k]);
    outD[k] = Sat<L>(col);
  }
  outD[3] = Sat<L>(cd[3]);
}

// Outcode (Clip.cpp) over the lanes.
template <class L>
inline typename L::I OutcodeGroup(const VertexConsts<L>& c, const typename L::F* p) {
  using F = typename L::F;
  using I = typename L::I;
  const F inf = L::Set(INFINITY);
  const F finite = L::And(L::And(L::Lt(L::Abs(p[0]), inf), L::Lt(L::Abs(p[1]), inf)),
                          L::And(L::Lt(L::Abs(p[2]), inf), L::Lt(L::Abs(p[3]), inf)));
  const F x = p[0], y = p[1], z = p[2], w = p[3];
  auto bit = [](F m, uint32_t b) { return L::AndI(L::Bits(m), L::SetI(int32_t(b))); };
  I oc = bit(L::Lt(z, L::Zero()), kOutNear);
  oc = L::OrI(oc, bit(L::Gt(z, w), kOutFar));
  oc = L::OrI(oc, bit(L::Lt(x, L::Mul(c.negGuardX, w)), kOutLeft));
  oc = L::OrI(oc, bit(L::Gt(x, L::Mul(c.guardX, w)), kOutRight));
  oc = L::OrI(oc, bit(L::Lt(y, L::Mul(c.negGuardY, w)), kOutBottom));
  oc = L::OrI(oc, bit(L::Gt(y, L::Mul(c.guardY, w)), kOutTop));
  oc = L::OrI(oc, bit(L::Lt(w, L::Set(kMinW)), kOutW));
  return L::SelectI(L::Bits(finite), oc, L::SetI(int32_t(kOutBad)));
}

// RoundFixed (Clip.cpp): truncate v + 0.5, one down where that went up.
template <class L>
inline typename L::I RoundFixedGroup(typename L::F v) {
  const typename L::F r = L::Add(v, L::Set(0.5f));
  const typename L::I i = L::Trunc(r);
  return L::SubI(i, L::AndI(L::Bits(L::Gt(L::ToF(i), r)), L::SetI(1)));
}

template <class L, class S>
void RunVertexGroups(const VertexStageSetup& setup, const uint8_t* data, uint32_t stride,
                     uint32_t first, uint32_t count, ClipVertex* cv, ScreenVertex* sv) {
  using F = typename L::F;
  using I = typename L::I;
  constexpr int N = L::kN;
  VertexConsts<L> c;
  MakeVertexConsts(setup, &c);
  const uint8_t* at[N];
  for (uint32_t g = 0; g < count; g += N) {
    const int live = int(std::min<uint32_t>(N, count - g));
    // A short last group reads its last vertex again in the spare lanes and stores none of them.
    const uint8_t* base = data + size_t(first + g) * stride;
    at[0] = base;
    for (int k = 1; k < N; ++k) at[k] = k < live ? at[k - 1] + stride : at[k - 1];

    F p[4];
    for (int k = 0; k < 3; ++k) p[k] = L::Gather(at, 4 * k);
    p[3] = S::HasW(c) ? L::Gather(at, 12) : L::Set(1.0f);
    F pos[4];
    for (int j = 0; j < 4; ++j) pos[j] = Row4<L>(p, S::HasW(c), c.wvp, j);

    F vd[4], vs[4];
    if (S::Diffuse(c)) UnpackColor<L>(L::GatherI(at, c.diffuse), vd);
    else vd[0] = vd[1] = vd[2] = vd[3] = L::Set(1.0f);
    if (S::Specular(c)) UnpackColor<L>(L::GatherI(at, c.specular), vs);
    else vs[0] = vs[1] = vs[2] = vs[3] = L::Zero();

    F dif[4], spe[4];
    if (S::Lit(c)) {
      F cam[3], n[3];
      for (int j = 0; j < 3; ++j) cam[j] = Row4<L>(p, S::HasW(c), c.wv, j);
      if (S::Normal(c)) {
        F n0[3];
        for (int k = 0; k < 3; ++k) n0[k] = L::Gather(at, c.normal + 4 * k);
        for (int j = 0; j < 3; ++j) {
          F acc = L::Mul(n0[0], c.nm[0 * 3 + j]);
          acc = L::Add(acc, L::Mul(n0[1], c.nm[1 * 3 + j]));
          n[j] = L::Add(acc, L::Mul(n0[2], c.nm[2 * 3 + j]));
        }
      }
      LightGroup<L, S>(c, cam, n, vd, vs, dif);
      spe[0] = spe[1] = spe[2] = spe[3] = L::Zero();
    } else {
      for (int k = 0; k < 4; ++k) dif[k] = vd[k], spe[k] = vs[k];
    }
    F tex[2] = {L::Zero(), L::Zero()};
    if (c.texOffset >= 0) {
      tex[0] = L::Gather(at, c.texOffset);
      if (c.texDim >= 2) tex[1] = L::Gather(at, c.texOffset + 4);
    }

    // ProjectVertex for the lanes inside every plane (the others' screen fields get values
    // nothing reads).
    I oc = OutcodeGroup<L>(c, pos);
    const F q = L::Div(L::Set(1.0f), pos[3]);
    const F sx = L::Mul(L::Add(L::Set(1.0f), L::Mul(pos[0], q)), c.halfWidth);
    const F sy = L::Mul(L::Sub(L::Set(1.0f), L::Mul(pos[1], q)), c.halfHeight);
    const F sxv = L::Add(c.vpX, sx), syv = L::Add(c.vpY, sy);
    const F limit = L::Set(65536.0f);
    const F ok = L::And(L::Ge(pos[3], L::Set(kMinW * 0.5f)),
                        L::And(L::Lt(L::Abs(sxv), limit), L::Lt(L::Abs(syv), limit)));
    const I inside = L::EqI(oc, L::SetI(0));
    oc = L::SelectI(L::AndI(inside, L::Bits(ok)), oc,
                    L::SelectI(inside, L::SetI(int32_t(kOutBad)), oc));
    const F sub = L::Set(static_cast<float>(kSubOne));
    const F ocf = L::Floats(oc);
    // The two structs as runs of eight fields (the last one shorter).
    const F posDif[8] = {pos[0], pos[1], pos[2], pos[3], dif[0], dif[1], dif[2], dif[3]};
    const F speTex[8] = {spe[0], spe[1], spe[2], spe[3], tex[0], tex[1], ocf, ocf};
    const F headAttr[8] = {
        L::Floats(RoundFixedGroup<L>(L::Mul(sxv, sub))),
        L::Floats(RoundFixedGroup<L>(L::Mul(syv, sub))),
        L::Add(c.minZ, L::Mul(L::Mul(pos[2], q), c.zScale)),
        q,
        L::Mul(tex[0], q),
        L::Mul(tex[1], q),
        L::Mul(dif[0], q),
        L::Mul(dif[1], q)};
    const F attrTail[8] = {L::Mul(dif[2], q), L::Mul(dif[3], q), L::Mul(spe[0], q),
                           L::Mul(spe[1], q), L::Mul(spe[2], q), ocf, ocf, ocf};
    if (cv) {
      uint8_t* c0 = reinterpret_cast<uint8_t*>(cv + g) + offsetof(ClipVertex, pos);
      Scatter8<L, 32>(posDif, live, c0, sizeof(ClipVertex));
      Scatter8<L, 28>(speTex, live, c0 + 32, sizeof(ClipVertex));
    }
    uint8_t* s0 = reinterpret_cast<uint8_t*>(sv + g) + offsetof(ScreenVertex, fx);
    Scatter8<L, 32>(headAttr, live, s0, sizeof(ScreenVertex));
    Scatter8<L, 24>(attrTail, live, s0 + 32, sizeof(ScreenVertex));
  }
}

}  // namespace

}  // namespace raster
