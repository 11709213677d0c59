// Short rows two to a lane group: a triangle's rows of at most kW = kN / 2 pixels (four in
// AVX2's eight lanes, two in SSE2's four) are drawn in pairs, lanes 0 .. kW - 1 for one row and
// kW .. kN - 1 for the other, so the group's work (depth, 1/q, colour planes, texture, modulate,
// pack, merge) serves the pixels of two short rows instead of the few of one. The program's
// triangles are small: most of their rows cover one to four pixels. Included at the end of
// SpanVector.h, whose lanes, constants, edge test and span it builds on.
//
// Each lane does exactly the float operations SpanVector does for its pixel: its own row's
// value ref + dy * fy (fy = float(y - y0) of that row), then + dx * off with off = float(x -
// x0 + column), the same exact integer SpanVector's float(x - x0) + k gives that pixel. The same
// IEEE mul, add, div and min/max in the same order (no fused multiply-add), so the pixels are
// the same bits.
#pragma once

#include <emmintrin.h>
#if defined(__AVX2__)
#include <immintrin.h>
#endif

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "SpanVector.h"

namespace raster {

namespace {

// A pair of row parts in and out of one vector of 32-bit values (depth, or 32-bit colour): kN / 2
// values at p[0] in the low lanes, kN / 2 at p[1] in the high ones. Store writes p[1] only when
// both rows are used. PerRow(v): v[0] in the low lanes, v[1] in the high ones.
template <int kN>
struct PairParts;

template <>
struct PairParts<4> {
  static __m128i Load(uint32_t* const* p) {
    return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p[0])),
                              _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p[1])));
  }
  static __m128i PerRow(const int32_t* v) { return _mm_setr_epi32(v[0], v[0], v[1], v[1]); }
  static void Store(uint32_t* const* p, int rows, __m128i v) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p[0]), v);
    if (rows > 1) _mm_storel_epi64(reinterpret_cast<__m128i*>(p[1]), _mm_unpackhi_epi64(v, v));
  }
};

#if defined(__AVX2__)
template <>
struct PairParts<8> {
  static __m256i Load(uint32_t* const* p) {
    return _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p[0]))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p[1])), 1);
  }
  static __m256i PerRow(const int32_t* v) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_set1_epi32(v[0])),
                                   _mm_set1_epi32(v[1]), 1);
  }
  static void Store(uint32_t* const* p, int rows, __m256i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p[0]), _mm256_castsi256_si128(v));
    if (rows > 1)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p[1]), _mm256_extracti128_si256(v, 1));
  }
};
#endif

// One row's kW 16-bit pixels, merged as one integer.
template <int kW>
inline void MergeRow16(uint16_t* dst, const uint16_t* pix, const uint16_t* keep) {
  using Row = typename std::conditional<kW == 4, uint64_t, uint32_t>::type;
  static_assert(sizeof(Row) == 2 * kW, "a row part is one integer");
  Row p, m, o;
  std::memcpy(&p, pix, sizeof p);
  std::memcpy(&m, keep, sizeof m);
  std::memcpy(&o, dst, sizeof o);
  o = (p & m) | (o & ~m);
  std::memcpy(dst, &o, sizeof o);
}

// Two rows of one triangle, each covering at most kW pixels from its own x, drawn as one group:
// lane k serves row k / kW, pixel x + k % kW of that row. The rows need not be neighbours, as
// every lane carries its own row's fy and offset.
template <class V, bool k565, bool kTextured, int kAddress>
struct RowPair {
  static constexpr int kW = V::kN / 2;
  int rows = 0;
  int32_t y[2], x[2], n[2];

  // Row y's covered pixels x .. x + n - 1 (1 <= n <= kW, x + kW <= the row's pixels).
  inline __attribute__((always_inline)) void Add(const TriConsts& px, const TriSetup& t,
                                                 int32_t row, int32_t at, int32_t count) {
    y[rows] = row;
    x[rows] = at;
    n[rows] = count;
    if (++rows == 2) Draw(px, t);
  }
  inline __attribute__((always_inline)) void Flush(const TriConsts& px, const TriSetup& t) {
    if (rows) Draw(px, t);
  }

  inline __attribute__((always_inline)) void Draw(const TriConsts& px, const TriSetup& t) {
    using F = typename V::F;
    using I = typename V::I;
    using Parts = PairParts<V::kN>;
    using Steps = GroupSteps<V>;
    // A lone row's partner repeats its place with no pixel: its loads stay in a row this band
    // owns, and nothing is stored there.
    if (rows == 1) {
      y[1] = y[0];
      x[1] = x[0];
      n[1] = 0;
    }
    const int used = rows;
    rows = 0;
    alignas(32) static constexpr int32_t kColumn[8] = {0,      1 % kW, 2 % kW, 3 % kW,
                                                       4 % kW, 5 % kW, 6 % kW, 7 % kW};
    const I col = V::Load(kColumn);
    const int32_t fyRow[2] = {y[0] - px.y0, y[1] - px.y0};
    const int32_t offRow[2] = {x[0] - px.x0, x[1] - px.x0};
    auto plane = [](F row, float dx, F o) { return V::Add(row, V::Mul(V::Set(dx), o)); };
    auto rowValue = [](const AttrPlane& p, F fy) {
      return V::Add(V::Set(p.ref), V::Mul(V::Set(p.dy), fy));
    };
    I live = V::CmpGt(Parts::PerRow(n), col);
    const F fy = V::ToF(Parts::PerRow(fyRow));
    const F off = V::ToF(V::AddI(Parts::PerRow(offRow), col));

    const I z24 = Steps::Depth24(plane(rowValue(t.z, fy), px.zDx, off));
    uint32_t* drow[2] = {};
    I oldD = V::ZeroI();
    if (px.depth) {
      for (int k = 0; k < 2; ++k)
        drow[k] = reinterpret_cast<uint32_t*>(px.depth + y[k] * px.depthPitch) + x[k];
      oldD = Parts::Load(drow);
      live = V::And(live, Steps::DepthPass(px.zFunc, z24, oldD));
      if (!V::Any(live)) return;
    }

    const F w = Steps::OneOverQ(plane(rowValue(t.q, fy), px.qDx, off));
    F r, g, b, a;
    auto attr = [&](int k) { return plane(rowValue(t.attr[k], fy), px.dx[k], off); };
    Steps::Diffuse(px, w, attr, &r, &g, &b, &a);
    if (kTextured) {
      const F u = V::Mul(attr(kAttrU), w);
      const F v = V::Mul(attr(kAttrV), w);
      I iu, iv;
      Steps::TexelCoords(px, u, v, &iu, &iv);
      I tx;
      if (kAddress != 1) {
        tx = Steps::FetchWrapped(px, iu, iv, live);
        // As SpanVector fetches a row ahead, the pair asks for the texels two rows down, where
        // the next pair will likely be.
        if (kAddress == 2) {
          const F fyNext = V::Add(fy, V::Set(2.0f));
          Steps::FetchAhead(px, plane(rowValue(t.q, fyNext), px.qDx, off),
                            plane(rowValue(t.attr[kAttrU], fyNext), px.dx[kAttrU], off),
                            plane(rowValue(t.attr[kAttrV], fyNext), px.dx[kAttrV], off));
        }
      } else {
        tx = Steps::FetchAddressed(px, iu, iv);
      }
      Steps::Modulate(tx, &r, &g, &b, &a);
    }

    if (k565) {
      alignas(16) uint16_t out[8], keep[8];
      V::Pack16(Steps::Pack565(r, g, b), live, out, keep);
      for (int k = 0; k < used; ++k)
        MergeRow16<kW>(reinterpret_cast<uint16_t*>(px.color + y[k] * px.pitch) + x[k],
                       out + k * kW, keep + k * kW);
    } else {
      const I pix = Steps::Pack8888(px, r, g, b, a);
      uint32_t* crow[2];
      for (int k = 0; k < 2; ++k)
        crow[k] = reinterpret_cast<uint32_t*>(px.color + y[k] * px.pitch) + x[k];
      Parts::Store(crow, used, V::Or(V::And(live, pix), V::AndNot(live, Parts::Load(crow))));
    }
    if (px.depth && px.depthWrite) Parts::Store(drow, used, Steps::MergeDepth(live, z24, oldD));
  }
};

// Row y's covered pixels lo..hi: paired when short and far enough from the target's right edge
// for the pair's kW columns, else through SpanVector.
template <class V, bool k565, bool kTextured, int kAddress>
inline __attribute__((always_inline)) void ShortOrSpan(const TriConsts& px, const TriSetup& t,
                                                       RowPair<V, k565, kTextured, kAddress>* pair,
                                                       int32_t y, int32_t lo, int32_t hi) {
  constexpr int kW = V::kN / 2;
  if (hi - lo < kW && lo + kW <= px.rowPixels)
    pair->Add(px, t, y, lo, hi - lo + 1);
  else
    SpanVector<V, k565, kTextured, kAddress>(px, t, y, lo, hi);
}

// The rows of a triangle wider than a group, from RowSpan's divisions. Out of line: inlined beside
// the narrow walk it made that walk's code slower.
template <class V, bool k565, bool kTextured, int kAddress>
__attribute__((noinline)) void WideRows(const TriConsts& px, const TriSetup& t, int32_t y0,
                                        int32_t y1) {
  RowPair<V, k565, kTextured, kAddress> pair;
  for (int32_t y = y0; y <= y1; ++y) {
    int64_t lo, hi;
    RowSpan(t, y, &lo, &hi);
    if (lo <= hi) ShortOrSpan(px, t, &pair, y, static_cast<int32_t>(lo), static_cast<int32_t>(hi));
  }
  pair.Flush(px, t);
}

template <class V, bool k565, bool kTextured, int kAddress>
void TriangleRows(const TriConsts& px, const TriSetup& t, int32_t y0, int32_t y1) {
  NarrowRows<V> narrow;
  if (t.x1 - t.x0 >= V::kN || !narrow.Fits(t, y0, V::Trunc(V::Lanes()))) {
    WideRows<V, k565, kTextured, kAddress>(px, t, y0, y1);
    return;
  }
  RowPair<V, k565, kTextured, kAddress> pair;
  for (int32_t y = y0; y <= y1; ++y) {
    const uint32_t covered = narrow.Row();
    if (covered)
      ShortOrSpan(px, t, &pair, y, t.x0 + __builtin_ctz(covered),
                  t.x0 + 31 - __builtin_clz(covered));
  }
  pair.Flush(px, t);
}

}  // namespace

}  // namespace raster
