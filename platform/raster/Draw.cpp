// DrawIndexed: checks the streams, runs the vertex stage once over the vertices the draw uses,
// then in passes of a bounded number of primitives: assembly + set-up (primitive ranges spread
// over the workers), then rasterisation (row bands spread over the workers).
#include <algorithm>
#include <vector>

#include "Assembly.h"
#include "Clip.h"
#include "PixelStage.h"
#include "Raster.h"
#include "Rasterise.h"
#include "Setup.h"
#include "VertexFetch.h"
#include "VertexStage.h"
#include "Workers.h"

namespace raster {

namespace {

// Primitives per pass: bounds the set-up memory of one draw (clipping can at most multiply a
// triangle by kMaxClipVertices - 2).
constexpr uint32_t kPassPrimitives = 32768;

struct DrawScratch {
  std::vector<ClipVertex> clip;
  std::vector<ScreenVertex> screen;
  std::vector<TriSetup> lists[kMaxWorkers];
};

DrawScratch& Scratch() {
  static thread_local DrawScratch s;
  return s;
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

struct PassJob {
  const AssemblyInput* input;
  uint32_t begin, end;
  std::vector<TriSetup>* lists;
  int listCount;
  SpanFn span;
  const PixelContext* px;
};

void SetupWork(void* p, int worker, int workers) {
  const PassJob& j = *static_cast<const PassJob*>(p);
  const uint32_t n = j.end - j.begin;
  const uint32_t b = j.begin + uint32_t(uint64_t(n) * worker / workers);
  const uint32_t e = j.begin + uint32_t(uint64_t(n) * (worker + 1) / workers);
  j.lists[worker].clear();
  AssemblePrimitives(*j.input, b, e, &j.lists[worker]);
}

void RasterWork(void* p, int worker, int workers) {
  const PassJob& j = *static_cast<const PassJob*>(p);
  for (int l = 0; l < j.listCount; ++l)  // lists in primitive order
    RasteriseOwnedRows(j.lists[l].data(), j.lists[l].size(), worker, workers, j.span, *j.px);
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
  int64_t lo = INT64_MAX, hi = -1;
  if (indices.data) {
    for (uint32_t k = 0; k < entries; ++k) {
      const int64_t v = in.reader.Get(k);
      if (v < 0 || v >= int64_t(stream.vertexCount)) continue;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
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
  VertexStageSetup vs;
  PrepareVertexStage(state, layout, in.viewport, &vs);

  DrawScratch& scratch = Scratch();
  scratch.clip.resize(in.vertexCount);
  scratch.screen.resize(in.vertexCount);
  RunVertexStageParallel(vs, static_cast<const uint8_t*>(stream.data), stream.stride,
                         static_cast<uint32_t>(lo), in.vertexCount, scratch.clip.data(),
                         scratch.screen.data());
  in.cv = scratch.clip.data();
  in.sv = scratch.screen.data();

  const SpanFn span = ChooseSpan(px);
  const int pool = WorkerCount();
  for (uint32_t begin = 0; begin < prims; begin += kPassPrimitives) {
    const uint32_t end = std::min(prims, begin + kPassPrimitives);
    PassJob job{&in, begin, end, scratch.lists, 1, span, &px};
    // Small passes stay on the calling thread; the pixels are the same either way.
    const int setupWorkers = std::min<int>(pool, int((end - begin) / 256) + 1);
    RunOnWorkers(setupWorkers, SetupWork, &job);
    job.listCount = setupWorkers;
    size_t tris = 0;
    for (int l = 0; l < setupWorkers; ++l) tris += scratch.lists[l].size();
    if (tris == 0) continue;
    const int rasterWorkers = tris >= 16 ? pool : 1;
    RunOnWorkers(rasterWorkers, RasterWork, &job);
  }
  return kOk;
}

}  // namespace raster
