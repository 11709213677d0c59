// DrawIndexed: checks the streams, runs the vertex stage once over the vertices the draw's
// entries name, then in passes of a bounded number of primitives: assembly + set-up by primitive
// chunk, each chunk binning its triangles by row band, then rasterisation band by band. Chunks,
// bands and vertex ranges are fixed sizes, so the work items do not depend on the thread count.
#include <algorithm>
#include <cstring>
#include <vector>

#include "Assembly.h"
#include "Clip.h"
#include "PixelStage.h"
#include "Raster.h"
#include "Rasterise.h"
#include "Setup.h"
#include "VertexFetch.h"
#include "VertexStage.h"
#include "common/Workers.h"

namespace raster {

namespace {

// Small enough that the program's smaller subsets (a few hundred triangles) still spread over
// every thread; each chunk costs one walk of its bin list per band.
constexpr uint32_t kVertexChunk = 128;
constexpr uint32_t kPrimitiveChunk = 128;
constexpr uint32_t kBigChunk = 512;          // for draws of kBigDraw primitives or more
constexpr uint32_t kBigDraw = 16384;
constexpr uint32_t kPassPrimitives = 32768;  // bounds the set-up memory of one pass
constexpr uint32_t kChunksPerPass = kPassPrimitives / kPrimitiveChunk;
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
  std::vector<uint8_t> used;  // MarkVertices' marks, all zero between draws
  Chunk chunks[kChunksPerPass];
};

// Room for what a chunk usually holds, made once, so a steady stream of frames whose triangles
// come and go with the camera does not keep growing the lists.
constexpr size_t kChunkTrisReserve = 2;   // times the chunk size
constexpr size_t kChunkBinsReserve = 32;

DrawScratch& Scratch() {
  static thread_local DrawScratch s;
  return s;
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

struct VertexJob {
  const VertexStageSetup* setup;
  const uint8_t* data;
  uint32_t stride, first, count;
  const uint8_t* used;  // null: every vertex of the range
  ClipVertex* cv;
  ScreenVertex* sv;
};

// The subsets of a mesh draw overlapping ranges of one vertex buffer, often with few of the
// range's vertices each: only the vertices an entry names go through the vertex stage (the
// others are never read), in runs so the stage still sees long stretches.
void VertexItem(void* p, uint32_t item) {
  const VertexJob& j = *static_cast<const VertexJob*>(p);
  const uint32_t begin = item * kVertexChunk;
  const uint32_t end = begin + std::min(kVertexChunk, j.count - begin);
  if (!j.used) {
    RunVertexStage(*j.setup, j.data, j.stride, j.first + begin, end - begin, j.cv + begin,
                   j.sv + begin);
    return;
  }
  for (uint32_t i = begin; i < end;) {
    while (i < end && !j.used[i]) ++i;
    const uint32_t run = i;
    while (i < end && j.used[i]) ++i;
    if (i > run)
      RunVertexStage(*j.setup, j.data, j.stride, j.first + run, i - run, j.cv + run, j.sv + run);
  }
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

struct PassJob {
  const AssemblyInput* input;
  uint32_t begin, end;  // primitives of this pass
  uint32_t chunkSize;   // primitives per chunk
  Chunk* chunks;
  int32_t band0, bands;  // bands covering the clip rectangle
  TriangleFn triangle;
  const PixelContext* px;
};

void SetupItem(void* p, uint32_t item) {
  const PassJob& j = *static_cast<const PassJob*>(p);
  Chunk& c = j.chunks[item];
  const uint32_t b = j.begin + item * j.chunkSize;
  const uint32_t e = std::min(j.end, b + j.chunkSize);
  if (c.tris.capacity() < kChunkTrisReserve * j.chunkSize)
    c.tris.reserve(kChunkTrisReserve * j.chunkSize);
  if (c.binTris.capacity() < kChunkBinsReserve * j.chunkSize)
    c.binTris.reserve(kChunkBinsReserve * j.chunkSize);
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
  const uint32_t chunks = (j.end - j.begin + j.chunkSize - 1) / j.chunkSize;
  for (uint32_t c = 0; c < chunks; ++c) {  // chunks in primitive order
    const Chunk& ch = j.chunks[c];
    for (uint32_t k = ch.binStart[band]; k < ch.binStart[band + 1]; ++k)
      j.triangle(*j.px, ch.tris[ch.binTris[k]], y0, y1);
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
  DrawScratch& scratch = Scratch();
  int64_t lo = INT64_MAX, hi = -1;
  uint8_t* used = nullptr;
  if (indices.data) {
    const uint8_t* first = static_cast<const uint8_t*>(indices.data) +
                           size_t(startIndex) * indices.indexSize;
    used = indices.indexSize == 2
               ? MarkVertices<uint16_t>(first, entries, baseVertexIndex, stream.vertexCount,
                                        &scratch.used, &lo, &hi)
               : MarkVertices<uint32_t>(first, entries, baseVertexIndex, stream.vertexCount,
                                        &scratch.used, &lo, &hi);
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

  const int threads = workers::WorkerCount();
  VertexJob vjob{&vs, static_cast<const uint8_t*>(stream.data), stream.stride,
                 static_cast<uint32_t>(lo), in.vertexCount, used,
                 AtLeast(&scratch.clip, in.vertexCount), AtLeast(&scratch.screen, in.vertexCount)};
  workers::ParallelFor((in.vertexCount + kVertexChunk - 1) / kVertexChunk, threads, VertexItem,
                       &vjob);
  if (used) std::fill(used, used + in.vertexCount, uint8_t(0));
  in.cv = vjob.cv;
  in.sv = vjob.sv;

  PassJob job;
  job.input = &in;
  job.chunks = scratch.chunks;
  job.band0 = in.setup.clipY1 >> kBandShift;
  job.bands = ((in.setup.clipY2 - 1) >> kBandShift) - job.band0 + 1;
  job.triangle = ChooseTriangle(px);
  in.setup.attrCount = TriangleAttributes(job.triangle);
  job.px = &px;
  // Big draws have work enough in bigger chunks, and fewer of them for each band to walk.
  job.chunkSize = prims >= kBigDraw ? kBigChunk : kPrimitiveChunk;
  const uint32_t passPrimitives = kPassPrimitives;
  for (uint32_t begin = 0; begin < prims; begin += passPrimitives) {
    job.begin = begin;
    job.end = std::min(prims, begin + passPrimitives);
    const uint32_t chunks = (job.end - job.begin + job.chunkSize - 1) / job.chunkSize;
    workers::ParallelFor(chunks, threads, SetupItem, &job);
    // Small work is not worth waking anyone for (the pixels are the same either way); the
    // bounding boxes say how much there is, so two triangles covering the screen still spread.
    int64_t area = 0;
    for (uint32_t c = 0; c < chunks && area < kParallelArea; ++c)
      for (const TriSetup& t : scratch.chunks[c].tris)
        area += int64_t(t.x1 - t.x0 + 1) * (t.y1 - t.y0 + 1);
    if (area == 0) continue;
    workers::ParallelFor(uint32_t(job.bands), area >= kParallelArea ? threads : 1, BandItem, &job);
  }
  return kOk;
}

void SetThreadCount(int count) { workers::SetThreadCount(count); }

}  // namespace raster
