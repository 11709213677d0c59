// DrawIndexed: checks the streams, runs the vertex stage once over the vertices the draw uses,
// assembles triangles (list / strip / fan), clips or projects them, sets them up in batches and
// rasterises each batch.
#include <algorithm>
#include <vector>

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

constexpr size_t kBatchTriangles = 4096;

struct DrawScratch {
  std::vector<ClipVertex> clip;
  std::vector<ScreenVertex> screen;
  std::vector<TriSetup> tris;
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

// Vertex numbers of the draw, relative to the stream: k-th entry -> base + index (or + k).
struct IndexReader {
  const uint8_t* data;
  uint32_t size;
  int64_t base;
  uint32_t start;
  int64_t Get(uint32_t k) const {
    if (!data) return base + int64_t(start) + k;
    const uint8_t* p = data + static_cast<size_t>(start + k) * size;
    const uint32_t i = size == 2 ? uint32_t(p[0] | (p[1] << 8))
                                 : uint32_t(p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24));
    return base + int64_t(i);
  }
};

class Batch {
 public:
  Batch(const SetupContext& setup, const PixelContext& px, SpanFn span, std::vector<TriSetup>& tris)
      : setup_(setup), px_(px), span_(span), tris_(tris) {
    tris_.resize(kBatchTriangles);
  }
  ~Batch() { Flush(); }

  void Add(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c, const float* fd,
           const float* fs) {
    if (SetupTriangle(setup_, a, b, c, fd, fs, &tris_[count_])) {
      if (++count_ == kBatchTriangles) Flush();
    }
  }

  void Flush() {
    if (count_ == 0) return;
    RasteriseBatch(tris_.data(), count_, setup_.clipY1, setup_.clipY2, span_, px_);
    count_ = 0;
  }

 private:
  const SetupContext& setup_;
  const PixelContext& px_;
  SpanFn span_;
  std::vector<TriSetup>& tris_;
  size_t count_ = 0;
};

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

  // How many entries the primitives need, cut to what the index buffer holds.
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
  SetupContext setup;
  if (!ClipRect(state, target, px, &setup)) return kOk;
  setup.cullMode = state.renderStates[rs::CullMode];
  setup.flat = state.renderStates[rs::ShadeMode] == shade::Flat;

  // The range of stream vertices the draw reads; out-of-range entries only drop their triangles.
  const IndexReader reader{static_cast<const uint8_t*>(indices.data), indices.indexSize,
                           baseVertexIndex, startIndex};
  int64_t lo = INT64_MAX, hi = -1;
  if (indices.data) {
    for (uint32_t k = 0; k < entries; ++k) {
      const int64_t v = reader.Get(k);
      if (v < 0 || v >= int64_t(stream.vertexCount)) continue;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  } else {
    lo = std::max<int64_t>(reader.Get(0), 0);
    hi = std::min<int64_t>(reader.Get(entries - 1), int64_t(stream.vertexCount) - 1);
  }
  if (hi < lo) return kOk;
  const uint32_t first = static_cast<uint32_t>(lo);
  const uint32_t count = static_cast<uint32_t>(hi - lo + 1);

  const Viewport& vp = state.viewport;
  const ViewportMap map = MakeViewportMap(float(vp.X), float(vp.Y), float(vp.Width),
                                          float(vp.Height), vp.MinZ, vp.MaxZ);
  VertexStageSetup vs;
  PrepareVertexStage(state, layout, map, &vs);

  DrawScratch& scratch = Scratch();
  scratch.clip.resize(count);
  scratch.screen.resize(count);
  ClipVertex* cv = scratch.clip.data();
  ScreenVertex* sv = scratch.screen.data();
  RunVertexStageParallel(vs, static_cast<const uint8_t*>(stream.data), stream.stride, first, count,
                         cv, sv);

  const SpanFn span = ChooseSpan(px);
  Batch batch(setup, px, span, scratch.tris);
  ClipVertex poly[kMaxClipVertices];
  ScreenVertex projected[kMaxClipVertices];
  for (uint32_t p = 0; p < prims; ++p) {
    uint32_t e0, e1, e2;
    if (primitiveType == prim::TriangleList) {
      e0 = 3 * p, e1 = 3 * p + 1, e2 = 3 * p + 2;
    } else if (primitiveType == prim::TriangleStrip) {
      // Every second strip triangle is reversed so all keep the strip's winding.
      if (p & 1) e0 = p + 1, e1 = p, e2 = p + 2;
      else e0 = p, e1 = p + 1, e2 = p + 2;
    } else {
      e0 = p + 1, e1 = p + 2, e2 = 0;  // fan: same winding as (0, p+1, p+2)
    }
    const int64_t i0 = reader.Get(e0) - lo, i1 = reader.Get(e1) - lo, i2 = reader.Get(e2) - lo;
    if (i0 < 0 || i1 < 0 || i2 < 0 || i0 >= count || i1 >= count || i2 >= count) continue;
    const ClipVertex &a = cv[i0], &b = cv[i1], &c = cv[i2];
    const uint32_t any = a.outcode | b.outcode | c.outcode;
    if (any == 0) {
      batch.Add(sv[i0], sv[i1], sv[i2], a.diffuse, a.specular);
      continue;
    }
    if ((any & kOutBad) || (a.outcode & b.outcode & c.outcode)) continue;
    const int n = ClipTriangle(map, a, b, c, any, poly);
    bool ok = n >= 3;
    for (int k = 0; k < n && ok; ++k) ok = ProjectVertex(map, poly[k], &projected[k]);
    if (!ok) continue;
    for (int k = 1; k + 1 < n; ++k)
      batch.Add(projected[0], projected[k], projected[k + 1], a.diffuse, a.specular);
  }
  return kOk;
}

}  // namespace raster
