// The .x file reader: the bytes of a DirectX .x file in, the one merged mesh that
// D3DXLoadMeshFromX builds out. Plain data only; the ID3DXMesh / ID3DXBuffer wrapper owns
// vertex layout, FVF, index width and the attribute sort.
//
// What Load produces:
// - Every Mesh object of the file (top level and inside Frames, at any depth) merged in file
//   order. Positions carry the frame transforms: a FrameTransformMatrix applies to the meshes
//   and frames that follow it in the same frame, several accumulate (vertex * M1 * M2), and a
//   nested frame composes vertex * local * parent. Top-level meshes are untransformed.
// - Faces are polygons split into fans (v0,v1,v2), (v0,v2,v3), ... in face order.
// - With MeshNormals, a vertex used with a normal value different from the one it first got
//   becomes a copy appended after the mesh's own vertices, in order of first need; equal normal
//   values share one vertex. Normals get the 3x3 part of the frame transform and are normalised;
//   a vertex no face uses keeps a zero normal.
// - The has* flags are the union over the merged meshes; a mesh without normals gives zero
//   normals, without texture coordinates (0,0), without colours 0x00FFFFFF (as does a vertex that
//   has no MeshVertexColors entry).
// - Materials are concatenated in file order and each mesh's ids are offset by the materials
//   before it. A mesh without a MeshMaterialList (or with nMaterials = 0) gets one default
//   material of its own; when no mesh has a list the result is exactly one default material
//   and every attribute is 0.
//
// Never reads outside `data`, never throws, allocates in proportion to the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace xfile {

// Scratch arrays are kept from one load to the next so a run of loads does not fault in fresh
// pages every time; one that grew past this is given back instead.
constexpr size_t kKeepScratchBytes = size_t(4) << 20;
template <typename T>
void KeepModest(std::vector<T>* v) {
  if (v->capacity() * sizeof(T) > kKeepScratchBytes) std::vector<T>().swap(*v);
  v->clear();
}

struct Material {
  float diffuse[4] = {0.5f, 0.5f, 0.5f, 0.0f};  // faceColor RGBA
  float power = 0.0f;
  float specular[3] = {0.5f, 0.5f, 0.5f};
  float emissive[3] = {0.0f, 0.0f, 0.0f};
  bool hasTexture = false;  // false: no TextureFilename child (pTextureFilename is NULL)
  std::string textureName;  // exactly as stored: no unescaping, no path conversion
  bool isDefault = false;   // the stand-in for a mesh without a material list, not from the file
};

struct Mesh {
  bool hasNormals = false, hasColors = false, hasTexCoords = false;
  std::vector<float> positions;      // xyz per vertex
  std::vector<float> normals;        // xyz per vertex if hasNormals, else empty
  std::vector<float> texCoords;      // uv per vertex if hasTexCoords, else empty
  std::vector<uint32_t> colors;      // 0xAARRGGBB per vertex if hasColors, else empty
  std::vector<uint32_t> indices;     // 3 per triangle, each < VertexCount()
  std::vector<uint32_t> attributes;  // one material id per triangle, each < materials.size()
  std::vector<Material> materials;   // at least one when Load returns Ok
  uint32_t meshCount = 0;            // Mesh objects merged (diagnostics)

  size_t VertexCount() const { return positions.size() / 3; }
  size_t TriangleCount() const { return indices.size() / 3; }
  // Empty again, keeping the arrays' memory for the next load.
  void Clear() {
    hasNormals = hasColors = hasTexCoords = false;
    positions.clear();
    normals.clear();
    texCoords.clear();
    colors.clear();
    indices.clear();
    attributes.clear();
    materials.clear();
    meshCount = 0;
  }
  void ClearKeepingModest() {
    Clear();
    KeepModest(&positions);
    KeepModest(&normals);
    KeepModest(&texCoords);
    KeepModest(&colors);
    KeepModest(&indices);
    KeepModest(&attributes);
    KeepModest(&materials);
  }
};

// Caller maps: NoMesh -> E_FAIL, InvalidData -> D3DXERR_INVALIDDATA, OutOfMemory -> E_OUTOFMEMORY.
enum class Status { Ok, NoMesh, InvalidData, OutOfMemory };

// Parses a whole .x file held in memory. *out is cleared first (a caller loading file after
// file may pass the same Mesh, whose arrays keep their memory); on anything but Ok it is left
// empty.
// Ok with zero triangles is possible (a file whose meshes have no faces); the caller decides.
Status Load(const void* data, size_t size, Mesh* out);

// The MSZIP layer on its own (for fuzzing and tests). `payload` is what follows the 16-byte
// header of a tzip/bzip file: a u32 total size (which counts the 16 header bytes), then blocks of
// {u16 uncompressed size, u16 compressed size, "CK", raw deflate}; each block is inflated with
// the previous output as its dictionary. *out receives the inflated bytes (without the header).
// Output is capped at kMaxDecompressed and at what the blocks actually give.
constexpr size_t kMaxDecompressed = size_t(256) << 20;
Status Decompress(const void* payload, size_t size, std::vector<uint8_t>* out);

}  // namespace xfile
