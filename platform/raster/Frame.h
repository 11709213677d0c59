// The frame's queued work: clears and draws wait here, in the order they came, until Flush (or
// a call that needs the pixels) draws them all at once over the worker threads:
//   1. the vertex stage of every queued draw, in vertex ranges;
//   2. assembly + set-up of every draw in primitive chunks, each chunk binning its triangles by
//      row band of the screen;
//   3. the bands, each walking the queue in order: a clear fills its rows of the band, a draw
//      rasterises the triangles its chunks binned there.
// Three waits for the workers per frame instead of three per draw, and every band holds the
// frame's last writes to its rows only, so each pixel sees the same writes in the same order as
// drawing one call after the other would make: the pixels never depend on the thread count.
//
// A queued draw owns copies of what the program may change before the frame is drawn: its
// states (transforms, material, lights, the pixel stage's set-up), and the vertices it reads and
// its indices when they are the program's own memory. What it does not copy is the memory it
// draws into, the texture it samples and the vertex and index buffers the device owns: whoever
// writes, reads or frees those flushes first (Raster.h's Flush). Reading those in place spares
// the queueing thread the copy, and the workers reading, on other cores, what it just wrote.
//
// One thread queues as well: band by band, the colour and depth rows stay in the cache while
// every triangle over them is drawn, where drawing each triangle at once would fetch the rows
// again for nearly every small triangle.
// Internal to the rasteriser.
#pragma once

#include <cstdint>

#include "Assembly.h"
#include "PixelStage.h"
#include "VertexStage.h"

namespace raster {

// Rows y1 <= y < y2 and columns x1 <= x < x2 of the target.
struct ClearBox {
  int32_t x1, y1, x2, y2;
};

// Clear.cpp: fills the box (already inside the viewport and scissor) of the colour and / or
// depth-stencil buffer, cut to each buffer's size.
void ClearRows(const RenderTarget& t, ClearBox b, uint32_t flags, uint32_t color, float z,
               uint32_t stencil);

void QueueClear(const RenderTarget& t, ClearBox b, uint32_t flags, uint32_t color, float z,
                uint32_t stencil);

// One draw as DrawIndexed has checked and prepared it. vertices: the stream's vertices
// in.firstVertex .. in.firstVertex + in.vertexCount - 1 (stride bytes each); used: null or one
// byte per one of them, non-zero for those an entry names. in.reader, vertices and used point at
// the caller's memory: QueueDraw copies them when the draw waits, but for the vertices and
// indices marked untilFlush (Raster.h), which it reads in place.
struct DrawCall {
  AssemblyInput in;
  VertexStageSetup vs;
  PixelContext px;
  TriangleFn triangle;
  const uint8_t* vertices;
  uint32_t stride;
  const uint8_t* used;
  uint32_t primitives;
  bool verticesUntilFlush;
  bool indicesUntilFlush;
};

void QueueDraw(const DrawCall& call);

}  // namespace raster
