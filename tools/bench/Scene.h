// A scene as the bench draws it: the program's objects loaded through our D3DX (meshes,
// materials with ambient = diffuse, one texture per material), each with its world matrix, plus
// plain copies of the same vertices, indices, subsets and texels for the peer renderer.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include <d3dx9.h>

namespace bench {

// Texels of a material's texture, top-level only (both renderers sample level 0: point
// sampling, no mip filter), 0xAARRGGBB rows top to bottom. Empty when the material has none.
struct Texels {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> argb;
};

struct Object {
  ID3DXMesh* mesh = nullptr;
  std::vector<D3DMATERIAL9> materials;
  std::vector<IDirect3DTexture9*> textures;  // one per material, null where none loaded
  D3DXMATRIX world;

  // The peer's copy of what DrawSubset reads.
  DWORD fvf = 0;
  DWORD stride = 0;
  std::vector<uint8_t> vertices;
  std::vector<uint8_t> indices;
  bool index32 = false;
  std::vector<D3DXATTRIBUTERANGE> ranges;
  std::vector<Texels> texels;  // one per material
};

struct Scene {
  std::string name;
  std::vector<Object> objects;
  size_t Triangles() const;
};

enum class SceneKind { Demo, Knot, Dwarf };
const char* SceneName(SceneKind kind);

// Loads the scene's models on the device with the working directory the texture names resolve
// against (the demo folder, or the test-data folder). On failure the reason is in *error and
// nothing is left allocated.
bool LoadScene(SceneKind kind, IDirect3DDevice9* device, const std::string& demoDir,
               const std::string& testDataDir, Scene* scene, std::string* error);
void ReleaseScene(Scene* scene);

}  // namespace bench
