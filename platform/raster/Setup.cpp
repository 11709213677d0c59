#include "Setup.h"

#include <algorithm>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "RasterConstants.h"

namespace raster {

namespace {

#if defined(__SSE2__)
// Two floats at p as two doubles (the load through __m128i may alias anything).
inline __m128d Widen2(const float* p) {
  return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
}
#endif

// (ox, oy): the box's corner in sub-pixels.
void MakeEdge(const ScreenVertex& a, const ScreenVertex& b, int64_t ox, int64_t oy, EdgeEq* e) {
  const int32_t dx = b.fx - a.fx;
  const int32_t dy = b.fy - a.fy;
  // E = dx*(py - ay) - dy*(px - ax) at the pixel centre p: positive inside a clockwise triangle.
  e->dx = dx;
  e->dy = dy;
  e->c = int64_t(dy) * (a.fx - ox) - int64_t(dx) * (a.fy - oy);
  const bool topLeft = dy < 0 || (dy == 0 && dx > 0);
  if (!topLeft) e->c -= 1;  // E == 0 on a right or bottom edge is outside
}

}  // namespace

bool SetupTriangle(const SetupContext& ctx, const ScreenVertex& v0, const ScreenVertex& v1In,
                   const ScreenVertex& v2In, const float* flatDiffuse, const float* flatSpecular,
                   TriSetup* out, SpecularSetup* specular) {
  const int64_t area = (int64_t(v1In.fx) - v0.fx) * (int64_t(v2In.fy) - v0.fy) -
                       (int64_t(v2In.fx) - v0.fx) * (int64_t(v1In.fy) - v0.fy);
  if (area == 0) return false;
  if (ctx.cullMode == cull::CCW && area < 0) return false;
  if (ctx.cullMode == cull::CW && area > 0) return false;
  // Kept counter-clockwise triangles are turned round so "inside" is always E >= 0.
  const ScreenVertex& v1 = area > 0 ? v1In : v2In;
  const ScreenVertex& v2 = area > 0 ? v2In : v1In;
  const int64_t absArea = area > 0 ? area : -area;

  const int32_t minX = std::min({v0.fx, v1.fx, v2.fx}), maxX = std::max({v0.fx, v1.fx, v2.fx});
  const int32_t minY = std::min({v0.fy, v1.fy, v2.fy}), maxY = std::max({v0.fy, v1.fy, v2.fy});
  TriSetup& t = *out;
  t.x0 = std::max((minX + kSubOne - 1) >> kSubBits, ctx.clipX1);
  t.y0 = std::max((minY + kSubOne - 1) >> kSubBits, ctx.clipY1);
  t.x1 = std::min(maxX >> kSubBits, ctx.clipX2 - 1);
  t.y1 = std::min(maxY >> kSubBits, ctx.clipY2 - 1);
  if (t.x0 > t.x1 || t.y0 > t.y1) return false;

  const int64_t cornerX = int64_t(t.x0) * kSubOne, cornerY = int64_t(t.y0) * kSubOne;
  MakeEdge(v0, v1, cornerX, cornerY, &t.edge[0]);
  MakeEdge(v1, v2, cornerX, cornerY, &t.edge[1]);
  MakeEdge(v2, v0, cornerX, cornerY, &t.edge[2]);

  // Attribute planes from the snapped positions, solved in double and evaluated relative to the
  // triangle's own corner (x0, y0) so the float terms stay small.
  const double inv = double(kSubOne) * double(kSubOne) / double(absArea);
  const double X0 = v0.fx / double(kSubOne), Y0 = v0.fy / double(kSubOne);
  const double dx1 = (v1.fx - v0.fx) / double(kSubOne), dy1 = (v1.fy - v0.fy) / double(kSubOne);
  const double dx2 = (v2.fx - v0.fx) / double(kSubOne), dy2 = (v2.fy - v0.fy) / double(kSubOne);
  const double ox = t.x0 - X0, oy = t.y0 - Y0;
  auto plane = [&](float a0, float a1, float a2, AttrPlane* p) {
    const double da1 = double(a1) - a0, da2 = double(a2) - a0;
    const double gx = (da1 * dy2 - da2 * dy1) * inv;
    const double gy = (da2 * dx1 - da1 * dx2) * inv;
    p->dx = static_cast<float>(gx);
    p->dy = static_cast<float>(gy);
    p->ref = static_cast<float>(a0 + gx * ox + gy * oy);
  };
  // z, q and the attributes lie one after the other in the vertex, so they are planes
  // 0 .. planes-1 of one run (two at a time in SSE2, the same double operations as plane()),
  // written to the TriSetup's run z, q, attr up to kAttrA and the specular planes after it.
  static_assert(offsetof(ScreenVertex, q) == offsetof(ScreenVertex, z) + sizeof(float) &&
                    offsetof(ScreenVertex, attr) == offsetof(ScreenVertex, q) + sizeof(float),
                "z, q, attr run on");
  static_assert(sizeof(AttrPlane) == 3 * sizeof(float), "planes are three floats, back to back");
  static_assert(offsetof(TriSetup, q) == offsetof(TriSetup, z) + sizeof(AttrPlane) &&
                    offsetof(TriSetup, attr) == offsetof(TriSetup, q) + sizeof(AttrPlane),
                "z, q, attr planes run on");
  // Flat colours are not interpolated: their planes keep only the first vertex's colour.
  const int planes = 2 + (ctx.flat ? std::min(ctx.attrCount, int(kAttrR)) : ctx.attrCount);
  const float *a0 = &v0.z, *a1 = &v1.z, *a2 = &v2.z;
  constexpr int kFastPlanes = 2 + kAttrA + 1;
  // Planes from .. to-1 into out[0 ..].
  auto run = [&](int from, int to, AttrPlane* out) {
    int k = from;
#if defined(__SSE2__)
    const __m128d vInv = _mm_set1_pd(inv), vDx1 = _mm_set1_pd(dx1), vDy1 = _mm_set1_pd(dy1);
    const __m128d vDx2 = _mm_set1_pd(dx2), vDy2 = _mm_set1_pd(dy2);
    const __m128d vOx = _mm_set1_pd(ox), vOy = _mm_set1_pd(oy);
    for (; k + 1 < to; k += 2) {
      const __m128d p0 = Widen2(a0 + k);
      const __m128d p1 = Widen2(a1 + k);
      const __m128d p2 = Widen2(a2 + k);
      const __m128d da1 = _mm_sub_pd(p1, p0), da2 = _mm_sub_pd(p2, p0);
      const __m128d gx = _mm_mul_pd(_mm_sub_pd(_mm_mul_pd(da1, vDy2), _mm_mul_pd(da2, vDy1)), vInv);
      const __m128d gy = _mm_mul_pd(_mm_sub_pd(_mm_mul_pd(da2, vDx1), _mm_mul_pd(da1, vDx2)), vInv);
      const __m128d ref = _mm_add_pd(_mm_add_pd(p0, _mm_mul_pd(gx, vOx)), _mm_mul_pd(gy, vOy));
      // Interleaved in registers as {ref, dx, dy} twice: r0 x0 y0 r1 | x1 y1.
      const __m128 fx = _mm_cvtpd_ps(gx), fy = _mm_cvtpd_ps(gy), fr = _mm_cvtpd_ps(ref);
      const __m128 rx = _mm_unpacklo_ps(fr, fx);                           // r0 x0 r1 x1
      const __m128 yr = _mm_shuffle_ps(fy, fr, _MM_SHUFFLE(1, 1, 0, 0));  // y0 y0 r1 r1
      float* at = &out[k - from].ref;
      _mm_storeu_ps(at, _mm_shuffle_ps(rx, yr, _MM_SHUFFLE(2, 0, 1, 0)));
      _mm_storeh_pi(reinterpret_cast<__m64*>(at + 4), _mm_unpacklo_ps(fx, fy));  // x1 y1
    }
#endif
    for (; k < to; ++k) plane(a0[k], a1[k], a2[k], &out[k - from]);
  };
  run(0, std::min(planes, kFastPlanes), &t.z);
  if (planes > kFastPlanes) run(kFastPlanes, planes, specular->attr);
  // The first vertex's colours are only read when they are used: it is one more cache miss.
  if (ctx.flat) {
    for (int j = kAttrR; j < ctx.attrCount; ++j)
      (j <= kAttrA ? t.attr[j] : specular->attr[j - kAttrSR]) =
          AttrPlane{j <= kAttrA ? flatDiffuse[j - kAttrR] : flatSpecular[j - kAttrSR], 0.0f, 0.0f};
  }
  return true;
}

}  // namespace raster
