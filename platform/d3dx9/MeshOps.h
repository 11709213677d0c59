// The mesh algorithms, over plain arrays so that they can be tested without a device: the
// attribute sort, the attribute table and face adjacency.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include <d3dx9mesh.h>

namespace d3dx {

// Read access to a 16- or 32-bit index list.
struct IndexView {
  const void* data;
  bool is32;
  DWORD operator[](size_t i) const {
    if (is32) {
      uint32_t v;
      memcpy(&v, static_cast<const uint8_t*>(data) + i * 4, 4);
      return v;
    }
    uint16_t v;
    memcpy(&v, static_cast<const uint8_t*>(data) + i * 2, 2);
    return v;
  }
};

// order[newFace] = oldFace after a stable sort by attribute id: faces keep their order within
// one id. Throws std::bad_alloc like any vector.
void SortFacesByAttribute(const DWORD* attributes, DWORD numFaces, std::vector<DWORD>* order);

// One range per run of equal ids in face order, with the lowest vertex index the run uses and
// the span up to its highest. On an attribute-sorted mesh that is one range per id present,
// ascending; ids no face carries get none.
void BuildAttributeTable(const DWORD* attributes, IndexView indices, DWORD numFaces,
                         std::vector<D3DXATTRIBUTERANGE>* table);

// Three entries per face: the face across edge k, the edge from corner k to corner k+1 (mod 3),
// or 0xFFFFFFFF where there is none. Vertices count as the same point when their positions
// (the first three floats of a vertex) are equal, so the copies a loader makes to give one
// point several normals still join their faces. An edge shared by more than two faces pairs
// them off in face order, oppositely wound faces first, so the result stays symmetric. Index
// values at or past numVertices never join anything.
void ComputeAdjacency(const uint8_t* vertices, DWORD stride, DWORD numVertices, IndexView indices,
                      DWORD numFaces, DWORD* adjacency);

}  // namespace d3dx
