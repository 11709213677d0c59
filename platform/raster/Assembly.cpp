#include "Assembly.h"

#include "RasterConstants.h"

namespace raster {

namespace {

inline void Emit(const SetupContext& ctx, const ScreenVertex& a, const ScreenVertex& b,
                 const ScreenVertex& c, const float* fd, const float* fs,
                 std::vector<TriSetup>* out) {
  TriSetup t;  // left uninitialised: SetupTriangle fills every field it keeps
  if (SetupTriangle(ctx, a, b, c, fd, fs, &t)) out->push_back(t);
}

}  // namespace

void AssemblePrimitives(const AssemblyInput& in, uint32_t begin, uint32_t end,
                        std::vector<TriSetup>* out) {
  ClipVertex poly[kMaxClipVertices];
  ScreenVertex projected[kMaxClipVertices];
  const int64_t count = in.vertexCount;
  for (uint32_t p = begin; p < end; ++p) {
    uint32_t e0, e1, e2;
    if (in.primitiveType == prim::TriangleList) {
      e0 = 3 * p, e1 = 3 * p + 1, e2 = 3 * p + 2;
    } else if (in.primitiveType == prim::TriangleStrip) {
      // Every second strip triangle is taken as (p, p+2, p+1) so all keep the strip's winding;
      // vertex p stays first, the one flat shading takes its colour from.
      if (p & 1) e0 = p, e1 = p + 2, e2 = p + 1;
      else e0 = p, e1 = p + 1, e2 = p + 2;
    } else {
      // Fan: the winding of (0, p+1, p+2), started at p+1 so flat shading takes that vertex's
      // colour rather than the centre's.
      e0 = p + 1, e1 = p + 2, e2 = 0;
    }
    const int64_t i0 = in.reader.Get(e0) - in.firstVertex;
    const int64_t i1 = in.reader.Get(e1) - in.firstVertex;
    const int64_t i2 = in.reader.Get(e2) - in.firstVertex;
    if (i0 < 0 || i1 < 0 || i2 < 0 || i0 >= count || i1 >= count || i2 >= count) continue;
    const ScreenVertex &s0 = in.sv[i0], &s1 = in.sv[i1], &s2 = in.sv[i2];
    const uint32_t any = s0.outcode | s1.outcode | s2.outcode;
    const ClipVertex &a = in.cv[i0], &b = in.cv[i1], &c = in.cv[i2];  // read when clipped or flat
    if (any == 0) {
      Emit(in.setup, s0, s1, s2, a.diffuse, a.specular, out);
      continue;
    }
    if ((any & kOutBad) || (s0.outcode & s1.outcode & s2.outcode)) continue;
    const int n = ClipTriangle(in.viewport, a, b, c, any, poly);
    bool ok = n >= 3;
    for (int k = 0; k < n && ok; ++k) ok = ProjectVertex(in.viewport, poly[k], &projected[k]);
    if (!ok) continue;
    // The clipped polygon is convex and keeps the triangle's winding: a fan from its first vertex.
    for (int k = 1; k + 1 < n; ++k)
      Emit(in.setup, projected[0], projected[k], projected[k + 1], a.diffuse, a.specular, out);
  }
}

}  // namespace raster
