/*
 * Carries vertices from homogeneous clip space to fixed-point screen positions, cutting triangles
 * on the way. MakeViewportMap prepares the scales and guard factors that the other functions read.
 * Outcode marks the planes a vertex lies outside, and the OR of a triangle's three codes tells
 * ClipTriangle which planes to cut by. The resulting polygon then goes through ProjectVertex one
 * vertex at a time. Outcode and PlaneDistance describe the same planes in two forms, so a change
 * to one needs the matching change in the other.
 */
#include "Clip.h"

#include <cmath>

namespace raster {

namespace {

// Rounds to nearest with halves going up. The cast truncates towards zero, so negative values need
// the step down: -2.7 gives r = -2.2, the cast gives -2, and the step makes it -3.
inline int32_t RoundFixed(float v) {
  // v is bounded by the guard band, far inside int32.
  const float r = v + 0.5f;
  int32_t i = static_cast<int32_t>(r);
  if (static_cast<float>(i) > r) --i;
  return i;
}

// Signed distance of a vertex to one plane (inside >= 0).
inline float PlaneDistance(const ViewportMap& vp, uint32_t plane, const float* p) {
  // The values are not true lengths, but callers use only their sign and the ratio of two for the
  // same plane, where the scale cancels.
  switch (plane) {
    case kOutNear: return p[2];
    case kOutFar: return p[3] - p[2];
    case kOutLeft: return p[0] + vp.guardX * p[3];
    case kOutRight: return vp.guardX * p[3] - p[0];
    case kOutBottom: return p[1] + vp.guardY * p[3];
    case kOutTop: return vp.guardY * p[3] - p[1];
    default: return p[3] - kMinW;  // kOutW
  }
}

// The point where the edge from `in` (inside) to `out` (outside) crosses the plane. Always
// computed from the inside end, so two triangles sharing the edge get the same vertex.
void Intersect(const ClipVertex& in, float din, const ClipVertex& out, float dout,
               ClipVertex* r) {
  // din >= 0 and dout < 0, so the divisor is above zero. With din = 3 and dout = -1, t is 0.75.
  // Colours and texture coordinates can be blended linearly by the same t because this happens
  // before the perspective divide.
  const float t = din / (din - dout);
  for (int k = 0; k < 4; ++k) r->pos[k] = in.pos[k] + t * (out.pos[k] - in.pos[k]);
  for (int k = 0; k < 4; ++k) r->diffuse[k] = in.diffuse[k] + t * (out.diffuse[k] - in.diffuse[k]);
  for (int k = 0; k < 4; ++k)
    r->specular[k] = in.specular[k] + t * (out.specular[k] - in.specular[k]);
  for (int k = 0; k < 2; ++k) r->tex[k] = in.tex[k] + t * (out.tex[k] - in.tex[k]);
  r->outcode = 0;
}

}  // namespace

ViewportMap MakeViewportMap(float x, float y, float width, float height, float minZ, float maxZ) {
  ViewportMap m;
  m.x = x;
  m.y = y;
  m.halfWidth = width * 0.5f;
  m.halfHeight = height * 0.5f;
  m.minZ = minZ;
  m.zScale = maxZ - minZ;
  // A width of 1024 gives 1 + 16384 / 1024 = 17, and x = 17 * w lands 8192 pixels right of the
  // viewport. An empty viewport takes 1 to avoid dividing by zero.
  m.guardX = width > 0.0f ? 1.0f + 2.0f * kGuardPixels / width : 1.0f;
  m.guardY = height > 0.0f ? 1.0f + 2.0f * kGuardPixels / height : 1.0f;
  return m;
}

uint32_t Outcode(const ViewportMap& vp, const float* p) {
  const float x = p[0], y = p[1], z = p[2], w = p[3];
  // Tested first because comparisons with NaN are false, which would let such a vertex pass as
  // inside every plane. AssembleTriangle drops any triangle with this bit.
  if (!(std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && std::isfinite(w)))
    return kOutBad;
  uint32_t oc = 0;
  if (z < 0.0f) oc |= kOutNear;
  if (z > w) oc |= kOutFar;
  if (x < -vp.guardX * w) oc |= kOutLeft;
  if (x > vp.guardX * w) oc |= kOutRight;
  if (y < -vp.guardY * w) oc |= kOutBottom;
  if (y > vp.guardY * w) oc |= kOutTop;
  if (w < kMinW) oc |= kOutW;
  return oc;
}

bool ProjectVertex(const ViewportMap& vp, const ClipVertex& in, ScreenVertex* out) {
  const float w = in.pos[3];
  // Half of kMinW leaves room for rounding in vertices cut exactly at the w plane. The negated
  // test also turns away NaN.
  if (!(w >= kMinW * 0.5f)) return false;
  const float q = 1.0f / w;
  const float sx = vp.x + (1.0f + in.pos[0] * q) * vp.halfWidth;
  const float sy = vp.y + (1.0f - in.pos[1] * q) * vp.halfHeight;
  // Clipped vertices land on the guard band; anything beyond it is a bad vertex.
  const float limit = 65536.0f;
  if (!(std::fabs(sx) < limit && std::fabs(sy) < limit)) return false;
  out->fx = RoundFixed(sx * static_cast<float>(kSubOne));
  out->fy = RoundFixed(sy * static_cast<float>(kSubOne));
  out->z = vp.minZ + in.pos[2] * q * vp.zScale;
  out->q = q;
  // Attributes are stored times 1/w, which makes them linear across the screen; dividing by the
  // interpolated q gets them back.
  out->attr[kAttrU] = in.tex[0] * q;
  out->attr[kAttrV] = in.tex[1] * q;
  out->attr[kAttrR] = in.diffuse[0] * q;
  out->attr[kAttrG] = in.diffuse[1] * q;
  out->attr[kAttrB] = in.diffuse[2] * q;
  out->attr[kAttrA] = in.diffuse[3] * q;
  out->attr[kAttrSR] = in.specular[0] * q;
  out->attr[kAttrSG] = in.specular[1] * q;
  out->attr[kAttrSB] = in.specular[2] * q;
  return true;
}

// Cuts the polygon by one plane after another, each pass reading src and writing dst. out needs
// room for kMaxClipVertices.
int ClipTriangle(const ViewportMap& vp, const ClipVertex& a, const ClipVertex& b,
                 const ClipVertex& c, uint32_t planes, ClipVertex* out) {
  ClipVertex bufA[kMaxClipVertices], bufB[kMaxClipVertices];
  ClipVertex* src = bufA;
  ClipVertex* dst = bufB;
  src[0] = a;
  src[1] = b;
  src[2] = c;
  int n = 3;
  static const uint32_t kPlanes[] = {kOutW, kOutNear, kOutFar, kOutLeft, kOutRight, kOutBottom,
                                     kOutTop};
  for (uint32_t plane : kPlanes) {
    // A plane with all three corners inside can be skipped for good, since later cuts only add
    // points between existing ones.
    if (!(planes & plane)) continue;
    float d[kMaxClipVertices];
    for (int i = 0; i < n; ++i) d[i] = PlaneDistance(vp, plane, src[i].pos);
    int m = 0;
    for (int i = 0; i < n; ++i) {
      const int j = i + 1 == n ? 0 : i + 1;
      // A vertex exactly on the plane counts as inside. Distances 1, 1, -1 keep two corners and
      // add two crossings, so the triangle becomes a quad in the same winding.
      const bool inI = d[i] >= 0.0f, inJ = d[j] >= 0.0f;
      if (inI) dst[m++] = src[i];
      if (inI != inJ) {
        if (inI) Intersect(src[i], d[i], src[j], d[j], &dst[m++]);
        else Intersect(src[j], d[j], src[i], d[i], &dst[m++]);
      }
    }
    // Each plane adds at most one vertex: 3 + 7 planes stays below kMaxClipVertices.
    n = m;
    if (n < 3) return 0;
    ClipVertex* t = src;
    src = dst;
    dst = t;
  }
  for (int i = 0; i < n; ++i) out[i] = src[i];
  return n;
}

}  // namespace raster
