// Turns each RawMesh into triangles and appends it to the merged result.
#pragma once

#include <vector>

#include "MeshData.h"
#include "XFile.h"

namespace xfile {

class MeshBuilder {
 public:
  explicit MeshBuilder(Mesh* out) : out_(out) {}
  void Add(const RawMesh& raw, const Matrix& world);
  // Drops the attribute streams no mesh had and settles the default material.
  void Finish();
  uint32_t MeshCount() const { return meshCount_; }

 private:
  uint32_t SplitByNormals(const RawMesh& raw);
  Mesh* out_;
  uint32_t meshCount_ = 0;
  bool anyMaterialList_ = false;
  // Scratch kept between meshes so a many-mesh file does not reallocate per mesh.
  std::vector<uint32_t> cornerVertex_;  // output vertex per corner (local numbering)
  std::vector<uint32_t> vertexNormal_;  // normal index per local output vertex
  std::vector<uint32_t> sourceVertex_;  // original vertex per local output vertex
  // (original vertex, normal value) -> local output vertex. A lookup, not a walk along the
  // vertex's copies: one vertex used with a new normal at every corner would make that walk
  // quadratic in the corners, minutes for a file of a few megabytes.
  struct CopyKey {
    uint32_t vertex, x, y, z;  // the normal's bits, +0 for either zero (see SplitByNormals)
    bool operator==(const CopyKey& o) const {
      return vertex == o.vertex && x == o.x && y == o.y && z == o.z;
    }
  };
  struct CopyHash {
    size_t operator()(const CopyKey& k) const;
  };
  // Open addressing in one array sized for the mesh's corners (each corner adds at most one
  // entry, so it never fills past half): no node allocation per entry, which a map made the
  // largest cost of a load after inflate.
  struct CopySlot {
    CopyKey key;
    uint32_t value;  // kEmptySlot when the slot is free
  };
  static constexpr uint32_t kEmptySlot = 0xFFFFFFFFu;
  // Returns the slot holding key, or the free slot where it belongs.
  CopySlot& FindCopy(const CopyKey& key);
  std::vector<CopySlot> copies_;
  size_t copyMask_ = 0;
};

}  // namespace xfile
