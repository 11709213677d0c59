/*
 * Turns the device's lighting state into a compact per-draw setup, then computes a vertex's lit
 * diffuse and specular colours from it. PrepareLighting moves the enabled lights into camera space
 * and settles where each material colour comes from. LightVertex only reads that result, so it has
 * to run afterwards, with positions and normals in the same camera space. Its light loop gathers
 * ambient, diffuse and specular sums, and the material colours are multiplied in once at the end.
 * The vertex colours given to LightVertex must agree with the two flags given to PrepareLighting.
 */
#include "Lighting.h"

#include <cfloat>
#include <cmath>

#include "RasterConstants.h"

namespace raster {

namespace {

inline float Sat(float x) { return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f; }  // NaN -> 0

inline float Dot3(const float* a, const float* b) {
  float s = a[0] * b[0];
  s += a[1] * b[1];
  s += a[2] * b[2];
  return s;
}

// A zero (or non-finite) vector stays zero rather than becoming NaN.
inline void Normalize3(float* v) {
  // The squared length can leave float range although the vector is finite: a component of 1e20
  // squares to infinity and one of 1e-30 to 0, and both end as a zero vector.
  const float len2 = Dot3(v, v);
  if (!(len2 > 0.0f) || !std::isfinite(len2)) {
    v[0] = v[1] = v[2] = 0.0f;
    return;
  }
  const float inv = 1.0f / std::sqrt(len2);
  v[0] *= inv;
  v[1] *= inv;
  v[2] *= inv;
}

// Row vector times the upper 3x3 of m (a direction).
inline void TransformDir(const float* v, const float* m, float* out) {
  for (int j = 0; j < 3; ++j) {
    float s = v[0] * m[0 * 4 + j];
    s += v[1] * m[1 * 4 + j];
    s += v[2] * m[2 * 4 + j];
    out[j] = s;
  }
}

// Adds the translation row, taking w as 1; no output w is computed, so m has to be affine.
inline void TransformPoint(const float* v, const float* m, float* out) {
  for (int j = 0; j < 3; ++j) {
    float s = v[0] * m[0 * 4 + j];
    s += v[1] * m[1 * 4 + j];
    s += v[2] * m[2 * 4 + j];
    s += m[3 * 4 + j];
    out[j] = s;
  }
}

// Names a vertex colour only when the vertex has one, which is what lets Pick hand back vd or vs
// without a null check.
ColorSource Resolve(uint32_t stateValue, bool colorVertex, bool hasDiffuse, bool hasSpecular) {
  if (!colorVertex) return kFromMaterial;
  if (stateValue == mcs::Color1 && hasDiffuse) return kFromVertexDiffuse;
  if (stateValue == mcs::Color2 && hasSpecular) return kFromVertexSpecular;
  return kFromMaterial;  // the vertex lacks that colour: the material stands in
}

inline const float* Pick(ColorSource s, const float* material, const float* vd, const float* vs) {
  switch (s) {
    case kFromVertexDiffuse: return vd;
    case kFromVertexSpecular: return vs;
    default: return material;
  }
}

}  // namespace

void PrepareLighting(const DeviceState& state, const float* view, bool vertexHasDiffuse,
                     bool vertexHasSpecular, LightingSetup* out) {
  LightingSetup& s = *out;
  s = LightingSetup{};
  const uint32_t* r = state.renderStates;
  const uint32_t amb = r[rs::Ambient];
  s.globalAmbient[0] = ((amb >> 16) & 0xFF) / 255.0f;
  s.globalAmbient[1] = ((amb >> 8) & 0xFF) / 255.0f;
  s.globalAmbient[2] = (amb & 0xFF) / 255.0f;
  for (int i = 0; i < 4; ++i) {
    s.matDiffuse[i] = state.material.Diffuse[i];
    s.matAmbient[i] = state.material.Ambient[i];
    s.matSpecular[i] = state.material.Specular[i];
    s.matEmissive[i] = state.material.Emissive[i];
  }
  s.power = state.material.Power;
  const bool cv = r[rs::ColorVertex] != 0;
  s.diffuseSource = Resolve(r[rs::DiffuseMaterialSource], cv, vertexHasDiffuse, vertexHasSpecular);
  s.ambientSource = Resolve(r[rs::AmbientMaterialSource], cv, vertexHasDiffuse, vertexHasSpecular);
  s.specularSource =
      Resolve(r[rs::SpecularMaterialSource], cv, vertexHasDiffuse, vertexHasSpecular);
  s.emissiveSource =
      Resolve(r[rs::EmissiveMaterialSource], cv, vertexHasDiffuse, vertexHasSpecular);
  s.specularEnable = r[rs::SpecularEnable] != 0;
  s.localViewer = r[rs::LocalViewer] != 0;
  s.normalizeNormals = r[rs::NormalizeNormals] != 0;

  // Slots are taken in index order, so once kMaxActiveLights are collected, enabled lights in
  // later slots are left out.
  for (int i = 0; i < kLightSlots && s.lightCount < kMaxActiveLights; ++i) {
    const LightSlot& slot = state.lights[i];
    if (!slot.set || !slot.enabled) continue;
    const Light& l = slot.light;
    CameraLight& c = s.lights[s.lightCount];
    c.type = l.Type;
    // The entry is already partly written here, but lightCount has not moved, so the next light
    // reuses it.
    if (l.Type != light::Point && l.Type != light::Spot && l.Type != light::Directional) continue;
    TransformPoint(l.Position, view, c.position);
    float dir[3];
    TransformDir(l.Direction, view, dir);
    Normalize3(dir);
    c.spotDir[0] = dir[0];
    c.spotDir[1] = dir[1];
    c.spotDir[2] = dir[2];
    c.toLight[0] = -dir[0];
    c.toLight[1] = -dir[1];
    c.toLight[2] = -dir[2];
    c.range = l.Range;
    c.att0 = l.Attenuation0;
    c.att1 = l.Attenuation1;
    c.att2 = l.Attenuation2;
    // Theta and Phi are full cone angles in radians, hence the halving: a Phi of pi/2 gives
    // cos(pi/4) = 0.707. A larger cosine means closer to the axis.
    c.cosHalfTheta = std::cos(l.Theta * 0.5f);
    c.cosHalfPhi = std::cos(l.Phi * 0.5f);
    c.falloff = l.Falloff;
    for (int k = 0; k < 3; ++k) {
      c.diffuse[k] = l.Diffuse[k];
      c.specular[k] = l.Specular[k];
      c.ambient[k] = l.Ambient[k];
    }
    ++s.lightCount;
  }
}

void LightVertex(const LightingSetup& s, const float* pos, const float* normalIn,
                 const float* vd, const float* vs, float* outDiffuse, float* outSpecular) {
  float n[3] = {0.0f, 0.0f, 0.0f};
  if (normalIn) {
    n[0] = normalIn[0];
    n[1] = normalIn[1];
    n[2] = normalIn[2];
    if (s.normalizeNormals) Normalize3(n);
  }
  float eye[3] = {0.0f, 0.0f, -1.0f};  // the non-local viewer looks down +z: E = (0,0,-1)
  if (s.specularEnable && s.localViewer) {
    eye[0] = -pos[0];
    eye[1] = -pos[1];
    eye[2] = -pos[2];
    Normalize3(eye);
  }

  float A[3] = {0, 0, 0}, D[3] = {0, 0, 0}, S[3] = {0, 0, 0};
  for (int i = 0; i < s.lightCount; ++i) {
    const CameraLight& l = s.lights[i];
    float L[3];
    float f = 1.0f;
    if (l.type == light::Directional) {
      L[0] = l.toLight[0];
      L[1] = l.toLight[1];
      L[2] = l.toLight[2];
    } else {
      L[0] = l.position[0] - pos[0];
      L[1] = l.position[1] - pos[1];
      L[2] = l.position[2] - pos[2];
      const float d = std::sqrt(Dot3(L, L));
      if (!(d <= l.range)) continue;  // out of range: not even the ambient term
      // A vertex exactly at the light keeps L at zero, so N.L is 0 and nothing is divided by zero.
      if (d > 0.0f) {
        const float inv = 1.0f / d;
        L[0] *= inv;
        L[1] *= inv;
        L[2] *= inv;
      }
      float denom = l.att0;
      denom += l.att1 * d;
      denom += l.att2 * (d * d);
      // With att1 = 0.5, the other factors 0 and d = 4, f is 0.5. FLT_MAX rather than infinity
      // keeps a black light channel at 0, where 0 * infinity would be NaN.
      f = denom != 0.0f ? 1.0f / denom : FLT_MAX;  // all-zero factors saturate the light
      if (l.type == light::Spot) {
        const float rho = -Dot3(L, l.spotDir);
        float spot;
        // The order of the tests matters: when both cone cosines are equal, an ordinary rho takes
        // one of the first two branches, so the division below does not meet a zero width.
        if (rho > l.cosHalfTheta) spot = 1.0f;
        else if (rho <= l.cosHalfPhi) spot = 0.0f;
        else {
          // With cosines 0.9 and 0.7, a rho of 0.8 gives t = 0.5, and a falloff of 2 makes that
          // 0.25.
          const float t = (rho - l.cosHalfPhi) / (l.cosHalfTheta - l.cosHalfPhi);
          spot = l.falloff == 1.0f ? t : std::pow(t, l.falloff);
        }
        f *= spot;
      }
    }
    A[0] += l.ambient[0] * f;
    A[1] += l.ambient[1] * f;
    A[2] += l.ambient[2] * f;
    if (!normalIn) continue;  // no normal: the dot products count as 0
    const float nl = Dot3(n, L);
    const float dl = Sat(nl) * f;
    D[0] += l.diffuse[0] * dl;
    D[1] += l.diffuse[1] * dl;
    D[2] += l.diffuse[2] * dl;
    if (s.specularEnable && nl > 0.0f) {
      float h[3] = {L[0] + eye[0], L[1] + eye[1], L[2] + eye[2]};
      Normalize3(h);
      const float nh = Dot3(n, h);
      if (nh > 0.0f) {
        // A power of 0 makes pow return 1, so the highlight then has full strength, scaled only by
        // f, wherever N.L and N.H are positive.
        const float p = std::pow(nh, s.power) * f;
        S[0] += l.specular[0] * p;
        S[1] += l.specular[1] * p;
        S[2] += l.specular[2] * p;
      }
    }
  }

  const float* cd = Pick(s.diffuseSource, s.matDiffuse, vd, vs);
  const float* ca = Pick(s.ambientSource, s.matAmbient, vd, vs);
  const float* ce = Pick(s.emissiveSource, s.matEmissive, vd, vs);
  for (int k = 0; k < 3; ++k) {
    float c = ca[k] * (s.globalAmbient[k] + A[k]);
    c += cd[k] * D[k];
    c += ce[k];
    outDiffuse[k] = Sat(c);
  }
  // Alpha skips the light sums: it is the diffuse source's own alpha, so lights cannot change it.
  outDiffuse[3] = Sat(cd[3]);
  if (s.specularEnable) {
    const float* cs = Pick(s.specularSource, s.matSpecular, vd, vs);
    for (int k = 0; k < 3; ++k) outSpecular[k] = Sat(cs[k] * S[k]);
    outSpecular[3] = Sat(cs[3]);
  } else {
    outSpecular[0] = outSpecular[1] = outSpecular[2] = 0.0f;
    outSpecular[3] = 0.0f;
  }
}

}  // namespace raster
