// The pixel stage: per covered pixel, in this order
//   depth test (before any texture fetch) -> attributes at the pixel (perspective-correct)
//   -> texture stage 0 -> specular add -> alpha test -> alpha blend -> colour / depth write.
// One span function per combination that matters for speed, chosen once per draw, plus a general
// one for everything else.
#pragma once

#include <cstdint>

#include "DeviceState.h"
#include "Rasterise.h"
#include "Raster.h"
#include "TextureStage.h"

namespace raster {

struct PixelContext {
  uint8_t* color;
  int32_t pitch;
  uint32_t format;
  uint8_t* depth;  // null: no depth test and no depth write
  int32_t depthPitch;
  int32_t rowPixels;  // pixels every colour and depth row holds (the narrower buffer's width)
  bool depthTest;
  bool depthWrite;
  uint32_t zFunc;
  bool flat;  // the colours are the first vertex's (the refs of the TriSetup's colour planes)

  bool sampleTexture;  // the stage reads a bound texture
  Sampler sampler;
  int32_t texShift;  // log2(width) when the width is a power of two
  StageOp colorOp, alphaOp;
  bool colorFromDiffuse;  // stage 0 disabled, or it reads a texture that is not bound
  bool alphaFromDiffuse;
  Color4 tfactor, constant;

  bool specularAdd;
  bool alphaTest;
  uint32_t alphaFunc;
  uint32_t alphaRef;
  bool blend;
  uint32_t srcBlend, destBlend, blendOp;
  uint32_t writeMask;  // COLORWRITEENABLE bits: 1 red, 2 green, 4 blue, 8 alpha
};

void PreparePixelStage(const DeviceState& state, const RenderTarget& target, PixelContext* out);

// How a draw's triangles are drawn: rows and pixels in one function per triangle, so what the
// rows share is fetched once.
TriangleFn ChooseTriangle(const PixelContext& px);

// How many of the attributes (kAttrU ..) the triangle function reads: the four-pixel ones never
// look at the specular colour, so set-up can leave its planes out.
int TriangleAttributes(TriangleFn fn);

// Four pixels at a time for the common cases (PixelStageVector.cpp); null when the case or the
// machine has none. Bit for bit the same results as the general span.
TriangleFn ChooseVectorTriangle(const PixelContext& px, bool textured);
// The same built for AVX2 (PixelStageVectorAvx2.cpp, when RASTER_HAVE_AVX2): call it only on a
// machine that has AVX2; null for the cases it leaves to the SSE2 build.
TriangleFn ChooseVectorTriangleAvx2(const PixelContext& px, bool textured);

}  // namespace raster
