// DrawIndexed: checks the streams, finds the vertices the draw's entries name, prepares the
// vertex and pixel stages for the draw's states and hands it all to the frame's queue
// (Frame.h), which draws it.
#include <algorithm>
#include <cstring>
#include <vector>

#include "Clip.h"
#include "Frame.h"
#include "Raster.h"
#include "VertexFetch.h"
#include "VertexStage.h"

namespace raster {

namespace {

// MarkVertices' marks, all zero between draws.
std::vector<uint8_t>& Marks() {
  static thread_local std::vector<uint8_t> marks;
  return marks;
}

// Only ever grows: shrinking and growing again would value-initialise the elements each draw.
template <typename T>
T* AtLeast(std::vector<T>* v, size_t n) {
  if (v->size() < n) v->resize(n);
  return v->data();
}

// The clip rectangle: viewport, scissor rectangle (when on) and every buffer that is written.
bool ClipRect(const DeviceState& state, const RenderTarget& t, const PixelContext& px,
              SetupContext* ctx) {
  const Viewport& v = state.viewport;
  int64_t x1 = v.X, y1 = v.Y, x2 = int64_t(v.X) + v.Width, y2 = int64_t(v.Y) + v.Height;
  x2 = std::min<int64_t>(x2, t.width);
  y2 = std::min<int64_t>(y2, t.height);
  if (px.depth) {
    x2 = std::min<int64_t>(x2, t.depthWidth);
    y2 = std::min<int64_t>(y2, t.depthHeight);
  }
  if (state.renderStates[rs::ScissorTestEnable]) {
    x1 = std::max<int64_t>(x1, state.scissor.left);
    y1 = std::max<int64_t>(y1, state.scissor.top);
    x2 = std::min<int64_t>(x2, state.scissor.right);
    y2 = std::min<int64_t>(y2, state.scissor.bottom);
  }
  if (x1 >= x2 || y1 >= y2) return false;
  ctx->clipX1 = static_cast<int32_t>(x1);
  ctx->clipY1 = static_cast<int32_t>(y1);
  ctx->clipX2 = static_cast<int32_t>(x2);
  ctx->clipY2 = static_cast<int32_t>(y2);
  return true;
}

// Index data from the program may sit at any address.
template <typename Index>
inline int64_t IndexAt(const uint8_t* data, uint32_t k) {
  Index v;
  std::memcpy(&v, data + size_t(k) * sizeof(Index), sizeof v);
  return int64_t(v);
}

// The lowest and highest vertex the entries name among rangeLo <= v < rangeHi; with used, each of
// them is also marked in used[v - rangeLo] (all zero on entry; the caller clears them after).
template <typename Index>
void ScanIndices(const uint8_t* idx, uint32_t entries, int64_t base, int64_t rangeLo,
                 int64_t rangeHi, uint8_t* used, int64_t* loOut, int64_t* hiOut) {
  int64_t lo = *loOut, hi = *hiOut;
  const uint64_t n = uint64_t(rangeHi - rangeLo);
  for (uint32_t k = 0; k < entries; ++k) {
    const int64_t v = base + IndexAt<Index>(idx, k);
    if (uint64_t(v - rangeLo) >= n) continue;
    if (used) used[v - rangeLo] = 1;
    lo = v < lo ? v : lo;
    hi = v > hi ? v : hi;
  }
  *loOut = lo;
  *hiOut = hi;
}

// Which vertices the entries name: used (returned) holds one byte per vertex lo..hi. A buffer
// not much bigger than the draw is marked in the same pass that finds lo and hi; a big one (or a
// vertex count that only claims to be big) gets a first pass for the range, so the marks never
// take more than the range the entries really span.
template <typename Index>
uint8_t* MarkVertices(const uint8_t* idx, uint32_t entries, int64_t base, int64_t vertexCount,
                      std::vector<uint8_t>* marks, int64_t* lo, int64_t* hi) {
  if (vertexCount <= int64_t(entries) * 4 + 65536) {
    uint8_t* m = AtLeast(marks, size_t(vertexCount));
    ScanIndices<Index>(idx, entries, base, 0, vertexCount, m, lo, hi);
    return *hi >= *lo ? m + *lo : nullptr;
  }
  ScanIndices<Index>(idx, entries, base, 0, vertexCount, nullptr, lo, hi);
  if (*hi < *lo) return nullptr;
  uint8_t* m = AtLeast(marks, size_t(*hi - *lo + 1));
  int64_t lo2 = INT64_MAX, hi2 = -1;
  ScanIndices<Index>(idx, entries, base, *lo, *hi + 1, m, &lo2, &hi2);
  return m;
}

}  // namespace

int32_t DrawIndexed(const DeviceState& state, const RenderTarget& target,
                    const VertexStream& stream, uint32_t primitiveType, const IndexStream& indices,
                    int32_t baseVertexIndex, uint32_t startIndex, uint32_t primitiveCount) {
  FvfLayout layout;
  if (!DecodeFvf(stream.fvf, &layout)) return kInvalidCall;
  if (stream.vertexCount > 0 && (!stream.data || stream.stride < layout.size)) return kInvalidCall;
  if (indices.data && indices.indexSize != 2 && indices.indexSize != 4) return kInvalidCall;
  if (primitiveType < prim::PointList || primitiveType > prim::TriangleFan) return kInvalidCall;
  if (primitiveType < prim::TriangleList || primitiveCount == 0) return kOk;  // points, lines
  if (!target.color || target.width <= 0 || target.height <= 0) return kOk;
  if (target.format != format::R5G6B5 && target.format != format::X8R8G8B8 &&
      target.format != format::A8R8G8B8)
    return kInvalidCall;

  // How many entries the primitives need, cut to what the buffers hold.
  uint64_t needed = primitiveType == prim::TriangleList ? uint64_t(primitiveCount) * 3
                                                        : uint64_t(primitiveCount) + 2;
  if (indices.data) {
    const uint64_t avail = startIndex < indices.indexCount ? indices.indexCount - startIndex : 0;
    needed = std::min(needed, avail);
  } else {
    // Non-indexed: the entries are consecutive vertices, so none past the stream's end can draw.
    const int64_t firstVertex = int64_t(baseVertexIndex) + startIndex;
    if (firstVertex < 0 || firstVertex >= int64_t(stream.vertexCount)) return kOk;
    needed = std::min<uint64_t>(needed, uint64_t(stream.vertexCount - firstVertex));
  }
  if (needed < 3) return kOk;
  const uint32_t entries = static_cast<uint32_t>(needed);
  const uint32_t prims = primitiveType == prim::TriangleList ? entries / 3 : entries - 2;

  PixelContext px;
  PreparePixelStage(state, target, &px);
  AssemblyInput in;
  in.primitiveType = primitiveType;
  in.reader = IndexReader{static_cast<const uint8_t*>(indices.data), indices.indexSize,
                          baseVertexIndex, startIndex};
  if (!ClipRect(state, target, px, &in.setup)) return kOk;
  in.setup.cullMode = state.renderStates[rs::CullMode];
  in.setup.flat = state.renderStates[rs::ShadeMode] == shade::Flat;

  // The range of stream vertices the draw reads; out-of-range entries only drop their triangles.
  std::vector<uint8_t>& marks = Marks();
  int64_t lo = INT64_MAX, hi = -1;
  uint8_t* used = nullptr;
  if (indices.data) {
    const uint8_t* first = static_cast<const uint8_t*>(indices.data) +
                           size_t(startIndex) * indices.indexSize;
    used = indices.indexSize == 2
               ? MarkVertices<uint16_t>(first, entries, baseVertexIndex, stream.vertexCount,
                                        &marks, &lo, &hi)
               : MarkVertices<uint32_t>(first, entries, baseVertexIndex, stream.vertexCount,
                                        &marks, &lo, &hi);
  } else {
    lo = in.reader.Get(0);
    hi = in.reader.Get(entries - 1);
  }
  if (hi < lo) return kOk;
  in.firstVertex = lo;
  in.vertexCount = static_cast<uint32_t>(hi - lo + 1);

  const Viewport& vp = state.viewport;
  in.viewport = MakeViewportMap(float(vp.X), float(vp.Y), float(vp.Width), float(vp.Height),
                                vp.MinZ, vp.MaxZ);
  DrawCall call;
  call.in = in;
  PrepareVertexStage(state, layout, call.in.viewport, &call.vs);
  call.px = px;
  call.triangle = ChooseTriangle(px);
  call.in.setup.attrCount = TriangleAttributes(call.triangle);
  call.vertices = static_cast<const uint8_t*>(stream.data) + size_t(lo) * stream.stride;
  call.stride = stream.stride;
  call.used = used;
  call.primitives = prims;
  call.verticesUntilFlush = stream.untilFlush;
  call.indicesUntilFlush = indices.untilFlush;
  QueueDraw(call);
  if (used) std::fill(used, used + in.vertexCount, uint8_t(0));
  return kOk;
}


}  // namespace raster
