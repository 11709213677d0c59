// Fixed-function vertex lighting, done in camera space (after World*View).
//
//   diffuse.rgb  = sat(Ca*(Ga + sum La*f) + Cd*sum Ld*sat(N.L)*f + Ce),  diffuse.a = sat(Cd.a)
//   specular.rgb = sat(Cs * sum Ls*(N.H)^Power*f)   (SPECULARENABLE only; N.L > 0 and N.H > 0)
// with f = attenuation * spot factor of each light, Ga = D3DRS_AMBIENT, and the C's the colour
// sources chosen by COLORVERTEX and the *MATERIALSOURCE states. Clamping happens once, after all
// lights. N is whatever the normal matrix made of the vertex normal: it is normalised only with
// NORMALIZENORMALS, so a scaled World scales N.L as well.
#pragma once

#include <cstdint>

#include "DeviceState.h"

namespace raster {

struct CameraLight {
  uint32_t type;
  float position[3];   // point / spot, camera space
  float toLight[3];    // directional: unit vector towards the light, camera space
  float spotDir[3];    // spot: unit direction the light shines in, camera space
  float range;
  float att0, att1, att2;
  float cosHalfTheta, cosHalfPhi, falloff;
  float diffuse[3], specular[3], ambient[3];
};

enum ColorSource : uint8_t { kFromMaterial, kFromVertexDiffuse, kFromVertexSpecular };

struct LightingSetup {
  int lightCount;
  CameraLight lights[kMaxActiveLights];
  float globalAmbient[3];
  float matDiffuse[4], matAmbient[4], matSpecular[4], matEmissive[4];
  float power;
  ColorSource diffuseSource, ambientSource, specularSource, emissiveSource;
  bool specularEnable;
  bool localViewer;
  bool normalizeNormals;
};

// view: the View matrix current at draw time (light positions and directions use it alone).
void PrepareLighting(const DeviceState& state, const float* view, bool vertexHasDiffuse,
                     bool vertexHasSpecular, LightingSetup* out);

// pos: camera-space position; normal: camera-space normal or null when the vertex has none;
// vertexDiffuse / vertexSpecular: the vertex colours (rgba 0..1) or null.
void LightVertex(const LightingSetup& setup, const float* pos, const float* normal,
                 const float* vertexDiffuse, const float* vertexSpecular, float* outDiffuse,
                 float* outSpecular);

}  // namespace raster
