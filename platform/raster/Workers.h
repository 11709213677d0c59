// Spreading a draw over threads without changing a single pixel.
//
// Work is cut into numbered items that are independent of the thread count: vertex ranges,
// primitive chunks (each with its own list of set-up triangles, binned by row band), and row
// bands. Whichever thread takes an item, the result is the same, and a band draws its triangles
// chunk by chunk in primitive order, so every pixel sees the triangles in the order the program
// drew them.
#pragma once

#include <cstdint>

namespace raster {

constexpr int kMaxWorkers = 64;

// Runs fn(ctx, item) for item 0 .. items-1 on up to maxWorkers threads (the caller is one of
// them) and returns when all are done. Workers that arrive late take no item, so a busy machine
// only slows a draw down by the threads it really lacks.
void ParallelFor(uint32_t items, int maxWorkers, void (*fn)(void* ctx, uint32_t item), void* ctx);

// The number of threads ParallelFor may use (SetThreadCount, or one per core).
int WorkerCount();

}  // namespace raster
