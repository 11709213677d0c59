// One Mesh object as read from the file, before merging, and the frame matrix type.
#pragma once

#include <cstdint>
#include <vector>

#include "XFile.h"

namespace xfile {

// Row-vector convention, as D3D: p' = p * M, translation in m[12..14], A*B applies A first.
struct Matrix {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};
Matrix Multiply(const Matrix& a, const Matrix& b);

// Every index in here has been checked against the counts it refers to.
struct RawMesh {
  uint32_t vertexCount = 0;
  std::vector<float> positions;     // 3 per vertex
  std::vector<uint32_t> faceStart;  // nFaces + 1 offsets into corners
  std::vector<uint32_t> corners;    // vertex index per face corner

  bool hasNormals = false;
  std::vector<float> normals;           // 3 per normal, as stored
  std::vector<uint32_t> normalCorners;  // normal index per face corner, same shape as corners

  bool hasTexCoords = false;
  std::vector<float> texCoords;  // 2 per vertex

  bool hasColors = false;
  std::vector<uint32_t> colors;  // per vertex, 0x00FFFFFF where the file gave none

  bool hasMaterialList = false;        // a list with nMaterials > 0
  std::vector<uint32_t> faceMaterial;  // one per face, already expanded from the short form
  std::vector<Material> materials;

  uint32_t FaceCount() const { return faceStart.empty() ? 0 : uint32_t(faceStart.size() - 1); }
  void Clear() {
    vertexCount = 0;
    positions.clear();
    faceStart.clear();
    corners.clear();
    hasNormals = hasTexCoords = hasColors = hasMaterialList = false;
    normals.clear();
    normalCorners.clear();
    texCoords.clear();
    colors.clear();
    faceMaterial.clear();
    materials.clear();
  }
  void ClearKeepingModest() {
    Clear();
    KeepModest(&positions);
    KeepModest(&faceStart);
    KeepModest(&corners);
    KeepModest(&normals);
    KeepModest(&normalCorners);
    KeepModest(&texCoords);
    KeepModest(&colors);
    KeepModest(&faceMaterial);
  }
};

}  // namespace xfile
