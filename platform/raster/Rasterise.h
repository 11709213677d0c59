// Rasterisation: walks the rows of a set-up triangle and hands each row's covered span to the
// pixel stage. The span ends come straight from the integer edge equations, so coverage is
// exact; pixel (i, j) is covered when its centre (i, j) is inside all three edges.
#pragma once

#include <algorithm>
#include <cstdint>

#include "Pipeline.h"

namespace raster {

struct PixelContext;
using SpanFn = void (*)(const PixelContext& px, const TriSetup& t, int32_t y, int32_t x0,
                        int32_t x1);
// A whole triangle's rows yBegin <= y < yEnd (cut to its bounds), spans and pixels.
using TriangleFn = void (*)(const PixelContext& px, const TriSetup& t, int32_t yBegin,
                            int32_t yEnd);

// floor(n / d) and ceil(n / d) for d > 0.
inline int64_t FloorDiv(int64_t n, int64_t d) {
  int64_t q = n / d;
  if ((n % d != 0) && (n < 0)) --q;
  return q;
}
inline int64_t CeilDiv(int64_t n, int64_t d) { return -FloorDiv(-n, d); }

// The covered pixels lo..hi of row y (none when lo > hi).
inline void RowSpan(const TriSetup& t, int32_t y, int64_t* loOut, int64_t* hiOut) {
  int64_t lo = t.x0, hi = t.x1;
  for (int k = 0; k < 3; ++k) {
    const EdgeEq& e = t.edge[k];
    const int64_t a = e.A();
    const int64_t ej = e.B() * y + e.c;  // E at i = 0; the row is E(i) = ej + a*i >= 0
    if (a > 0) lo = std::max(lo, CeilDiv(-ej, a));
    else if (a < 0) hi = std::min(hi, FloorDiv(ej, -a));
    else if (ej < 0) hi = lo - 1;
  }
  *loOut = lo;
  *hiOut = hi;
}

// Rows yBegin <= y < yEnd (cut to the triangle's bounds).
void RasteriseRows(const TriSetup& t, int32_t yBegin, int32_t yEnd, SpanFn span,
                   const PixelContext& px);

}  // namespace raster
