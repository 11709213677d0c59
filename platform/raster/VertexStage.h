// Vertex stage: reads each vertex of a draw once, transforms it to clip space, lights it (or
// passes its colours through), picks the stage-0 texture coordinate, and computes its outcode.
// Vertices inside every clip plane are also projected to screen space right away, so triangles
// that need no clipping go straight to set-up.
#pragma once

#include <cstdint>

#include "Clip.h"
#include "DeviceState.h"
#include "Lighting.h"
#include "Pipeline.h"
#include "VertexFetch.h"

namespace raster {

struct VertexStageSetup;

using VertexRunFn = void (*)(const VertexStageSetup& setup, const uint8_t* data, uint32_t stride,
                             uint32_t first, uint32_t count, ClipVertex* cv, ScreenVertex* sv);

struct VertexStageSetup {
  FvfLayout layout;
  float wvp[16];           // World*View*Projection
  float wv[16];            // World*View: camera space for lighting
  float normalMatrix[9];   // n_cam = n * normalMatrix (inverse-transpose of World*View, 3x3)
  bool lighting;
  LightingSetup light;
  int32_t texOffset;       // stage-0 coordinate set, or -1: (0, 0)
  uint32_t texDim;
  ViewportMap viewport;
  // The draw's vertices in groups of four or eight lanes (VertexStageVector.h), or null when its
  // states need the scalar loop (pretransformed vertices, specular, spot lights).
  VertexRunFn groups;
};

void PrepareVertexStage(const DeviceState& state, const FvfLayout& layout,
                        const ViewportMap& viewport, VertexStageSetup* out);

// Vertices first .. first+count-1 of the stream into cv[0..count-1] and sv[0..count-1]
// (sv is filled where cv's outcode is 0; its outcode always). cv may be null: most draws read
// only sv (set-up runs on other cores than the vertices, so the fewer bytes handed over the
// better), and assembly recomputes the clip vertices of the few triangles it clips.
void RunVertexStage(const VertexStageSetup& setup, const uint8_t* data, uint32_t stride,
                    uint32_t first, uint32_t count, ClipVertex* cv, ScreenVertex* sv);

// The one-vertex-at-a-time loop RunVertexStage uses when setup.groups is null, and the group
// loop over 4 lanes (SSE2) or 8 (AVX2) for setup's states (which the groups must cover), null
// where the build or the machine lacks them. All give the same bits.
void RunVertexStageScalar(const VertexStageSetup& setup, const uint8_t* data, uint32_t stride,
                          uint32_t first, uint32_t count, ClipVertex* cv, ScreenVertex* sv);
VertexRunFn ChooseVertexGroups(const VertexStageSetup& setup, int lanes);

}  // namespace raster
