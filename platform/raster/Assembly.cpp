#include "Assembly.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "RasterConstants.h"

namespace raster {

namespace {

constexpr uint32_t kVertexPrefetchAhead = 6;  // triangles
// Set-ups made before they go to the list together: an even number, so each batch is whole lines.
constexpr uint32_t kStaged = 8;
constexpr size_t kLine = 64;

struct Out {
  Out(SetupList* l, bool s) : list(l), stream(s) {}
  SetupList* list;
  bool stream;
  uint32_t staged = 0;
  alignas(kLine) TriSetup stage[kStaged];
};

// The staged set-ups to the end of the list: streamed line by line while the list's end is on a
// line, the rest copied.
void FlushStaged(Out* out) {
  const size_t n = out->staged, at = out->list->tris.size();
  out->staged = 0;
  out->list->tris.resize(at + n);  // TriSetup's constructor writes nothing
  uint8_t* to = reinterpret_cast<uint8_t*>(out->list->tris.data() + at);
  const uint8_t* from = reinterpret_cast<const uint8_t*>(out->stage);
  const size_t bytes = n * sizeof(TriSetup);
  size_t done = 0;
#if defined(__SSE2__)
  if (reinterpret_cast<uintptr_t>(to) % kLine == 0) {
    for (; done + kLine <= bytes; done += kLine)
      for (size_t k = 0; k < kLine; k += 16)
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + done + k),
                         _mm_load_si128(reinterpret_cast<const __m128i*>(from + done + k)));
  }
#endif
  std::memcpy(to + done, from + done, bytes - done);
}

// Set-up straight into the list, not through a copy (TriSetup's constructor leaves it
// uninitialised, and SetupTriangle fills every field the draw reads); or, streamed, into the
// stage and to the list by whole batches.
inline void Emit(const SetupContext& ctx, const ScreenVertex& a, const ScreenVertex& b,
                 const ScreenVertex& c, const float* fd, const float* fs, Out* out) {
  std::vector<TriSetup, LineAllocator<TriSetup>>& tris = out->list->tris;
  TriSetup* t = &out->stage[out->staged];
  if (!out->stream) {
    tris.emplace_back();
    t = &tris.back();
  }
  SpecularSetup* specular = nullptr;
  std::vector<SpecularSetup>& specularList = out->list->specular;
  if (ctx.attrCount > kAttrSR) {
    specularList.emplace_back();
    specular = &specularList.back();
  }
  if (!SetupTriangle(ctx, a, b, c, fd, fs, t, specular)) {
    if (!out->stream) tris.pop_back();
    if (specular) specularList.pop_back();
    return;
  }
  out->list->rows.push_back(SetupRows{t->y0, t->y1});
  if (out->stream && ++out->staged == kStaged) FlushStaged(out);
}

struct ClipScratch {
  ClipVertex poly[kMaxClipVertices];
  ScreenVertex projected[kMaxClipVertices];
  ClipVertex source[3];  // the triangle's own, when the vertex stage kept none
};

// The clip vertex of draw vertex i (less firstVertex): the vertex stage's, or computed again.
inline const ClipVertex& SourceVertex(const AssemblyInput& in, int64_t i, ClipScratch* scratch,
                                      int slot) {
  if (in.cv) return in.cv[i];
  ClipVertex* c = &scratch->source[slot];
  RunVertexStageScalar(*in.vertexStage, in.vertices, in.stride, uint32_t(i), 1, c,
                       &scratch->projected[slot]);
  return *c;
}

// One triangle of stream vertices i0, i1, i2 (less firstVertex); those outside the draw's range
// drop it.
inline void AssembleTriangle(const AssemblyInput& in, int64_t i0, int64_t i1, int64_t i2,
                             ClipScratch* scratch, Out* out) {
  const uint64_t count = in.vertexCount;
  if (uint64_t(i0) >= count || uint64_t(i1) >= count || uint64_t(i2) >= count) return;
  const ScreenVertex &s0 = in.sv[i0], &s1 = in.sv[i1], &s2 = in.sv[i2];
  const uint32_t any = s0.outcode | s1.outcode | s2.outcode;
  if (any == 0) {
    if (!in.setup.flat) return Emit(in.setup, s0, s1, s2, nullptr, nullptr, out);
    const ClipVertex& a = SourceVertex(in, i0, scratch, 0);
    return Emit(in.setup, s0, s1, s2, a.diffuse, a.specular, out);
  }
  if ((any & kOutBad) || (s0.outcode & s1.outcode & s2.outcode)) return;
  const ClipVertex& a = SourceVertex(in, i0, scratch, 0);
  const ClipVertex& b = SourceVertex(in, i1, scratch, 1);
  const ClipVertex& c = SourceVertex(in, i2, scratch, 2);
  ClipVertex* poly = scratch->poly;
  ScreenVertex* projected = scratch->projected;
  const int n = ClipTriangle(in.viewport, a, b, c, any, poly);
  bool ok = n >= 3;
  for (int k = 0; k < n && ok; ++k) ok = ProjectVertex(in.viewport, poly[k], &projected[k]);
  if (!ok) return;
  // The clipped polygon is convex and keeps the triangle's winding: a fan from its first vertex.
  for (int k = 1; k + 1 < n; ++k)
    Emit(in.setup, projected[0], projected[k], projected[k + 1], a.diffuse, a.specular, out);
}

// An indexed triangle list, the common draw: the entries read without IndexReader's tests.
template <typename Index>
void AssembleIndexedList(const AssemblyInput& in, uint32_t begin, uint32_t end,
                         ClipScratch* scratch, Out* out) {
  const uint8_t* p = in.reader.data + (size_t(in.reader.start) + size_t(begin) * 3) * sizeof(Index);
  const int64_t base = in.reader.base - in.firstVertex;
  // The vertex stage wrote the vertices on any core: each is fetched a few triangles before it
  // is needed.
  const ScreenVertex* sv = in.sv;
  const uint64_t count = in.vertexCount;
  for (uint32_t q = begin; q < end; ++q, p += 3 * sizeof(Index)) {
    if (q + kVertexPrefetchAhead < end) {
      const uint8_t* ahead = p + 3 * sizeof(Index) * kVertexPrefetchAhead;
      for (size_t k = 0; k < 3; ++k) {
        const int64_t i = base + ReadIndex<Index>(ahead + k * sizeof(Index));
        if (uint64_t(i) < count) __builtin_prefetch(sv + i);
      }
    }
    AssembleTriangle(in, base + ReadIndex<Index>(p), base + ReadIndex<Index>(p + sizeof(Index)),
                     base + ReadIndex<Index>(p + 2 * sizeof(Index)), scratch, out);
  }
}

void AssembleRange(const AssemblyInput& in, uint32_t begin, uint32_t end, ClipScratch* scratch,
                   Out* out) {
  if (in.primitiveType == prim::TriangleList && in.reader.data) {
    if (in.reader.size == 2) return AssembleIndexedList<uint16_t>(in, begin, end, scratch, out);
    if (in.reader.size == 4) return AssembleIndexedList<uint32_t>(in, begin, end, scratch, out);
  }
  for (uint32_t p = begin; p < end; ++p) {
    uint32_t e0, e1, e2;
    if (in.primitiveType == prim::TriangleList) {
      e0 = 3 * p, e1 = 3 * p + 1, e2 = 3 * p + 2;
    } else if (in.primitiveType == prim::TriangleStrip) {
      // Every second strip triangle is taken as (p, p+2, p+1) so all keep the strip's winding;
      // vertex p stays first, the one flat shading takes its colour from.
      if (p & 1) e0 = p, e1 = p + 2, e2 = p + 1;
      else e0 = p, e1 = p + 1, e2 = p + 2;
    } else {
      // Fan: the winding of (0, p+1, p+2), started at p+1 so flat shading takes that vertex's
      // colour rather than the centre's.
      e0 = p + 1, e1 = p + 2, e2 = 0;
    }
    AssembleTriangle(in, in.reader.Get(e0) - in.firstVertex, in.reader.Get(e1) - in.firstVertex,
                     in.reader.Get(e2) - in.firstVertex, scratch, out);
  }
}

}  // namespace

void AssemblePrimitives(const AssemblyInput& in, uint32_t begin, uint32_t end, bool stream,
                        SetupList* list) {
  ClipScratch scratch;
  Out staged{list, stream};
  Out* out = &staged;
  AssembleRange(in, begin, end, &scratch, out);
  if (!stream) return;
  FlushStaged(out);
#if defined(__SSE2__)
  // Streamed stores are not ordered with the stores that tell the readers the list is done.
  _mm_sfence();
#endif
}

}  // namespace raster
