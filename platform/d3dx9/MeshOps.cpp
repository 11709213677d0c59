#include "MeshOps.h"

#include <algorithm>
#include <unordered_map>

namespace d3dx {

void SortFacesByAttribute(const DWORD* attributes, DWORD numFaces, std::vector<DWORD>* order) {
  order->resize(numFaces);
  DWORD top = 0;
  bool sorted = true;
  for (DWORD f = 0; f < numFaces; ++f) {
    sorted &= f == 0 || attributes[f - 1] <= attributes[f];
    top = std::max(top, attributes[f]);
  }
  // Ids are material numbers, a handful per mesh: counting them is linear and stable, where
  // a comparison sort costs a noticeable part of a load. Any other range is sorted the
  // general way.
  if (sorted || top >= numFaces) {
    for (DWORD f = 0; f < numFaces; ++f) (*order)[f] = f;
    if (!sorted)
      std::stable_sort(order->begin(), order->end(),
                       [attributes](DWORD a, DWORD b) { return attributes[a] < attributes[b]; });
    return;
  }
  std::vector<DWORD> start(size_t(top) + 2, 0);
  for (DWORD f = 0; f < numFaces; ++f) ++start[size_t(attributes[f]) + 1];
  for (size_t id = 1; id < start.size(); ++id) start[id] += start[id - 1];
  for (DWORD f = 0; f < numFaces; ++f) (*order)[start[attributes[f]]++] = f;
}

void BuildAttributeTable(const DWORD* attributes, IndexView indices, DWORD numFaces,
                         std::vector<D3DXATTRIBUTERANGE>* table) {
  table->clear();
  DWORD f = 0;
  while (f < numFaces) {
    const DWORD id = attributes[f];
    const DWORD start = f;
    DWORD lo = 0xFFFFFFFFu, hi = 0;
    for (; f < numFaces && attributes[f] == id; ++f) {
      for (int k = 0; k < 3; ++k) {
        const DWORD v = indices[size_t(f) * 3 + k];
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
    }
    D3DXATTRIBUTERANGE r;
    r.AttribId = id;
    r.FaceStart = start;
    r.FaceCount = f - start;
    r.VertexStart = lo;
    r.VertexCount = hi - lo + 1;
    table->push_back(r);
  }
}

namespace {

struct PositionKey {
  uint32_t x, y, z;
  bool operator==(const PositionKey& o) const { return x == o.x && y == o.y && z == o.z; }
};
struct PositionHash {
  size_t operator()(const PositionKey& k) const {
    uint64_t h = k.x * 0x9E3779B97F4A7C15ull;
    h ^= (h >> 29) + k.y * 0xBF58476D1CE4E5B9ull;
    h ^= (h >> 31) + k.z * 0x94D049BB133111EBull;
    return size_t(h ^ (h >> 32));
  }
};

uint32_t FloatKey(const uint8_t* p) {
  float f;
  memcpy(&f, p, 4);
  if (f == 0.0f) f = 0.0f;  // -0 and +0 are the same point
  uint32_t u;
  memcpy(&u, &f, 4);
  return u;
}

struct EdgeEntry {
  DWORD lo, hi;   // point ids of the two ends
  DWORD face;
  uint8_t corner;
  bool forward;   // lo -> hi in the face's winding
};

}  // namespace

void ComputeAdjacency(const uint8_t* vertices, DWORD stride, DWORD numVertices, IndexView indices,
                      DWORD numFaces, DWORD* adjacency) {
  const size_t total = size_t(numFaces) * 3;
  for (size_t i = 0; i < total; ++i) adjacency[i] = 0xFFFFFFFFu;

  // Each vertex's point id is the first vertex with the same position.
  std::vector<DWORD> point(numVertices);
  {
    std::unordered_map<PositionKey, DWORD, PositionHash> first;
    first.reserve(numVertices);
    for (DWORD v = 0; v < numVertices; ++v) {
      const uint8_t* p = vertices + size_t(v) * stride;
      const PositionKey key{FloatKey(p), FloatKey(p + 4), FloatKey(p + 8)};
      point[v] = first.emplace(key, v).first->second;
    }
  }

  std::vector<EdgeEntry> edges;
  edges.reserve(total);
  for (DWORD f = 0; f < numFaces; ++f) {
    for (int k = 0; k < 3; ++k) {
      const DWORD a = indices[size_t(f) * 3 + k];
      const DWORD b = indices[size_t(f) * 3 + (k + 1) % 3];
      if (a >= numVertices || b >= numVertices) continue;
      const DWORD pa = point[a], pb = point[b];
      if (pa == pb) continue;  // a collapsed edge borders nothing
      edges.push_back({std::min(pa, pb), std::max(pa, pb), f, uint8_t(k), pa < pb});
    }
  }
  std::sort(edges.begin(), edges.end(), [](const EdgeEntry& a, const EdgeEntry& b) {
    if (a.lo != b.lo) return a.lo < b.lo;
    if (a.hi != b.hi) return a.hi < b.hi;
    if (a.face != b.face) return a.face < b.face;
    return a.corner < b.corner;
  });

  // Pairs each group of entries on one edge in face order: an entry takes the earliest entry
  // before it that is still open and belongs to another face, first among the oppositely wound
  // (a consistent surface), then among whatever is left. The open entries wait in queues in
  // index order, and the entries of one face sit together at the back of a queue (the group is
  // sorted by face), so the front is the only candidate and each entry is looked at a bounded
  // number of times: an edge shared by a million faces costs a million steps, not 10^12.
  std::vector<size_t> open[2], left;
  auto join = [&](const EdgeEntry& a, const EdgeEntry& b) {
    adjacency[size_t(a.face) * 3 + a.corner] = b.face;
    adjacency[size_t(b.face) * 3 + b.corner] = a.face;
  };
  for (size_t g = 0; g < edges.size();) {
    size_t end = g + 1;
    while (end < edges.size() && edges[end].lo == edges[g].lo && edges[end].hi == edges[g].hi) ++end;
    if (end - g == 2) {
      // The common case, a manifold edge: two faces, any winding.
      if (edges[g].face != edges[g + 1].face) join(edges[g], edges[g + 1]);
      g = end;
      continue;
    }
    size_t head[2] = {0, 0};
    open[0].clear();
    open[1].clear();
    left.clear();
    for (size_t i = g; i < end; ++i) {
      const EdgeEntry& e = edges[i];
      std::vector<size_t>& other = open[e.forward ? 0 : 1];
      size_t& h = head[e.forward ? 0 : 1];
      if (h < other.size() && edges[other[h]].face != e.face) {
        join(edges[other[h]], e);
        ++h;
      } else {
        open[e.forward ? 1 : 0].push_back(i);
      }
    }
    // What no oppositely wound entry took, in index order.
    for (int d = 0; d < 2; ++d) left.insert(left.end(), open[d].begin() + head[d], open[d].end());
    std::sort(left.begin(), left.end());
    size_t h = 0;
    std::vector<size_t>& rest = open[0];
    rest.clear();
    for (size_t i : left) {
      if (h < rest.size() && edges[rest[h]].face != edges[i].face) {
        join(edges[rest[h]], edges[i]);
        ++h;
      } else {
        rest.push_back(i);
      }
    }
    g = end;
  }
}

}  // namespace d3dx
