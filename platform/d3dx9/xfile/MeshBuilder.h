// Turns each RawMesh into triangles and appends it to the merged result.
#pragma once

#include <vector>

#include "MeshData.h"
#include "XFile.h"

namespace xfile {

class MeshBuilder {
 public:
  // (original vertex, normal value) -> local output vertex. A lookup, not a walk along the
  // vertex's copies: one vertex used with a new normal at every corner would make that walk
  // quadratic in the corners, minutes for a file of a few megabytes.
  struct CopyKey {
    uint32_t vertex, x, y, z;  // the normal's bits, +0 for either zero (see SplitByNormals)
    bool operator==(const CopyKey& o) const {
      return vertex == o.vertex && x == o.x && y == o.y && z == o.z;
    }
  };
  // Open addressing in one array sized for the mesh's corners (each corner adds at most one
  // entry, so it never fills past half): no node allocation per entry, which a map made the
  // largest cost of a load after inflate.
  struct CopySlot {
    CopyKey key;
    uint32_t value;  // kEmptySlot when the slot is free
  };
  // Arrays reused from mesh to mesh, and by the caller from load to load.
  struct Scratch {
    std::vector<uint32_t> cornerVertex;  // output vertex per corner (local numbering)
    std::vector<uint32_t> vertexNormal;  // normal index per local output vertex
    std::vector<uint32_t> sourceVertex;  // original vertex per local output vertex
    std::vector<CopySlot> copies;
    void ClearKeepingModest() {
      KeepModest(&cornerVertex);
      KeepModest(&vertexNormal);
      KeepModest(&sourceVertex);
      KeepModest(&copies);
    }
  };

  MeshBuilder(Mesh* out, Scratch* scratch) : out_(out), s_(*scratch) {}
  void Add(const RawMesh& raw, const Matrix& world);
  // Drops the attribute streams no mesh had and settles the default material.
  void Finish();
  uint32_t MeshCount() const { return meshCount_; }

 private:
  struct CopyHash {
    size_t operator()(const CopyKey& k) const;
  };
  static constexpr uint32_t kEmptySlot = 0xFFFFFFFFu;
  uint32_t SplitByNormals(const RawMesh& raw);
  // Returns the slot holding key, or the free slot where it belongs.
  CopySlot& FindCopy(const CopyKey& key);

  Mesh* out_;
  Scratch& s_;
  uint32_t meshCount_ = 0;
  bool anyMaterialList_ = false;
  size_t copyMask_ = 0;
};

}  // namespace xfile
