// The software pipeline that draws what the Direct3D 9 fixed-function pipeline draws.
//
// The device owns a DeviceState, the render target memory and decoded copies of its textures, and
// calls Clear / DrawIndexed with them. Between calls only the frame's queued work is kept (with
// copies of what it needs of the call, see Flush), besides reusable scratch memory and the worker
// threads; nothing allocates without a bound or throws; bad input gives kInvalidCall or draws
// nothing.
//
// Conventions used throughout the pipeline:
//   - clip space is D3D's: -w <= x <= w, -w <= y <= w, 0 <= z <= w;
//   - screen space has y down and pixel (i, j)'s centre at the point (i, j), so the target's
//     top-left corner is at (-0.5, -0.5);
//   - depth is 0 (near) .. 1 (far);
//   - every attribute (texture coordinates and colours alike) is interpolated perspective-
//     correctly, as current hardware does; depth is linear in screen space;
//   - the same calls give the same pixels on every machine and with any thread count.
#pragma once

#include <cstdint>

#include "DeviceState.h"
#include "RasterConstants.h"

namespace raster {

// Level 0 of a texture as stage 0 samples it: width*height pixels, rows packed tightly, top row
// first, each 0xAARRGGBB. When hasAlpha is false the alpha bytes are ignored and read as 0xFF
// (X8R8G8B8, R5G6B5, DXT1 without alpha, ...). Sizes need not be powers of two.
struct RasterTexture {
  const uint32_t* pixels;
  int32_t width;
  int32_t height;
  bool hasAlpha;
};

// Where a draw or clear goes.
//   color: rows of `pitch` bytes, format::R5G6B5 (uint16) or format::X8R8G8B8 / A8R8G8B8 (uint32).
//   depth: null when no depth-stencil surface is bound; otherwise rows of depthPitch bytes of
//          uint32 laid out as D24S8: depth in the top 24 bits (0 = near, 0xFFFFFF = far),
//          stencil in the low 8 bits. It must cover at least the drawn area; pixels outside
//          depthWidth x depthHeight are never touched.
struct RenderTarget {
  void* color;
  int32_t width;
  int32_t height;
  int32_t pitch;
  uint32_t format;
  uint32_t* depth;
  int32_t depthWidth;
  int32_t depthHeight;
  int32_t depthPitch;
};

// Stream 0: `vertexCount` vertices of `stride` bytes in FVF layout (position, blend weights,
// normal, point size, diffuse, specular, texture coordinate sets).
// untilFlush: the memory stays there and unchanged until the next Flush (the caller flushes
// before it writes or frees it, as for a buffer it owns), so a queued draw reads it in place;
// false: it is good for this call only (the program's own memory) and the draw copies it.
struct VertexStream {
  const void* data;
  uint32_t stride;
  uint32_t fvf;
  uint32_t vertexCount;
  bool untilFlush = false;
};

// The index buffer: `indexCount` indices of indexSize (2 or 4) bytes. data == null means a
// non-indexed draw. untilFlush as for VertexStream.
struct IndexStream {
  const void* data;
  uint32_t indexSize;
  uint32_t indexCount;
  bool untilFlush = false;
};

struct RasterRect {
  int32_t x1, y1, x2, y2;  // right / bottom exclusive, as D3DRECT
};

// Clear over the current viewport rectangle (and the scissor rectangle when the scissor test is
// on). flags: clearflag::Target / ZBuffer / Stencil; the caller has already refused ZBuffer or
// Stencil without a depth buffer. color is 0xAARRGGBB, z in 0..1 (clamped), stencil's low 8 bits.
void Clear(const DeviceState& state, const RenderTarget& target, uint32_t flags, uint32_t color,
           float z, uint32_t stencil);
// The same over each rectangle intersected with the viewport (Clear with Count > 0).
void ClearRects(const DeviceState& state, const RenderTarget& target, const RasterRect* rects,
                uint32_t rectCount, uint32_t flags, uint32_t color, float z, uint32_t stencil);

// Draws primitiveCount primitives of primitiveType (prim::TriangleList / Strip / Fan; point and
// line types are accepted and draw nothing). Fill mode is always solid; fog and the stencil test
// are not drawn. The k-th vertex of the draw is
//   baseVertexIndex + indices[startIndex + k]   (indexed), or
//   baseVertexIndex + startIndex + k            (indices.data == null).
// A triangle with any vertex outside 0..vertexCount-1 is skipped; indices past indexCount end
// the draw. Returns kInvalidCall for an unusable FVF/stride/index size, kOk otherwise.
int32_t DrawIndexed(const DeviceState& state, const RenderTarget& target,
                    const VertexStream& stream, uint32_t primitiveType, const IndexStream& indices,
                    int32_t baseVertexIndex, uint32_t startIndex, uint32_t primitiveCount);

// Clear, ClearRects and DrawIndexed only queue their work:
// it is drawn at the latest by Flush, which returns when every queued pixel is written. Until
// then the queue holds copies of the states of its draws, and of the vertices and indices of
// streams not marked untilFlush, but not of the target's memory, the texture pixels nor the
// untilFlush streams: call Flush before reading, writing or freeing any of those (present,
// lock, read back, reset, a texture's or buffer's update or release). Cheap when nothing waits.
void Flush();

// Worker threads used by Flush (0 = one per core, 1 = draw on the calling thread). The pixels do
// not depend on this. Flushes first.
void SetThreadCount(int count);

}  // namespace raster
