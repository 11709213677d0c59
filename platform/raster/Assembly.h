// Primitive assembly: turns a range of list / strip / fan primitives into set-up triangles,
// sending those that cross a clip plane through the clipper first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "Clip.h"
#include "Pipeline.h"
#include "Setup.h"
#include "VertexStage.h"

namespace raster {

// The k-th entry of a draw as a stream vertex number: base + index (or base + start + k when
// there is no index buffer).
// The little-endian index of Index's size at p (index data need not be aligned).
template <typename Index>
inline uint32_t ReadIndex(const uint8_t* p) {
  uint32_t v = 0;
  for (size_t k = 0; k < sizeof(Index); ++k) v |= uint32_t(p[k]) << (8 * k);
  return v;
}

struct IndexReader {
  const uint8_t* data;
  uint32_t size;
  int64_t base;
  uint32_t start;
  int64_t Get(uint32_t k) const {
    if (!data) return base + int64_t(start) + k;
    const uint8_t* p = data + static_cast<size_t>(start + k) * size;
    return base + int64_t(size == 2 ? ReadIndex<uint16_t>(p) : ReadIndex<uint32_t>(p));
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

// Memory that starts on a cache line: two set-ups fill five whole lines.
template <typename T>
struct LineAllocator {
  using value_type = T;
  static constexpr std::align_val_t kLine{64};
  LineAllocator() = default;
  template <typename U>
  LineAllocator(const LineAllocator<U>&) {}
  T* allocate(size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), kLine)); }
  void deallocate(T* p, size_t) { ::operator delete(p, kLine); }
  template <typename U>
  bool operator==(const LineAllocator<U>&) const { return true; }
  template <typename U>
  bool operator!=(const LineAllocator<U>&) const { return false; }
};

// Pixel rows y0 .. y1 of a set-up, as its TriSetup has them.
struct SetupRows {
  int32_t y0, y1;
};

// What assembly makes of a range of primitives: the set-ups, their specular planes (specular[i]
// beside tris[i]) when the draw's attribute count has them, and each set-up's rows (rows[i]),
// which binning reads instead of the set-ups themselves.
struct SetupList {
  std::vector<TriSetup, LineAllocator<TriSetup>> tris;
  std::vector<SpecularSetup> specular;
  std::vector<SetupRows> rows;
};

// Appends the set-up triangles of primitives [begin, end) to out, in primitive order; specular
// is left as it is when the draw has no specular planes. stream: the set-ups are written past
// the cache (whole lines, as the list starts on one), for when other cores read them next and
// read the list's lines last time: a store would first have to take each line back from them.
void AssemblePrimitives(const AssemblyInput& in, uint32_t begin, uint32_t end, bool stream,
                        SetupList* out);

}  // namespace raster
