// Rasterisation: walks the rows of a set-up triangle and hands each row's covered span to the
// pixel stage. The span ends come straight from the integer edge equations, so coverage is
// exact; pixel (i, j) is covered when its centre (i, j) is inside all three edges.
#pragma once

#include <cstdint>

#include "Pipeline.h"

namespace raster {

struct PixelContext;
using SpanFn = void (*)(const PixelContext& px, const TriSetup& t, int32_t y, int32_t x0,
                        int32_t x1);

// Rows yBegin <= y < yEnd (cut to the triangle's bounds).
void RasteriseRows(const TriSetup& t, int32_t yBegin, int32_t yEnd, SpanFn span,
                   const PixelContext& px);

}  // namespace raster
