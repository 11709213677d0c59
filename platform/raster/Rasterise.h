// Rasterisation: walks the rows of a set-up triangle and hands each row's covered span to the
// pixel stage. The span ends come straight from the integer edge equations, so coverage is
// exact; pixel (i, j) is covered when its centre (i, j) is inside all three edges.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "Pipeline.h"

namespace raster {

struct PixelContext;
// specular: the triangle's specular planes, for the spans that read them.
using SpanFn = void (*)(const PixelContext& px, const TriSetup& t, const SpecularSetup* specular,
                        int32_t y, int32_t x0, int32_t x1);
// The triangles tris[list[0]] .. tris[list[n - 1]] in that order, each one's rows yBegin <= y <
// yEnd (cut to its bounds), spans and pixels: one call per band of a chunk, so what the draw's
// triangles share is fetched once. specular: beside tris, when the draw's set-up made them.
using TriangleFn = void (*)(const PixelContext& px, const TriSetup* tris,
                            const SpecularSetup* specular, const uint32_t* list, uint32_t n,
                            int32_t yBegin, int32_t yEnd);

// The set-ups were written long before, by any thread: a triangle function fetches the ones a
// few triangles ahead, as a small triangle takes less time to draw than its set-up takes to
// arrive.
constexpr uint32_t kPrefetchAhead = 2;  // triangles
inline void PrefetchSetup(const TriSetup* t) {
  const uintptr_t at = reinterpret_cast<uintptr_t>(t);
  for (uintptr_t line = at & ~uintptr_t(63); line < at + sizeof(TriSetup); line += 64)
    __builtin_prefetch(reinterpret_cast<const void*>(line));
}

// floor(n / d) and ceil(n / d) for d > 0.
inline int64_t FloorDiv(int64_t n, int64_t d) {
  int64_t q = n / d;
  if ((n % d != 0) && (n < 0)) --q;
  return q;
}
inline int64_t CeilDiv(int64_t n, int64_t d) { return -FloorDiv(-n, d); }

// The covered pixels lo..hi of row y (none when lo > hi).
inline void RowSpan(const TriSetup& t, int32_t y, int64_t* loOut, int64_t* hiOut) {
  int64_t lo = 0, hi = t.x1 - t.x0;  // from the box's corner
  for (int k = 0; k < 3; ++k) {
    const EdgeEq& e = t.edge[k];
    const int64_t a = e.A();
    const int64_t ej = e.B() * (y - t.y0) + e.c;  // E at x0; the row is E = ej + a*(i - x0) >= 0
    if (a > 0) lo = std::max(lo, CeilDiv(-ej, a));
    else if (a < 0) hi = std::min(hi, FloorDiv(ej, -a));
    else if (ej < 0) hi = lo - 1;
  }
  *loOut = t.x0 + lo;
  *hiOut = t.x0 + hi;
}

// As a TriangleFn, each covered row's span through span.
void RasteriseRows(const TriSetup* tris, const SpecularSetup* specular, const uint32_t* list,
                   uint32_t n, int32_t yBegin, int32_t yEnd, SpanFn span, const PixelContext& px);

}  // namespace raster
