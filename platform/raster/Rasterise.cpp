/*
 * Draws one band of the listed triangles in list order, passing each non-empty row span to the
 * given pixel function.
 */
#include "Rasterise.h"

namespace raster {

void RasteriseRows(const TriSetup* tris, const SpecularSetup* specular, const uint32_t* list,
                   uint32_t n, int32_t yBegin, int32_t yEnd, SpanFn span, const PixelContext& px) {
  for (uint32_t i = 0; i < n; ++i) {
    // The bound keeps the look-ahead from reading past list's end.
    if (i + kPrefetchAhead < n) PrefetchSetup(&tris[list[i + kPrefetchAhead]]);
    const TriSetup& t = tris[list[i]];
    const SpecularSetup* s = specular ? &specular[list[i]] : nullptr;
    const int32_t y0 = std::max(yBegin, t.y0);
    // yEnd is exclusive but t.y1 is inclusive.
    const int32_t y1 = std::min(yEnd - 1, t.y1);
    for (int32_t y = y0; y <= y1; ++y) {
      int64_t lo, hi;
      RowSpan(t, y, &lo, &hi);
      if (lo <= hi) span(px, t, s, y, static_cast<int32_t>(lo), static_cast<int32_t>(hi));
    }
  }
}

}  // namespace raster
