#include "Rasterise.h"

#include <algorithm>

namespace raster {

namespace {

// floor(n / d) and ceil(n / d) for d > 0.
inline int64_t FloorDiv(int64_t n, int64_t d) {
  int64_t q = n / d;
  if ((n % d != 0) && (n < 0)) --q;
  return q;
}
inline int64_t CeilDiv(int64_t n, int64_t d) { return -FloorDiv(-n, d); }

}  // namespace

void RasteriseRows(const TriSetup& t, int32_t yBegin, int32_t yEnd, SpanFn span,
                   const PixelContext& px) {
  const int32_t y0 = std::max(yBegin, t.y0);
  const int32_t y1 = std::min(yEnd - 1, t.y1);
  for (int32_t y = y0; y <= y1; ++y) {
    int64_t lo = t.x0, hi = t.x1;
    for (int k = 0; k < 3; ++k) {
      const EdgeEq& e = t.edge[k];
      const int64_t ej = e.b * y + e.c;  // E at i = 0; the row is E(i) = ej + a*i >= 0
      if (e.a > 0) lo = std::max(lo, CeilDiv(-ej, e.a));
      else if (e.a < 0) hi = std::min(hi, FloorDiv(ej, -e.a));
      else if (ej < 0) hi = lo - 1;
    }
    if (lo <= hi) span(px, t, y, static_cast<int32_t>(lo), static_cast<int32_t>(hi));
  }
}

}  // namespace raster
