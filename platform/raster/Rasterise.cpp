#include "Rasterise.h"

namespace raster {

void RasteriseRows(const TriSetup& t, int32_t yBegin, int32_t yEnd, SpanFn span,
                   const PixelContext& px) {
  const int32_t y0 = std::max(yBegin, t.y0);
  const int32_t y1 = std::min(yEnd - 1, t.y1);
  for (int32_t y = y0; y <= y1; ++y) {
    int64_t lo, hi;
    RowSpan(t, y, &lo, &hi);
    if (lo <= hi) span(px, t, y, static_cast<int32_t>(lo), static_cast<int32_t>(hi));
  }
}

}  // namespace raster
