// Clipping in homogeneous clip space and the projection to screen space.
//
// Near (z = 0) and far (z = w) are real clip planes. Left/right/top/bottom are only clipped at a
// guard band far outside the viewport, which keeps fixed-point screen positions in range; the
// rasteriser confines pixels to the viewport rectangle itself.
#pragma once

#include <cstdint>

#include "Pipeline.h"

namespace raster {

// Viewport transform and guard band of one draw:
//   sx = X + (1 + x/w) * Width/2,  sy = Y + (1 - y/w) * Height/2,  sz = MinZ + z/w * (MaxZ - MinZ)
struct ViewportMap {
  float x, y, halfWidth, halfHeight, minZ, zScale;
  float guardX, guardY;  // |x| <= guardX * w and |y| <= guardY * w stay unclipped
};

// Pixels of guard band kept on each side of the viewport.
constexpr float kGuardPixels = 8192.0f;
// Smallest w that is divided by.
constexpr float kMinW = 1e-6f;

ViewportMap MakeViewportMap(float x, float y, float width, float height, float minZ, float maxZ);

uint32_t Outcode(const ViewportMap& vp, const float* pos);

// Perspective divide and viewport; false when the result is unusable (not finite).
bool ProjectVertex(const ViewportMap& vp, const ClipVertex& in, ScreenVertex* out);

constexpr int kMaxClipVertices = 16;
// Clips the triangle against the planes in `planes` (outcode bits); returns the vertex count of
// the remaining convex polygon (0 when nothing is left), written to out[0..n-1].
int ClipTriangle(const ViewportMap& vp, const ClipVertex& a, const ClipVertex& b,
                 const ClipVertex& c, uint32_t planes, ClipVertex* out);

}  // namespace raster
