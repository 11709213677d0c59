/*
 * Turns stream bytes into clip and screen vertices in two steps. PrepareVertexStage folds the
 * device state into a VertexStageSetup, which the run functions then only read, and stores in it
 * the group loop that suits the draw, if there is one. RunVertexStage goes through that pointer or
 * falls back to the scalar loop, which hands pretransformed vertices to a loop of their own.
 */
#include "VertexStage.h"

#include <cmath>

#include "Matrix.h"
#include "RasterConstants.h"

namespace raster {

void PrepareVertexStage(const DeviceState& state, const FvfLayout& layout,
                        const ViewportMap& viewport, VertexStageSetup* out) {
  VertexStageSetup& s = *out;
  s.layout = layout;
  s.viewport = viewport;
  // Vectors are rows multiplied from the left, so World comes first, and wv is reused as the left
  // factor of wvp.
  MatMul(state.world, state.view, s.wv);
  MatMul(s.wv, state.projection, s.wvp);

  // Normals go through the inverse transpose of World*View; a singular matrix leaves them as
  // they are (the identity), which is what one of the two known behaviours does.
  float inv[16];
  if (MatInverse(s.wv, inv)) {
    // The swapped indices do the transpose. A World*View that scales x by 2 has 0.5 in its
    // inverse, so normals are halved in x and stay perpendicular to the stretched surface.
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) s.normalMatrix[i * 3 + j] = inv[j * 4 + i];
  } else {
    for (int i = 0; i < 9; ++i) s.normalMatrix[i] = (i % 4 == 0) ? 1.0f : 0.0f;
  }

  s.lighting = state.renderStates[rs::Lighting] != 0 && !layout.rhw;
  if (s.lighting)
    PrepareLighting(state, state.view, layout.diffuse >= 0, layout.specular >= 0, &s.light);

  // TEXCOORDINDEX's low bits name the set; generation flags in the high bits are not supported
  // and read as that set.
  const uint32_t set = state.stageStates[0][tss::TexCoordIndex] & 0xFFFF;
  if (set < layout.texCount) {
    s.texOffset = layout.texOffset[set];
    s.texDim = layout.texDim[set];
  } else {
    s.texOffset = -1;
    s.texDim = 0;
  }

  bool groups = !layout.rhw;
  // s.light is filled only when lighting is on, so its fields may be read only in here.
  if (s.lighting) {
    groups = groups && !s.light.specularEnable;
    for (int i = 0; i < s.light.lightCount; ++i)
      groups = groups && (s.light.lights[i].type == light::Point ||
                          s.light.lights[i].type == light::Directional);
  }
  s.groups = nullptr;
  if (groups) {
    // Comes last because the choice reads the layout, lighting and light fields set above. Eight
    // lanes are tried before four, and null from both leaves the scalar loop.
    s.groups = ChooseVertexGroups(s, 8);
    if (!s.groups) s.groups = ChooseVertexGroups(s, 4);
  }
}

namespace {

inline void ReadTex(const VertexStageSetup& s, const uint8_t* v, float* tex) {
  if (s.texOffset < 0) {
    tex[0] = tex[1] = 0.0f;
    return;
  }
  tex[0] = ReadFloat(v + s.texOffset);
  tex[1] = s.texDim >= 2 ? ReadFloat(v + s.texOffset + 4) : 0.0f;
}

inline void ReadColors(const FvfLayout& l, const uint8_t* v, float* d, float* sp) {
  if (l.diffuse >= 0) ReadColor(v + l.diffuse, d);
  else d[0] = d[1] = d[2] = d[3] = 1.0f;  // no vertex colour: opaque white
  if (l.specular >= 0) ReadColor(v + l.specular, sp);
  else sp[0] = sp[1] = sp[2] = sp[3] = 0.0f;
}

void RunPretransformed(const VertexStageSetup& s, const uint8_t* data, uint32_t stride,
                       uint32_t first, uint32_t count, ClipVertex* cv, ScreenVertex* sv) {
  for (uint32_t i = 0; i < count; ++i) {
    // The cast widens the product to size_t; first + i itself is still a 32-bit sum.
    const uint8_t* v = data + static_cast<size_t>(first + i) * stride;
    const float x = ReadFloat(v), y = ReadFloat(v + 4), z = ReadFloat(v + 8),
                rhw = ReadFloat(v + 12);
    ClipVertex own;
    ClipVertex& c = cv ? cv[i] : own;
    // Already in screen space: no clipping, only what fixed point can hold.
    const float limit = 32768.0f;
    // NaN in x or y fails the comparisons, so only z and rhw need isfinite. A rejected vertex gets
    // its outcode and nothing else.
    const bool ok = std::isfinite(z) && rhw > 0.0f && std::isfinite(rhw) && x > -limit &&
                    x < limit && y > -limit && y < limit;
    c.outcode = ok ? 0u : uint32_t(kOutBad);
    sv[i].outcode = c.outcode;
    if (!ok) continue;
    c.pos[0] = x;
    c.pos[1] = y;
    c.pos[2] = z;
    c.pos[3] = 1.0f;
    ReadColors(s.layout, v, c.diffuse, c.specular);
    ReadTex(s, v, c.tex);
    ScreenVertex& o = sv[i];
    // Rounds to the nearest fixed-point step with halves going up: a scaled 2.5 gives 3 and -2.5
    // gives -2, where a bare cast would truncate toward zero.
    o.fx = static_cast<int32_t>(std::floor(x * static_cast<float>(kSubOne) + 0.5f));
    o.fy = static_cast<int32_t>(std::floor(y * static_cast<float>(kSubOne) + 0.5f));
    o.z = z;
    o.q = rhw;
    const float q = rhw;
    // Attributes are stored multiplied by q, since those products, unlike the attributes, vary
    // linearly across the screen. Specular alpha is not carried over.
    o.attr[kAttrU] = c.tex[0] * q;
    o.attr[kAttrV] = c.tex[1] * q;
    for (int k = 0; k < 4; ++k) o.attr[kAttrR + k] = c.diffuse[k] * q;
    for (int k = 0; k < 3; ++k) o.attr[kAttrSR + k] = c.specular[k] * q;
  }
}

}  // namespace

void RunVertexStage(const VertexStageSetup& s, const uint8_t* data, uint32_t stride,
                    uint32_t first, uint32_t count, ClipVertex* cv, ScreenVertex* sv) {
  if (s.groups) s.groups(s, data, stride, first, count, cv, sv);
  else RunVertexStageScalar(s, data, stride, first, count, cv, sv);
}

void RunVertexStageScalar(const VertexStageSetup& s, const uint8_t* data, uint32_t stride,
                          uint32_t first, uint32_t count, ClipVertex* cv, ScreenVertex* sv) {
  const FvfLayout& l = s.layout;
  if (l.rhw) {
    RunPretransformed(s, data, stride, first, count, cv, sv);
    return;
  }
  const float* m = s.wvp;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* v = data + static_cast<size_t>(first + i) * stride;
    const float p[4] = {ReadFloat(v), ReadFloat(v + 4), ReadFloat(v + 8),
                        l.hasW ? ReadFloat(v + 12) : 1.0f};
    ClipVertex own;
    // With a null cv the clip vertex lives in a local, because projection still needs it.
    ClipVertex& c = cv ? cv[i] : own;
    for (int j = 0; j < 4; ++j) {
      // The order of these additions matches Row4 in the group loops; regrouping them could change
      // the rounding and break the bit-for-bit match.
      float acc = p[0] * m[0 * 4 + j];
      acc += p[1] * m[1 * 4 + j];
      acc += p[2] * m[2 * 4 + j];
      acc += p[3] * m[3 * 4 + j];
      c.pos[j] = acc;
    }

    float vd[4], vs[4];
    ReadColors(l, v, vd, vs);
    if (s.lighting) {
      float cam[3];
      const float* wv = s.wv;
      for (int j = 0; j < 3; ++j) {
        float acc = p[0] * wv[0 * 4 + j];
        acc += p[1] * wv[1 * 4 + j];
        acc += p[2] * wv[2 * 4 + j];
        acc += p[3] * wv[3 * 4 + j];
        cam[j] = acc;
      }
      float n[3];
      const float* normal = nullptr;
      if (l.normal >= 0) {
        const uint8_t* np = v + l.normal;
        const float n0 = ReadFloat(np), n1 = ReadFloat(np + 4), n2 = ReadFloat(np + 8);
        const float* nm = s.normalMatrix;
        for (int j = 0; j < 3; ++j) {
          float acc = n0 * nm[0 * 3 + j];
          acc += n1 * nm[1 * 3 + j];
          acc += n2 * nm[2 * 3 + j];
          n[j] = acc;
        }
        normal = n;
      }
      // vd and vs hold defaults when the vertex has no such colour, so the null pointers are what
      // tell LightVertex it is absent.
      LightVertex(s.light, cam, normal, l.diffuse >= 0 ? vd : nullptr,
                  l.specular >= 0 ? vs : nullptr, c.diffuse, c.specular);
    } else {
      for (int k = 0; k < 4; ++k) {
        c.diffuse[k] = vd[k];
        c.specular[k] = vs[k];
      }
    }
    ReadTex(s, v, c.tex);
    c.outcode = Outcode(s.viewport, c.pos);
    // Projection runs only for vertices inside every plane, and a failure there becomes kOutBad.
    // The copy to sv has to follow, so that both outcodes agree.
    if (c.outcode == 0 && !ProjectVertex(s.viewport, c, &sv[i])) c.outcode = kOutBad;
    sv[i].outcode = c.outcode;
  }
}

}  // namespace raster
