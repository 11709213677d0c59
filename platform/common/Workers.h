// The platform layer's worker threads: the rasteriser spreads a draw over them, the hosts a
// frame's format conversion.
//
// Work is cut into numbered items that are independent of the thread count (for a draw: vertex
// ranges, primitive chunks and row bands; for a frame: bands of rows). Whichever thread takes an
// item, the result is the same, so the pixels never depend on the number of threads. A worker
// with nothing to do sleeps until the next job, so callers should hand out few, big jobs.
#pragma once

#include <cstdint>

namespace workers {

constexpr int kMaxWorkers = 64;

// Runs fn(ctx, item) for item 0 .. items-1 on up to maxWorkers threads (the caller is one of
// them) and returns when all are done. Workers that arrive late take no item, so a busy machine
// only slows a draw down by the threads it really lacks. A job whose items (by what fn's items
// cost the last time) are too little work to share takes fewer threads, down to the caller's
// alone.
void ParallelFor(uint32_t items, int maxWorkers, void (*fn)(void* ctx, uint32_t item), void* ctx);

// The number of threads ParallelFor may use (SetThreadCount, or one per core).
int WorkerCount();

// Sets the number of threads (the caller included); 0 or less means one per core.
void SetThreadCount(int count);

}  // namespace workers
