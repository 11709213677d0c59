/*
 * Times one load of a mesh file through D3DX or Assimp, as wall clock time in milliseconds. Each
 * timer stops as soon as the library call returns, so the result checks and the freeing of what
 * was loaded stay out of the figure.
 */
#include "LoadBench.h"

#include <chrono>

#include <assimp/cimport.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <d3dx9.h>

namespace bench {
namespace {
double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}
}  // namespace

double OursLoadMs(IDirect3DDevice9* device, const char* file) {
  ID3DXMesh* mesh = nullptr;
  ID3DXBuffer* materials = nullptr;
  DWORD count = 0;
  const auto start = std::chrono::steady_clock::now();
  const HRESULT hr =
      D3DXLoadMeshFromXA(file, D3DXMESH_SYSTEMMEM, device, nullptr, &materials, nullptr, &count, &mesh);
  const double ms = Since(start);
  if (FAILED(hr)) return -1;
  mesh->Release();
  if (materials) materials->Release();
  return ms;
}

double AssimpLoadMs(const char* file, unsigned flags) {
  const auto start = std::chrono::steady_clock::now();
  const aiScene* scene = aiImportFile(file, flags);
  const double ms = Since(start);
  if (scene == nullptr) return -1;
  // Read before aiReleaseImport frees the scene; an import that yields no meshes counts as failed
  // and gives -1.
  const bool drawable = scene->mNumMeshes > 0;
  aiReleaseImport(scene);
  return drawable ? ms : -1;
}

unsigned AssimpDrawableFlags() { return aiProcess_Triangulate; }
unsigned AssimpIndexedFlags() { return aiProcess_Triangulate | aiProcess_JoinIdenticalVertices; }

}  // namespace bench
