#include "Frame.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "Raster.h"
#include "common/Workers.h"

namespace raster {

namespace {

// Work items are fixed sizes, so they do not depend on the thread count. Small enough that the
// program's smaller subsets (a few hundred triangles) still spread over every thread; each
// chunk costs one look at its bin list per band. Vertex ranges are longer: a vertex costs a few
// nanoseconds, and each item a take from the job's shared counter and the stage's constants
// once more (at 128 the vertex job cost about a third more CPU).
constexpr uint32_t kVertexChunk = 512;
constexpr uint32_t kPrimitiveChunk = 128;
// For draws of kBigDraw primitives or more. Every band reads each chunk's record and bin list,
// written on another core, so fewer and longer chunks spend less CPU with more threads than
// one; the smallest such draw still makes 8 set-up items.
constexpr uint32_t kBigChunk = 2048;
constexpr uint32_t kBigDraw = 16384;
// Set-up memory is bounded by drawing the queue in batches of about this many primitives.
constexpr uint32_t kBatchPrimitives = 65536;
// A queue holding this much is drawn before it takes more: it bounds the copies and the
// vertex stage's output.
constexpr uint64_t kQueueVertices = 1u << 20;
constexpr uint64_t kQueueBytes = 64u << 20;
constexpr size_t kQueueOps = 1u << 16;
constexpr size_t kBatchOps = 1024;  // a batch's chunks (clears count too)
constexpr int32_t kBandShift = 3;          // bands of 8 rows
constexpr int64_t kParallelArea = 16384;   // pixels worth sharing out

// Room for what a chunk usually holds, made once, so a steady stream of frames whose triangles
// come and go with the camera does not keep growing the lists.
constexpr size_t kChunkTrisReserve = 2;  // times the chunk size
constexpr size_t kChunkBinsReserve = 32;

constexpr size_t kNone = ~size_t(0);

struct Queued {
  DrawCall call;         // its pointers are resolved from the offsets below when drawn
  size_t vertexBytes;    // where its copies are in Queue::bytes (kNone: read in place)
  size_t indexBytes;
  size_t usedBytes;
  size_t firstOut;       // its vertex stage output in Queue::screen
  size_t firstClip;      // and in Queue::clip, for a flat draw (kNone: it writes none)
  uint32_t chunkSize;
};

struct QueuedClear {
  RenderTarget t;
  ClearBox b;
  uint32_t flags, color, stencil;
  float z;
};

// One entry of the queue in order: a clear, or one primitive chunk of a draw.
struct Op {
  bool clear;
  uint32_t index;  // into Queue::clears or Queue::draws
  uint32_t chunk;  // the draw's chunk number
};

struct Chunk {
  SetupList list;
  int32_t band0, bands;           // the bands its draw's clip rectangle covers
  std::vector<uint32_t> binStart;  // per band: first entry in binTris (bands + 1 entries)
  std::vector<uint32_t> binTris;   // triangle numbers, band by band, in primitive order
};

struct VertexRange {
  uint32_t draw, begin;
};

struct Queue {
  std::mutex mutex;
  std::vector<Queued> draws;
  std::vector<QueuedClear> clears;
  std::vector<Op> ops;
  // Copies of vertices, indices and vertex marks: bytes[0 .. used). Only ever grows, so a steady
  // frame neither allocates nor clears it.
  std::vector<uint8_t> bytes;
  size_t used = 0;
  uint64_t vertices = 0;
  uint64_t clipVertices = 0;  // those of the flat draws, the only ones kept as clip vertices
  std::vector<ClipVertex> clip;
  std::vector<ScreenVertex> screen;
  std::vector<VertexRange> ranges;
  std::vector<Chunk> chunks;  // one per op of the batch being drawn
  // The batch being drawn.
  size_t opBegin = 0, opEnd = 0;
  int32_t bandsEnd = 0;
  // Set-ups are streamed past the cache when the bands may read them on other cores.
  bool streamSetups = false;
};

Queue& TheQueue() {
  static Queue q;
  return q;
}

// Only ever grows: shrinking and growing again would value-initialise the elements each frame.
template <typename T>
T* AtLeast(std::vector<T>* v, size_t n) {
  if (v->size() < n) v->resize(n);
  return v->data();
}

// n more bytes of the queue's copies; returns where they start.
size_t TakeBytes(Queue* q, size_t n) {
  const size_t at = q->used;
  AtLeast(&q->bytes, at + n);
  q->used = at + n;
  return at;
}

size_t CopyBytes(Queue* q, const void* from, size_t n) {
  const size_t at = TakeBytes(q, n);
  if (n) std::memcpy(q->bytes.data() + at, from, n);
  return at;
}

// The subsets of a mesh draw overlapping ranges of one vertex buffer, often with few of the
// range's vertices each: only the vertices an entry names go through the vertex stage (the
// others are never read), in runs so the stage still sees long stretches.
template <typename Fn>
void ForUsedRuns(const uint8_t* used, uint32_t begin, uint32_t end, Fn&& fn) {
  if (!used) {
    fn(begin, end);
    return;
  }
  for (uint32_t i = begin; i < end;) {
    while (i < end && !used[i]) ++i;
    const uint32_t run = i;
    while (i < end && used[i]) ++i;
    if (i > run) fn(run, i);
  }
}

void RunVertices(const DrawCall& c, uint32_t begin, uint32_t end, ClipVertex* cv,
                 ScreenVertex* sv) {
  ForUsedRuns(c.used, begin, end, [&](uint32_t b, uint32_t e) {
    RunVertexStage(c.vs, c.vertices, c.stride, b, e - b, cv ? cv + b : nullptr, sv + b);
  });
}

void VertexItem(void* p, uint32_t item) {
  Queue& q = *static_cast<Queue*>(p);
  const VertexRange& r = q.ranges[item];
  const Queued& d = q.draws[r.draw];
  const uint32_t end = r.begin + std::min(kVertexChunk, d.call.in.vertexCount - r.begin);
  ClipVertex* cv = d.call.in.cv ? q.clip.data() + d.firstClip : nullptr;  // ResolvePointers
  RunVertices(d.call, r.begin, end, cv, q.screen.data() + d.firstOut);
}

void SetupChunk(const Queued& d, uint32_t chunk, bool stream, Chunk* c) {
  const uint32_t b = chunk * d.chunkSize;
  const uint32_t e = std::min(d.call.primitives, b + d.chunkSize);
  SetupList& l = c->list;
  const size_t reserve = kChunkTrisReserve * d.chunkSize;
  if (l.tris.capacity() < reserve) l.tris.reserve(reserve);
  if (l.rows.capacity() < reserve) l.rows.reserve(reserve);
  if (d.call.in.setup.attrCount > kAttrSR && l.specular.capacity() < reserve)
    l.specular.reserve(reserve);
  l.tris.clear();
  l.specular.clear();
  l.rows.clear();
  AssemblePrimitives(d.call.in, b, e, stream, &l);
}

// Counting sort of the chunk's triangles into the bands they touch.
void BinChunk(const SetupContext& s, uint32_t chunkSize, Chunk* c) {
  c->band0 = s.clipY1 >> kBandShift;
  c->bands = ((s.clipY2 - 1) >> kBandShift) - c->band0 + 1;
  if (c->binTris.capacity() < kChunkBinsReserve * chunkSize)
    c->binTris.reserve(kChunkBinsReserve * chunkSize);
  std::vector<uint32_t>& start = c->binStart;
  start.assign(size_t(c->bands) + 1, 0);
  const std::vector<SetupRows>& rows = c->list.rows;
  for (const SetupRows& t : rows)
    for (int32_t band = (t.y0 >> kBandShift) - c->band0; band <= (t.y1 >> kBandShift) - c->band0;
         ++band)
      ++start[band + 1];
  for (int32_t band = 0; band < c->bands; ++band) start[band + 1] += start[band];
  c->binTris.resize(start[c->bands]);
  for (uint32_t i = 0; i < rows.size(); ++i) {  // start walks forward, then is shifted back
    const SetupRows& t = rows[i];
    for (int32_t band = (t.y0 >> kBandShift) - c->band0; band <= (t.y1 >> kBandShift) - c->band0;
         ++band)
      c->binTris[start[band]++] = i;
  }
  for (int32_t band = c->bands; band > 0; --band) start[band] = start[band - 1];
  start[0] = 0;
}

void SetupItem(void* p, uint32_t item) {
  Queue& q = *static_cast<Queue*>(p);
  const Op& op = q.ops[q.opBegin + item];
  if (op.clear) return;
  const Queued& d = q.draws[op.index];
  Chunk& c = q.chunks[item];
  SetupChunk(d, op.chunk, q.streamSetups, &c);
  BinChunk(d.call.in.setup, d.chunkSize, &c);
}

void BandItem(void* p, uint32_t item) {
  const Queue& q = *static_cast<const Queue*>(p);
  const int32_t band = int32_t(item);
  const int32_t y0 = band << kBandShift, y1 = y0 + (1 << kBandShift);
  for (size_t k = q.opBegin; k < q.opEnd; ++k) {  // the queue's order
    const Op& op = q.ops[k];
    if (op.clear) {
      const QueuedClear& c = q.clears[op.index];
      ClearBox b = c.b;
      b.y1 = std::max(b.y1, y0);
      b.y2 = std::min(b.y2, y1);
      if (b.y1 < b.y2) ClearRows(c.t, b, c.flags, c.color, c.z, c.stencil);
      continue;
    }
    const Chunk& ch = q.chunks[k - q.opBegin];
    const int32_t local = band - ch.band0;
    if (local < 0 || local >= ch.bands) continue;
    const DrawCall& d = q.draws[op.index].call;
    const uint32_t begin = ch.binStart[local];
    d.triangle(d.px, ch.list.tris.data(), ch.list.specular.data(), ch.binTris.data() + begin,
               ch.binStart[local + 1] - begin, y0, y1);
  }
}

void ResolvePointers(Queue* q, Queued* d) {
  uint8_t* base = q->bytes.data();
  if (d->vertexBytes != kNone) d->call.vertices = base + d->vertexBytes;
  if (d->indexBytes != kNone) d->call.in.reader.data = base + d->indexBytes;
  if (d->usedBytes != kNone) d->call.used = base + d->usedBytes;
  d->call.in.sv = q->screen.data() + d->firstOut;
  // Set-up reads the vertex stage's output on other cores: only a flat draw reads clip vertices
  // of every triangle (its first vertex's colours), the others recompute the few they clip.
  d->call.in.cv = d->firstClip != kNone ? q->clip.data() + d->firstClip : nullptr;
  d->call.in.vertexStage = &d->call.vs;
  d->call.in.vertices = d->call.vertices;
  d->call.in.stride = d->call.stride;
}

void DrawBatch(Queue* q, int threads) {
  const size_t n = q->opEnd - q->opBegin;
  if (q->chunks.size() < n) q->chunks.resize(n);
  q->streamSetups = threads > 1;
  workers::ParallelFor(uint32_t(n), threads, SetupItem, q);
  // Small work is not worth waking anyone for (the pixels are the same either way); the
  // bounding boxes say how much there is, so two triangles covering the screen still spread.
  int64_t area = 0;
  q->bandsEnd = 0;
  for (size_t k = q->opBegin; k < q->opEnd; ++k) {
    const Op& op = q->ops[k];
    if (op.clear) {
      const ClearBox& b = q->clears[op.index].b;
      area += int64_t(b.x2 - b.x1) * (b.y2 - b.y1);
      q->bandsEnd = std::max(q->bandsEnd, ((b.y2 - 1) >> kBandShift) + 1);
      continue;
    }
    const Chunk& c = q->chunks[k - q->opBegin];
    const auto& tris = c.list.tris;
    if (tris.empty()) continue;
    q->bandsEnd = std::max(q->bandsEnd, c.band0 + c.bands);
    for (size_t i = 0; i < tris.size() && area < kParallelArea; ++i) {
      const TriSetup& t = tris[i];
      area += int64_t(t.x1 - t.x0 + 1) * (t.y1 - t.y0 + 1);
    }
  }
  if (area == 0) return;
  workers::ParallelFor(uint32_t(q->bandsEnd), area >= kParallelArea ? threads : 1, BandItem, q);
}

void FlushLocked(Queue* q) {
  if (q->ops.empty()) return;
  const int threads = workers::WorkerCount();
  q->ranges.clear();
  for (uint32_t i = 0; i < q->draws.size(); ++i) {
    Queued& d = q->draws[i];
    ResolvePointers(q, &d);
    for (uint32_t b = 0; b < d.call.in.vertexCount; b += kVertexChunk) q->ranges.push_back({i, b});
  }
  workers::ParallelFor(uint32_t(q->ranges.size()), threads, VertexItem, q);

  // Batches of whole ops, each about kBatchPrimitives primitives at most.
  for (size_t begin = 0; begin < q->ops.size();) {
    uint64_t prims = 0;
    size_t end = begin;
    while (end < q->ops.size() &&
           (end == begin || (prims < kBatchPrimitives && end - begin < kBatchOps))) {
      const Op& op = q->ops[end++];
      if (!op.clear) prims += q->draws[op.index].chunkSize;
    }
    q->opBegin = begin;
    q->opEnd = end;
    DrawBatch(q, threads);
    begin = end;
  }
  q->draws.clear();
  q->clears.clear();
  q->ops.clear();
  q->used = 0;
  q->vertices = 0;
  q->clipVertices = 0;
}

}  // namespace

void QueueClear(const RenderTarget& t, ClearBox b, uint32_t flags, uint32_t color, float z,
                uint32_t stencil) {
  // Cut to the larger buffer's size here already, as the bands only go that far.
  b.x1 = std::max(b.x1, 0);
  b.y1 = std::max(b.y1, 0);
  b.x2 = std::min(b.x2, std::max(t.width, t.depth ? t.depthWidth : 0));
  b.y2 = std::min(b.y2, std::max(t.height, t.depth ? t.depthHeight : 0));
  if (b.x1 >= b.x2 || b.y1 >= b.y2) return;
  Queue& q = TheQueue();
  std::lock_guard<std::mutex> lock(q.mutex);
  if (q.ops.size() >= kQueueOps) FlushLocked(&q);
  q.ops.push_back(Op{true, uint32_t(q.clears.size()), 0});
  q.clears.push_back(QueuedClear{t, b, flags, color, stencil, z});
}

void QueueDraw(const DrawCall& call) {
  Queue& q = TheQueue();
  std::lock_guard<std::mutex> lock(q.mutex);
  const uint32_t count = call.in.vertexCount;
  const IndexReader& r = call.in.reader;
  const uint32_t entries =
      call.in.primitiveType == prim::TriangleList ? call.primitives * 3 : call.primitives + 2;
  const uint64_t bytes = (call.verticesUntilFlush ? 0 : uint64_t(count) * call.stride) +
                        (call.used ? count : 0) +
                        (call.indicesUntilFlush ? 0 : uint64_t(entries) * r.size);
  if (q.vertices + count > kQueueVertices || q.used + bytes > kQueueBytes ||
      q.ops.size() >= kQueueOps)
    FlushLocked(&q);

  Queued d{call, kNone, kNone, kNone, size_t(q.vertices),
           call.in.setup.flat ? size_t(q.clipVertices) : kNone,
           call.primitives >= kBigDraw ? kBigChunk : kPrimitiveChunk};
  // Vertices: only the runs the entries name; the bytes between are never read.
  if (!call.verticesUntilFlush) {
    d.vertexBytes = TakeBytes(&q, size_t(count) * call.stride);
    ForUsedRuns(call.used, 0, count, [&](uint32_t b, uint32_t e) {
      std::memcpy(q.bytes.data() + d.vertexBytes + size_t(b) * call.stride,
                  call.vertices + size_t(b) * call.stride, size_t(e - b) * call.stride);
    });
  }
  // The marks are the caller's scratch, cleared for its next draw.
  if (call.used) d.usedBytes = CopyBytes(&q, call.used, count);
  if (r.data && !call.indicesUntilFlush) {
    d.indexBytes = CopyBytes(&q, r.data + size_t(r.start) * r.size, size_t(entries) * r.size);
    d.call.in.reader.start = 0;
  }
  q.vertices += count;
  if (d.firstClip != kNone) {
    q.clipVertices += count;
    AtLeast(&q.clip, size_t(q.clipVertices));
  }
  AtLeast(&q.screen, size_t(q.vertices));
  const uint32_t draw = uint32_t(q.draws.size());
  q.draws.push_back(d);
  for (uint32_t k = 0; k * d.chunkSize < call.primitives; ++k) q.ops.push_back(Op{false, draw, k});
}

void Flush() {
  Queue& q = TheQueue();
  std::lock_guard<std::mutex> lock(q.mutex);
  FlushLocked(&q);
}

void SetThreadCount(int count) {
  Flush();
  workers::SetThreadCount(count);
}

}  // namespace raster
