// The span and triangle walk of the common cases, written once over a lane type: Lanes4 (SSE2,
// four pixels; here) and Lanes8 (AVX2, eight pixels; SpanVector8.h). Included by
// PixelStageVector.cpp (SSE2) and PixelStageVectorAvx2.cpp (AVX2's encoding, plus a gather and
// SSE4.1's floor and packing where they give the same bits). Everything here is local to the file
// that includes it, so the two builds never share a function. Every lane does exactly the float
// operations the general span does for one pixel, so all widths give the same bits; lane k of a
// group at x takes its offset as float(x - x0) + k, an integer far below 2^24, so the grouping
// does not change a pixel either.
#pragma once

#include <emmintrin.h>
#if defined(__AVX2__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <climits>
#include <cstdint>

#include "Lanes.h"
#include "PixelStage.h"

namespace raster {

namespace {

// Four lanes of SSE2 (SSE4.1 / AVX2 encodings where the AVX2 build has them, same results).
struct Lanes4 : FloatLanes4 {
  static F Rcp(F a) { return _mm_rcp_ps(a); }  // approximate: only for prefetch addresses
  static F Lanes() { return _mm_set_ps(3.0f, 2.0f, 1.0f, 0.0f); }
  static I ZeroI() { return _mm_setzero_si128(); }
  static I And(I a, I b) { return _mm_and_si128(a, b); }
  static I Or(I a, I b) { return _mm_or_si128(a, b); }
  static I AndNot(I a, I b) { return _mm_andnot_si128(a, b); }
  static I Xor(I a, I b) { return _mm_xor_si128(a, b); }
  static I AddI(I a, I b) { return _mm_add_epi32(a, b); }
  static I Shl(I a, int n) { return _mm_slli_epi32(a, n); }
  static I Shr(I a, int n) { return _mm_srli_epi32(a, n); }
  static I CmpGt(I a, I b) { return _mm_cmpgt_epi32(a, b); }
  static I CmpEq(I a, I b) { return _mm_cmpeq_epi32(a, b); }
  static bool Any(I m) { return _mm_movemask_epi8(m) != 0; }
  // Bit k: lane k's sign.
  static uint32_t SignBits(I m) { return uint32_t(_mm_movemask_ps(_mm_castsi128_ps(m))); }
  // The low 32 bits of each lane's product.
  static I MulLo(I a, I b) {
#if defined(__AVX2__)
    return _mm_mullo_epi32(a, b);
#else
    const __m128i even = _mm_mul_epu32(a, b);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32));
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, 0x08), _mm_shuffle_epi32(odd, 0x08));
#endif
  }
  static I Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
  static void Store(void* p, I v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
  // floor() with the scalar FloorToInt's pinning (the pinned value's floor is exact).
  static I Floor(F f) {
#if defined(__AVX2__)
    return _mm_cvttps_epi32(_mm_floor_ps(f));
#else
    const __m128i i = _mm_cvttps_epi32(f);
    return _mm_add_epi32(i, _mm_castps_si128(_mm_cmpgt_ps(_mm_cvtepi32_ps(i), f)));
#endif
  }
  static I Gather(const uint32_t* pixels, I at, I live) {
#if defined(__AVX2__)
    return _mm_mask_i32gather_epi32(_mm_setzero_si128(), reinterpret_cast<const int*>(pixels), at,
                                    live, 4);
#else
    (void)live;
    alignas(16) int32_t index[4];
    alignas(16) uint32_t texel[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(index), at);
    for (int k = 0; k < 4; ++k) texel[k] = pixels[index[k]];
    return _mm_load_si128(reinterpret_cast<const __m128i*>(texel));
#endif
  }
  // 0..65535 per lane to 16 bits, then the lanes' masks the same way.
  static void Pack16(I pix, I mask, uint16_t* pixOut, uint16_t* maskOut) {
#if defined(__AVX2__)
    const __m128i pix16 = _mm_packus_epi32(pix, _mm_setzero_si128());
#else
    // The signed saturating pack is exact after moving 0..65535 to -32768..32767.
    const __m128i pix16 = _mm_add_epi16(
        _mm_packs_epi32(_mm_sub_epi32(pix, _mm_set1_epi32(0x8000)), _mm_setzero_si128()),
        _mm_set1_epi16(-32768));
#endif
    _mm_storel_epi64(reinterpret_cast<__m128i*>(pixOut), pix16);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(maskOut), _mm_packs_epi32(mask, _mm_setzero_si128()));
  }
  // dst[0..3] = mask ? pix : dst, for a whole group.
  static void Merge16(uint16_t* dst, const uint16_t* pix, const uint16_t* mask) {
    const __m128i p = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pix));
    const __m128i m = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(mask));
    const __m128i o = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(dst));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst),
                     _mm_or_si128(_mm_and_si128(m, p), _mm_andnot_si128(m, o)));
  }
};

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

// The draw's part, once per call of the triangle function.
inline void MakeDrawConsts(const PixelContext& px, TriConsts* c) {
  c->color = px.color;
  c->pitch = px.pitch;
  c->depth = px.depth;
  c->depthPitch = px.depthPitch;
  c->rowPixels = px.rowPixels;
  c->zFunc = px.zFunc;
  c->depthWrite = px.depthWrite;
  c->x8 = px.format == format::X8R8G8B8;
  c->flat = px.flat;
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
}

// The triangle's part.
inline void MakeTriConsts(const TriSetup& t, TriConsts* c) {
  c->x0 = t.x0;
  c->y0 = t.y0;
  c->zDx = t.z.dx;
  c->qDx = t.q.dx;
  for (int k = 0; k <= kAttrA; ++k) c->dx[k] = t.attr[k].dx;
  for (int k = 0; k < 4; ++k) c->flatDiffuse[k] = t.attr[kAttrR + k].ref;
}

// The steps of a lane group that do not depend on which pixels its lanes hold (SpanVector's one
// row, or the pairs of short rows in SpanBlocks.h).
template <class V>
struct GroupSteps {
  using F = typename V::F;
  using I = typename V::I;
  // Depth: min/max clamp then round, equal to DepthTo24 for every input.
  static I Depth24(F z) {
    const F c = V::Min(V::Max(z, V::Zero()), V::Set(1.0f));
    return V::Trunc(
        V::Min(V::Add(V::Mul(c, V::Set(16777215.0f)), V::Set(0.5f)), V::Set(16777215.0f)));
  }
  // The lanes whose new depth passes against the stored D24S8 values.
  static I DepthPass(uint32_t zFunc, I z24, I old) {
    const I stored = V::Shr(old, 8);  // both below 2^24, so the signed compares are exact
    const I ones = V::SetI(-1);
    switch (zFunc) {
      case cmp::Never: return V::ZeroI();
      case cmp::Less: return V::CmpGt(stored, z24);
      case cmp::Equal: return V::CmpEq(z24, stored);
      case cmp::LessEqual: return V::Xor(V::CmpGt(z24, stored), ones);
      case cmp::Greater: return V::CmpGt(z24, stored);
      case cmp::NotEqual: return V::Xor(V::CmpEq(z24, stored), ones);
      case cmp::GreaterEqual: return V::Xor(V::CmpGt(stored, z24), ones);
      default: return ones;
    }
  }
  // The new depth in the live lanes, the stencil bits kept, the old values elsewhere.
  static I MergeDepth(I live, I z24, I old) {
    const I updated = V::Or(V::Shl(z24, 8), V::And(old, V::SetI(0xFF)));
    return V::Or(V::And(live, updated), V::AndNot(live, old));
  }
  static F Saturate(F x) { return V::Min(V::Max(x, V::Zero()), V::Set(1.0f)); }  // NaN -> 0
  static F OneOverQ(F q) { return V::Div(V::Set(1.0f), V::Max(q, V::Set(1e-30f))); }
  // The diffuse colour: the first vertex's when flat, else plane(k) (attribute k's plane at the
  // lanes) times w.
  template <class Plane>
  static void Diffuse(const TriConsts& px, F w, Plane plane, F* r, F* g, F* b, F* a) {
    if (px.flat) {
      *r = V::Set(px.flatDiffuse[0]);
      *g = V::Set(px.flatDiffuse[1]);
      *b = V::Set(px.flatDiffuse[2]);
      *a = V::Set(px.flatDiffuse[3]);
    } else {
      *r = Saturate(V::Mul(plane(kAttrR), w));
      *g = Saturate(V::Mul(plane(kAttrG), w));
      *b = Saturate(V::Mul(plane(kAttrB), w));
      *a = Saturate(V::Mul(plane(kAttrA), w));
    }
  }
  // The texel coordinates of texture coordinates u and v, pinned to +-2^30 first, as the scalar
  // FloorToInt does.
  static void TexelCoords(const TriConsts& px, F u, F v, I* iu, I* iv) {
    auto pin = [](F f) { return V::Min(V::Max(f, V::Set(-1073741824.0f)), V::Set(1073741824.0f)); };
    *iu = V::Floor(pin(V::Mul(u, V::Set(px.fWidth))));
    *iv = V::Floor(pin(V::Mul(v, V::Set(px.fHeight))));
  }
  // The texel index of texel coordinates on a power-of-two wrapped texture.
  static I WrapIndex(const TriConsts& px, I iu, I iv) {
    return V::AddI(V::Shl(V::And(iv, V::SetI(px.height - 1)), px.texShift),
                   V::And(iu, V::SetI(px.width - 1)));
  }
  // The texels of a power-of-two wrapped texture; only the live lanes are fetched, as the
  // others may be far outside the triangle.
  static I FetchWrapped(const TriConsts& px, I iu, I iv, I live) {
    return V::Or(V::Gather(px.pixels, WrapIndex(px, iu, iv), live),
                 V::SetI(static_cast<int32_t>(px.alphaOr)));
  }
  // Texel coordinates (already floored) through any address mode, one lane at a time.
  static I FetchAddressed(const TriConsts& px, I iu, I iv) {
    alignas(32) int32_t cu[V::kN], cv[V::kN];
    alignas(32) uint32_t texel[V::kN];
    V::Store(cu, iu);
    V::Store(cv, iv);
    for (int k = 0; k < V::kN; ++k) {
      const int32_t tx1 = Address(cu[k], px.width, px.addressU);
      const int32_t ty1 = Address(cv[k], px.height, px.addressV);
      texel[k] = (tx1 < 0 || ty1 < 0)
                     ? px.border
                     : px.pixels[static_cast<size_t>(ty1) * px.width + tx1] | px.alphaOr;
    }
    return V::Load(texel);
  }
  // Asks for the texels at perspective planes q, uq and vq (u and v times q) in every lane, of a
  // power-of-two wrapped texture: for rows still to come, so the lanes past this row's end count
  // too (a small triangle's rows widen row by row). Only addresses come out of this (an
  // approximate reciprocal, wrapped into the texture), never a pixel; but they are floored as
  // the pixels' are, since a truncated negative coordinate names the texel beside it, along v
  // another row and so another line. always_inline: as a call with no result the compiler would
  // drop it, prefetches and all.
  __attribute__((always_inline)) static void FetchAhead(const TriConsts& px, F q, F uq, F vq) {
    const F r = V::Rcp(q);
    const I nu = V::Floor(V::Mul(V::Mul(uq, r), V::Set(px.fWidth)));
    const I nv = V::Floor(V::Mul(V::Mul(vq, r), V::Set(px.fHeight)));
    alignas(32) int32_t at[V::kN];
    V::Store(at, WrapIndex(px, nu, nv));
    for (int k = 0; k < V::kN; ++k) __builtin_prefetch(px.pixels + at[k]);
  }
  // MODULATE(texture, diffuse) and SELECTARG1(texture) for alpha. Both factors lie in 0..1, so
  // the general span's saturation of the results changes nothing and is left out.
  static void Modulate(I tx, F* r, F* g, F* b, F* a) {
    auto unorm = [](I texels, int shift) {
      return V::Mul(V::ToF(V::And(V::Shr(texels, shift), V::SetI(0xFF))), V::Set(kInv255));
    };
    *r = V::Mul(unorm(tx, 16), *r);
    *g = V::Mul(unorm(tx, 8), *g);
    *b = V::Mul(unorm(tx, 0), *b);
    *a = unorm(tx, 24);
  }
  static I Quantize(F c, float scale) {
    return V::Trunc(V::Add(V::Mul(c, V::Set(scale)), V::Set(0.5f)));
  }
  static I Pack565(F r, F g, F b) {
    return V::Or(V::Or(V::Shl(Quantize(r, 31.0f), 11), V::Shl(Quantize(g, 63.0f), 5)),
                 Quantize(b, 31.0f));
  }
  static I Pack8888(const TriConsts& px, F r, F g, F b, F a) {
    const I alpha =
        px.x8 ? V::SetI(static_cast<int32_t>(0xFF000000u)) : V::Shl(Quantize(a, 255.0f), 24);
    return V::Or(V::Or(alpha, V::Shl(Quantize(r, 255.0f), 16)),
                 V::Or(V::Shl(Quantize(g, 255.0f), 8), Quantize(b, 255.0f)));
  }
};

// kAddress: 0 = power-of-two wrap on both axes (a mask), 1 = anything else (per lane), 2 = as 0
// on a texture too big to stay in a core's cache (kBigTexels), whose texels are fetched a row
// ahead.
constexpr int64_t kBigTexels = int64_t{1} << 16;  // 256 KB decoded
template <class V, bool k565, bool kTextured, int kAddress>
inline __attribute__((always_inline)) void SpanVector(const TriConsts& px, const TriSetup& t,
                                                      int32_t y, int32_t x0, int32_t x1) {
  using F = typename V::F;
  using I = typename V::I;
  constexpr int kN = V::kN;
  const float fy = static_cast<float>(y - px.y0);
  // Row values exactly as the general span computes them.
  const float zRow = t.z.ref + t.z.dy * fy;
  const float qRow = t.q.ref + t.q.dy * fy;
  // Only what this span reads: u, v and the diffuse colour (attributes 0..5).
  constexpr int kUsed = kAttrA + 1;
  float row[kUsed];
  for (int k = kTextured ? 0 : kAttrR; k < kUsed; ++k) row[k] = t.attr[k].ref + t.attr[k].dy * fy;
  // The next row's q, u and v at x0, for the texel prefetch below.
  const bool fetchAhead = kAddress == 2 && y < t.y1;
  const float qNext = t.q.ref + t.q.dy * (fy + 1.0f);
  const float uNext = t.attr[kAttrU].ref + t.attr[kAttrU].dy * (fy + 1.0f);
  const float vNext = t.attr[kAttrV].ref + t.attr[kAttrV].dy * (fy + 1.0f);
  auto plane = [](float ref, float dx, F off) { return V::Add(V::Set(ref), V::Mul(V::Set(dx), off)); };
  using Steps = GroupSteps<V>;

  uint8_t* crow = px.color + static_cast<int64_t>(y) * px.pitch;
  uint32_t* drow =
      px.depth ? reinterpret_cast<uint32_t*>(px.depth + static_cast<int64_t>(y) * px.depthPitch)
               : nullptr;
  // kLaneMasks + kN - n: the first n lanes set.
  alignas(32) static constexpr int32_t kLaneMasks[16] = {-1, -1, -1, -1, -1, -1, -1, -1,
                                                         0,  0,  0,  0,  0,  0,  0,  0};

  for (int32_t x = x0; x <= x1; x += kN) {
    const int n = x1 - x + 1 < kN ? x1 - x + 1 : kN;
    // A group inside the row is read and written whole even when fewer pixels are covered: the
    // others are written back unchanged, and no other thread touches this row.
    const bool whole = x + kN - 1 < px.rowPixels;
    I live = V::Load(kLaneMasks + 8 - n);
    const F off = V::Add(V::Set(static_cast<float>(x - px.x0)), V::Lanes());

    const I z24 = Steps::Depth24(plane(zRow, px.zDx, off));
    // Groups at the row's very end go pixel by pixel so nothing past the row is touched.
    alignas(32) uint32_t oldDepth[kN] = {};
    I oldD = V::ZeroI();
    if (drow) {
      if (whole) {
        oldD = V::Load(drow + x);
      } else {
        for (int k = 0; k < n; ++k) oldDepth[k] = drow[x + k];
        oldD = V::Load(oldDepth);
      }
      live = V::And(live, Steps::DepthPass(px.zFunc, z24, oldD));
      if (!V::Any(live)) continue;
    }

    const F w = Steps::OneOverQ(plane(qRow, px.qDx, off));
    F r, g, b, a;
    Steps::Diffuse(px, w, [&](int k) { return plane(row[k], px.dx[k], off); }, &r, &g, &b, &a);
    if (kTextured) {
      const F u = V::Mul(plane(row[kAttrU], px.dx[kAttrU], off), w);
      const F v = V::Mul(plane(row[kAttrV], px.dx[kAttrV], off), w);
      I iu, iv;
      Steps::TexelCoords(px, u, v, &iu, &iv);
      I tx;
      if (kAddress != 1) {
        tx = Steps::FetchWrapped(px, iu, iv, live);
        // Minified texels of a big texture miss the cache pixel by pixel, and the gather waits
        // for them; the texels the next row will want here are asked for now, so their lines
        // arrive while this row finishes.
        if (fetchAhead)
          Steps::FetchAhead(px, plane(qNext, px.qDx, off), plane(uNext, px.dx[kAttrU], off),
                            plane(vNext, px.dx[kAttrV], off));
      } else {
        tx = Steps::FetchAddressed(px, iu, iv);
      }
      Steps::Modulate(tx, &r, &g, &b, &a);
    }

    const I m = live;
    if (k565) {
      alignas(16) uint16_t out[8], keep[8];
      V::Pack16(Steps::Pack565(r, g, b), m, out, keep);
      uint16_t* dst = reinterpret_cast<uint16_t*>(crow) + x;
      if (whole) {
        V::Merge16(dst, out, keep);
      } else {
        for (int k = 0; k < n; ++k)
          if (keep[k]) dst[k] = out[k];
      }
    } else {
      const I pix = Steps::Pack8888(px, r, g, b, a);
      uint32_t* dst = reinterpret_cast<uint32_t*>(crow) + x;
      if (whole) {
        V::Store(dst, V::Or(V::And(m, pix), V::AndNot(m, V::Load(dst))));
      } else {
        alignas(32) uint32_t outc[kN], keepc[kN];
        V::Store(outc, pix);
        V::Store(keepc, m);
        for (int k = 0; k < n; ++k)
          if (keepc[k]) dst[k] = outc[k];
      }
    }
    if (drow && px.depthWrite) {
      const I merged = Steps::MergeDepth(m, z24, oldD);
      if (whole) {
        V::Store(drow + x, merged);
      } else {
        V::Store(oldDepth, merged);
        for (int k = 0; k < n; ++k) drow[x + k] = oldDepth[k];
      }
    }
  }
}

// Rows of a triangle no wider than one group, found without RowSpan's divisions: each lane
// tests its pixel centre against the three edges in 32 bits. The box's pixel centres lie inside
// the vertices' bounding box, W by H sub-pixels, where every |E| <= 2*W*H + 1 (|dx| <= W and
// |dy| <= H for each edge, and the widest edge spans W); when that fits 32 bits, each lane inside
// the box holds E exactly (its terms may wrap, the sum does not), and the lanes past the box are
// masked off. The covered lanes of a row are the pixels RowSpan's span holds (lo..hi inside the
// box, all edges >= 0), so the spans are the same.
template <class V>
struct NarrowRows {
  typename V::I aLane[3];  // a * lane
  int64_t e[3], b[3];      // E at (x0, y) of the current row, and its step to the next row
  uint32_t boxLanes;       // the lanes inside the box

  bool Fits(const TriSetup& t, int32_t y0, typename V::I lanes) {
    int32_t w = 0, h = 0;
    for (int k = 0; k < 3; ++k) {
      const int32_t dx = t.edge[k].dx, dy = t.edge[k].dy;
      w = std::max(w, dx < 0 ? -dx : dx);
      h = std::max(h, dy < 0 ? -dy : dy);
    }
    if (2 * int64_t(w) * h + 1 > INT32_MAX) return false;
    for (int k = 0; k < 3; ++k) {
      const EdgeEq& edge = t.edge[k];
      b[k] = edge.B();
      e[k] = b[k] * (y0 - t.y0) + edge.c;
      const uint32_t a = 0u - static_cast<uint32_t>(edge.dy) * uint32_t(kSubOne);  // may wrap
      aLane[k] = V::MulLo(V::SetI(static_cast<int32_t>(a)), lanes);
    }
    boxLanes = (1u << (t.x1 - t.x0 + 1)) - 1;
    return true;
  }
  // The covered lanes of the current row (bit k: pixel x0 + k), then on to the next row.
  uint32_t Row() {
    using I = typename V::I;
    const I e0 = V::AddI(V::SetI(static_cast<int32_t>(e[0])), aLane[0]);
    const I e1 = V::AddI(V::SetI(static_cast<int32_t>(e[1])), aLane[1]);
    const I e2 = V::AddI(V::SetI(static_cast<int32_t>(e[2])), aLane[2]);
    for (int k = 0; k < 3; ++k) e[k] += b[k];
    return ~V::SignBits(V::Or(V::Or(e0, e1), e2)) & boxLanes;
  }
};

// A triangle's rows y0..y1, each found from the edge equations as RasteriseRows finds it (for a
// triangle no wider than a group, by NarrowRows), the short ones drawn in pairs (SpanBlocks.h,
// included at the end), the others as SpanVector draws them.
template <class V, bool k565, bool kTextured, int kAddress>
void TriangleRows(const TriConsts& px, const TriSetup& t, int32_t y0, int32_t y1);

// As a TriangleFn: each triangle's rows through TriangleRows.
template <class V, bool k565, bool kTextured, int kAddress>
void TriangleVector(const PixelContext& px, const TriSetup* tris, const SpecularSetup*,
                    const uint32_t* list, uint32_t n, int32_t yBegin, int32_t yEnd) {
  TriConsts c;
  MakeDrawConsts(px, &c);
  for (uint32_t i = 0; i < n; ++i) {
    if (i + kPrefetchAhead < n) PrefetchSetup(&tris[list[i + kPrefetchAhead]]);
    const TriSetup& t = tris[list[i]];
    MakeTriConsts(t, &c);
    const int32_t y0 = yBegin > t.y0 ? yBegin : t.y0;
    const int32_t y1 = yEnd - 1 < t.y1 ? yEnd - 1 : t.y1;
    TriangleRows<V, k565, kTextured, kAddress>(c, t, y0, y1);
  }
}

}  // namespace

}  // namespace raster

#include "SpanBlocks.h"
