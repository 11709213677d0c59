#include "Setup.h"

#include <algorithm>

#include "RasterConstants.h"

namespace raster {

namespace {

void MakeEdge(const ScreenVertex& a, const ScreenVertex& b, EdgeEq* e) {
  const int64_t dx = int64_t(b.fx) - a.fx;
  const int64_t dy = int64_t(b.fy) - a.fy;
  // E(i, j) = dx*(j*256 - ay) - dy*(i*256 - ax): positive inside a clockwise triangle.
  e->a = -dy * kSubOne;
  e->b = dx * kSubOne;
  e->c = dy * a.fx - dx * a.fy;
  const bool topLeft = dy < 0 || (dy == 0 && dx > 0);
  if (!topLeft) e->c -= 1;  // E == 0 on a right or bottom edge is outside
}

}  // namespace

bool SetupTriangle(const SetupContext& ctx, const ScreenVertex& v0, const ScreenVertex& v1In,
                   const ScreenVertex& v2In, const float* flatDiffuse, const float* flatSpecular,
                   TriSetup* out) {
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

  MakeEdge(v0, v1, &t.edge[0]);
  MakeEdge(v1, v2, &t.edge[1]);
  MakeEdge(v2, v0, &t.edge[2]);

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
  plane(v0.z, v1.z, v2.z, &t.z);
  plane(v0.q, v1.q, v2.q, &t.q);
  for (int k = 0; k < ctx.attrCount; ++k) plane(v0.attr[k], v1.attr[k], v2.attr[k], &t.attr[k]);
  for (int k = ctx.attrCount; k < kAttrCount; ++k) t.attr[k] = AttrPlane{0.0f, 0.0f, 0.0f};
  t.flat = ctx.flat;
  // The first vertex's colours are only read when they are used: it is one more cache miss.
  if (ctx.flat) {
    for (int k = 0; k < 4; ++k) {
      t.flatDiffuse[k] = flatDiffuse[k];
      t.flatSpecular[k] = flatSpecular[k];
    }
  } else {
    for (int k = 0; k < 4; ++k) t.flatDiffuse[k] = t.flatSpecular[k] = 0.0f;
  }
  return true;
}

}  // namespace raster
