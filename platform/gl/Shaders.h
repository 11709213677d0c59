// The GL backend's one program: a vertex shader with the fixed-function transform and lighting
// as platform/raster computes them (Lighting.h: the same formula, clamped once after all
// lights, normals as the normal matrix makes them unless NORMALIZENORMALS), and a fragment
// shader for texture stage 0 (every colour and alpha operation the software pixel stage has,
// point sampling with its address modes), the alpha test and the target's rounding.
//
// Conventions, matching Raster.h: the backend's framebuffer holds the D3D rows in order (GL's
// row 0 is the top row), so GL window coordinates are D3D screen coordinates plus half a pixel;
// the vertex shader moves transformed vertices by half a pixel and flips y, which gives D3D's
// pixel centres and top-left fill rule on GL's rasteriser; depth 0..1 is mapped to GL's -1..1 in
// the shader (GLES 3.0 has no clip control).
#pragma once

#include "GlFunctions.h"

namespace gl {

// Attribute locations.
enum : GLuint { kPosition = 0, kNormal, kDiffuse, kSpecular, kTexCoord };

constexpr int kLights = 8;  // raster::kMaxActiveLights

struct Program {
  GLuint id = 0;
  // Uniform locations, named as in the shaders without the leading "u".
  GLint worldView, projection, normalMatrix, pretransformed, viewport;
  GLint lighting, hasNormal, normalize, specularEnable, localViewer;
  GLint lightCount, lightType, lightPosition, lightToLight, lightSpotDir, lightRange, lightAtt,
      lightSpot, lightDiffuse, lightSpecular, lightAmbient;
  GLint globalAmbient, matDiffuse, matAmbient, matSpecular, matEmissive, power, sources;
  GLint flat, texture, textureSize, sampleTexture, textureAlpha, address, border;
  GLint colorOp, alphaOp, colorFromDiffuse, alphaFromDiffuse, tfactor, constant, specularAdd;
  GLint alphaTest, alphaFunc, alphaRef, levels;
};

// Compiles and links for a desktop GL 3.3 or (es) a GLES 3.0 context; false (with the
// compiler's words in log) when the driver refuses.
bool BuildProgram(const Functions& f, bool es, Program* out, char* log, int logSize);

}  // namespace gl
