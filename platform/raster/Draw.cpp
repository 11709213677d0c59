// DrawIndexed: checks the streams, runs the vertex stage once over the vertices the draw uses,
// then in passes of a bounded number of primitives: assembly + set-up by primitive chunk, each
// chunk binning its triangles by row band, then rasterisation band by band. Chunks, bands and
// vertex ranges are fixed sizes, so the work items do not depend on the thread count.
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

constexpr uint32_t kVertexChunk = 1024;
constexpr uint32_t kPrimitiveChunk = 1024;
constexpr uint32_t kChunksPerPass = 32;  // bounds the set-up memory of one pass
constexpr int32_t kBandShift = 3;        // bands of 8 rows
constexpr int64_t kParallelArea = 16384;  // pixels of bounding box worth sharing out

struct Chunk {
  std::vector<TriSetup> tris;
  std::vector<uint32_t> binStart;  // per band: first entry in binTris (bands + 1 entries)
  std::vector<uint32_t> binTris;   // triangle numbers, band by band, in primitive order
};

struct DrawScratch {
  std::vector<ClipVertex> clip;
  std::vector<ScreenVertex> screen;
  Chunk chunks[kChunksPerPass];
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

struct VertexJob {
  const VertexStageSetup* setup;
  const uint8_t* data;
  uint32_t stride, first, count;
  ClipVertex* cv;
  ScreenVertex* sv;
};

void VertexItem(void* p, uint32_t item) {
  const VertexJob& j = *static_cast<const VertexJob*>(p);
  const uint32_t begin = item * kVertexChunk;
  const uint32_t n = std::min(kVertexChunk, j.count - begin);
  RunVertexStage(*j.setup, j.data, j.stride, j.first + begin, n, j.cv + begin, j.sv + begin);
}

struct PassJob {
  const AssemblyInput* input;
  uint32_t begin, end;  // primitives of this pass
  Chunk* chunks;
  int32_t band0, bands;  // bands covering the clip rectangle
  SpanFn span;
  const PixelContext* px;
};

void SetupItem(void* p, uint32_t item) {
  const PassJob& j = *static_cast<const PassJob*>(p);
  Chunk& c = j.chunks[item];
  const uint32_t b = j.begin + item * kPrimitiveChunk;
  const uint32_t e = std::min(j.end, b + kPrimitiveChunk);
  c.tris.clear();
  AssemblePrimitives(*j.input, b, e, &c.tris);
  // Counting sort of the triangles into the bands they touch.
  c.binStart.assign(size_t(j.bands) + 1, 0);
  for (const TriSetup& t : c.tris)
    for (int32_t band = (t.y0 >> kBandShift) - j.band0; band <= (t.y1 >> kBandShift) - j.band0;
         ++band)
      ++c.binStart[band + 1];
  for (int32_t band = 0; band < j.bands; ++band) c.binStart[band + 1] += c.binStart[band];
  c.binTris.resize(c.binStart[j.bands]);
  std::vector<uint32_t>& fill = c.binStart;  // walks forward, then is shifted back
  for (uint32_t i = 0; i < c.tris.size(); ++i) {
    const TriSetup& t = c.tris[i];
    for (int32_t band = (t.y0 >> kBandShift) - j.band0; band <= (t.y1 >> kBandShift) - j.band0;
         ++band)
      c.binTris[fill[band]++] = i;
  }
  for (int32_t band = j.bands; band > 0; --band) fill[band] = fill[band - 1];
  fill[0] = 0;
}

void BandItem(void* p, uint32_t item) {
  const PassJob& j = *static_cast<const PassJob*>(p);
  const int32_t band = int32_t(item);
  const int32_t y0 = (j.band0 + band) << kBandShift, y1 = y0 + (1 << kBandShift);
  const uint32_t chunks = (j.end - j.begin + kPrimitiveChunk - 1) / kPrimitiveChunk;
  for (uint32_t c = 0; c < chunks; ++c) {  // chunks in primitive order
    const Chunk& ch = j.chunks[c];
    for (uint32_t k = ch.binStart[band]; k < ch.binStart[band + 1]; ++k)
      RasteriseRows(ch.tris[ch.binTris[k]], y0, y1, j.span, *j.px);
  }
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

  const int workers = WorkerCount();
  DrawScratch& scratch = Scratch();
  scratch.clip.resize(in.vertexCount);
  scratch.screen.resize(in.vertexCount);
  VertexJob vjob{&vs, static_cast<const uint8_t*>(stream.data), stream.stride,
                 static_cast<uint32_t>(lo), in.vertexCount, scratch.clip.data(),
                 scratch.screen.data()};
  ParallelFor((in.vertexCount + kVertexChunk - 1) / kVertexChunk, workers, VertexItem, &vjob);
  in.cv = scratch.clip.data();
  in.sv = scratch.screen.data();

  PassJob job;
  job.input = &in;
  job.chunks = scratch.chunks;
  job.band0 = in.setup.clipY1 >> kBandShift;
  job.bands = ((in.setup.clipY2 - 1) >> kBandShift) - job.band0 + 1;
  job.span = ChooseSpan(px);
  job.px = &px;
  const uint32_t passPrimitives = kPrimitiveChunk * kChunksPerPass;
  for (uint32_t begin = 0; begin < prims; begin += passPrimitives) {
    job.begin = begin;
    job.end = std::min(prims, begin + passPrimitives);
    const uint32_t chunks = (job.end - job.begin + kPrimitiveChunk - 1) / kPrimitiveChunk;
    ParallelFor(chunks, workers, SetupItem, &job);
    // Small work is not worth waking anyone for (the pixels are the same either way); the
    // bounding boxes say how much there is, so two triangles covering the screen still spread.
    int64_t area = 0;
    for (uint32_t c = 0; c < chunks && area < kParallelArea; ++c)
      for (const TriSetup& t : scratch.chunks[c].tris)
        area += int64_t(t.x1 - t.x0 + 1) * (t.y1 - t.y0 + 1);
    if (area == 0) continue;
    ParallelFor(uint32_t(job.bands), area >= kParallelArea ? workers : 1, BandItem, &job);
  }
  return kOk;
}

}  // namespace raster
