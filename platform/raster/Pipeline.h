// The structs the pipeline stages hand to each other, in stage order:
//   vertex stage  -> ClipVertex   (clip space, lit colours, stage-0 texture coordinate)
//   clip + project-> ScreenVertex (fixed-point screen position, depth, 1/w and attributes * 1/w)
//   set-up        -> TriSetup     (edge equations and attribute planes of one triangle)
//   rasterise     -> spans handed to the pixel stage (PixelStage.h).
// Internal to the rasteriser.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Raster.h"

namespace raster {

// Sub-pixel precision of screen positions: 8 bits, so edge tests are exact integer arithmetic.
constexpr int kSubBits = 8;
constexpr int32_t kSubOne = 1 << kSubBits;

// Outcode bits: which clip planes a vertex is outside of.
enum : uint32_t {
  kOutNear = 1,     // z < 0
  kOutFar = 2,      // z > w
  kOutLeft = 4,     // x < -guard*w
  kOutRight = 8,    // x > guard*w
  kOutBottom = 16,  // y < -guard*w
  kOutTop = 32,     // y > guard*w
  kOutW = 64,       // w too small to divide by
  kOutBad = 128,    // NaN / unusable; every triangle using it is dropped
};

struct ClipVertex {
  float pos[4];       // x, y, z, w
  float diffuse[4];   // rgba 0..1
  float specular[4];  // rgba 0..1
  float tex[2];       // stage-0 coordinate set
  uint32_t outcode;
};

// Attributes carried to the pixels, each multiplied by q = 1/w for perspective-correct
// interpolation (colours too, as hardware does).
enum : int {
  kAttrU = 0,
  kAttrV,
  kAttrR,
  kAttrG,
  kAttrB,
  kAttrA,
  kAttrSR,
  kAttrSG,
  kAttrSB,
  kAttrCount
};

// One cache line each (56 bytes of it used): assembly reads the vertices in index order, often
// on another core than the one that wrote them, and a vertex straddling two lines cost two.
struct alignas(64) ScreenVertex {
  int32_t fx, fy;  // screen position with kSubBits fraction; pixel (i, j) is at (i<<8, j<<8)
  float z;         // MinZ + z/w * (MaxZ - MinZ)
  float q;         // 1/w
  float attr[kAttrCount];
  // The vertex stage's outcode (ClipVertex), kept here too so assembly reads one struct per
  // vertex, and the ClipVertex only when a triangle needs clipping.
  uint32_t outcode;
};

// E(i, j) = a*(i - x0) + b*(j - y0) + c for pixel (i, j), with (x0, y0) the corner of the
// triangle's box (TriSetup), a = -dy * kSubOne and b = dx * kSubOne (dx, dy: the edge's direction
// in sub-pixels); the pixel is inside the edge when E >= 0 (the top-left rule is folded into c).
// Screen positions lie within +-2^24 (the guard band and the limits of projection), so dx and
// dy fit 32 bits; a, b and c need 64.
struct EdgeEq {
  int32_t dx, dy;
  int64_t c;
  int64_t A() const { return -int64_t(dy) * kSubOne; }
  int64_t B() const { return int64_t(dx) * kSubOne; }
};

// value(i, j) = ref + dx*(i - x0) + dy*(j - y0) with (x0, y0) the triangle's TriSetup origin.
struct AttrPlane {
  float ref, dx, dy;
};

// What the fast spans read, in 160 bytes: the bounds, the edges, z, q and attributes U .. A.
// A flat draw (PixelContext::flat) takes the colours of the original triangle's first vertex from
// the refs of the colour planes and never reads their dx and dy (nor a flat specular's).
struct TriSetup {
  TriSetup() {}  // uninitialised: set-up writes it in place (Assembly.cpp)
  int32_t x0, y0, x1, y1;  // inclusive pixel bounds, already inside the clip rectangle
  EdgeEq edge[3];
  AttrPlane z, q;
  AttrPlane attr[kAttrA + 1];
};
static_assert(sizeof(TriSetup) == 160, "two and a half cache lines");

// The specular planes, which only the general span reads, kept apart for the draws that use
// them (SetupContext::attrCount), beside their TriSetup.
struct SpecularSetup {
  SpecularSetup() {}  // uninitialised, as TriSetup
  AttrPlane attr[kAttrCount - kAttrSR];  // attr[k - kAttrSR] for attribute k
};

}  // namespace raster
