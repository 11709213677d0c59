// Spreading a draw over threads without changing a single pixel.
//
// Vertices are independent, so the vertex stage is cut into ranges. Rasterisation gives each
// worker its own interleaved bands of rows; every worker walks the whole batch in submission
// order and draws only rows it owns, so each pixel sees the triangles in the order the program
// drew them, whatever the thread count.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Pipeline.h"
#include "Rasterise.h"
#include "VertexStage.h"

namespace raster {

void RunVertexStageParallel(const VertexStageSetup& setup, const uint8_t* data, uint32_t stride,
                            uint32_t first, uint32_t count, ClipVertex* cv, ScreenVertex* sv);

// The rows of each triangle that fall in this worker's bands, triangles in array order.
void RasteriseOwnedRows(const TriSetup* tris, size_t count, int worker, int workers, SpanFn span,
                        const PixelContext& px);

constexpr int kMaxWorkers = 64;

// Runs fn(worker, workers) on `workers` threads (the caller is worker 0) and waits for all.
void RunOnWorkers(int workers, void (*fn)(void* ctx, int worker, int workers), void* ctx);
int WorkerCount();

}  // namespace raster
