// Triangle set-up: culling on the snapped screen positions, the three edge equations with the
// top-left fill rule, the pixel bounds inside the clip rectangle, and one plane per attribute.
//
// Winding: with y down, (x1-x0)(y2-y0) - (x2-x0)(y1-y0) > 0 is clockwise on screen. CULL_CCW (the
// default) drops triangles where it is < 0, CULL_CW where it is > 0; zero-area ones cover nothing.
// Fill rule: a pixel centre exactly on an edge belongs to the triangle only for a top edge
// (horizontal, the others below it) or a left edge, so shared edges are drawn once.
#pragma once

#include <cstdint>

#include "Pipeline.h"

namespace raster {

struct SetupContext {
  int32_t clipX1, clipY1, clipX2, clipY2;  // pixels drawn: x1 <= x < x2, y1 <= y < y2
  uint32_t cullMode;
  bool flat;
  // Planes made for attributes 0 .. attrCount-1 (those from kAttrSR on in a SpecularSetup); the
  // rest are left.
  int attrCount = kAttrCount;
};

// flatDiffuse / flatSpecular: colours of the original triangle's first vertex, kept as the colour
// planes' refs when flat. specular: where the specular planes go, when attrCount has them.
// False when the triangle is culled or covers no pixel of the clip rectangle.
bool SetupTriangle(const SetupContext& ctx, const ScreenVertex& v0, const ScreenVertex& v1,
                   const ScreenVertex& v2, const float* flatDiffuse, const float* flatSpecular,
                   TriSetup* out, SpecularSetup* specular);

}  // namespace raster
