// Primitive assembly: turns a range of list / strip / fan primitives into set-up triangles,
// sending those that cross a clip plane through the clipper first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Clip.h"
#include "Pipeline.h"
#include "Setup.h"
#include "VertexStage.h"

namespace raster {

// The k-th entry of a draw as a stream vertex number: base + index (or base + start + k when
// there is no index buffer).
struct IndexReader {
  const uint8_t* data;
  uint32_t size;
  int64_t base;
  uint32_t start;
  int64_t Get(uint32_t k) const {
    if (!data) return base + int64_t(start) + k;
    const uint8_t* p = data + static_cast<size_t>(start + k) * size;
    const uint32_t i = size == 2 ? uint32_t(p[0] | (p[1] << 8))
                                 : uint32_t(p[0]) | (uint32_t(p[1]) << 8) |
                                       (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    return base + int64_t(i);
  }
};

struct AssemblyInput {
  uint32_t primitiveType;
  IndexReader reader;
  int64_t firstVertex;  // cv / sv hold stream vertices firstVertex .. firstVertex+count-1
  uint32_t vertexCount;
  const ScreenVertex* sv;
  // The vertex stage's clip vertices, or null when it wrote only sv: then those of a triangle
  // that is clipped (or the first vertex's colours of a flat one) are computed again from the
  // source vertices (vertices + k * stride for cv[k]) through the scalar loop, which gives the
  // bits every vertex loop writes.
  const ClipVertex* cv;
  const VertexStageSetup* vertexStage;
  const uint8_t* vertices;
  uint32_t stride;
  ViewportMap viewport;
  SetupContext setup;
};

// Appends the set-up triangles of primitives [begin, end) to tris, in primitive order, and
// their specular planes to specular (specular[i] beside tris[i]) when the draw's attribute
// count has them; else specular is left as it is.
void AssemblePrimitives(const AssemblyInput& in, uint32_t begin, uint32_t end,
                        std::vector<TriSetup>* tris, std::vector<SpecularSetup>* specular);

}  // namespace raster
