// D3DXLoadMeshFromXA / D3DXLoadMeshFromXInMemory: the .x reader's merged mesh turned into an
// ID3DXMesh on the device, with its material buffer, adjacency and effect instances.
//
// Choices where the platform's behaviour is not pinned down:
// - A name that cannot be resolved or read, and an empty file, give D3DXERR_INVALIDDATA, the
//   answer for a file that cannot be opened.
// - A file whose meshes have no faces gives D3DXERR_LOADEDMESHASNODATA.
// - More than 65535 vertices without D3DXMESH_32BIT: the mesh gets 32-bit indices (and the flag
//   in its options) rather than failing.
// - Adjacency is real: faces that share an edge between equal positions are neighbours.
// - Effect instances: one empty record per material (no effect file, no defaults).
// - Every loaded mesh is attribute-sorted (ATTRSORT | IGNOREVERTS | DONOTSPLIT), so it always
//   has an attribute table; for a mesh without a material list the sort changes nothing.
#include "common/Trace.h"
#include <new>
#include <string.h>
#include <string>
#include <vector>

#include <d3dx9.h>

#include "D3DXInternal.h"
#include "common/winpath.h"
#include "d3dx9/xfile/XFile.h"

namespace {

// Material records come out as the loader fills them: Ambient (0,0,0,1), specular and emissive
// alpha 1. The stand-in for a mesh without a material list has all its alphas 0.
D3DMATERIAL9 ToD3DMaterial(const xfile::Material& m) {
  const float alpha = m.isDefault ? 0.0f : 1.0f;
  D3DMATERIAL9 r;
  r.Diffuse = {m.diffuse[0], m.diffuse[1], m.diffuse[2], m.diffuse[3]};
  r.Ambient = {0.0f, 0.0f, 0.0f, alpha};
  r.Specular = {m.specular[0], m.specular[1], m.specular[2], alpha};
  r.Emissive = {m.emissive[0], m.emissive[1], m.emissive[2], alpha};
  r.Power = m.power;
  return r;
}

// The D3DXMATERIAL array, then each texture name (with its terminator) in material order, all
// in one buffer so that the names live exactly as long as the records pointing at them.
HRESULT MakeMaterialBuffer(const std::vector<xfile::Material>& materials, ID3DXBuffer** out) {
  size_t bytes = materials.size() * sizeof(D3DXMATERIAL);
  for (const xfile::Material& m : materials) {
    if (m.hasTexture) bytes += m.textureName.size() + 1;
  }
  if (bytes > 0xFFFFFFFFu) return E_OUTOFMEMORY;
  HRESULT hr = d3dx::CreateFileNamesBuffer(DWORD(bytes), out);
  if (FAILED(hr)) return hr;
  uint8_t* base = static_cast<uint8_t*>((*out)->GetBufferPointer());
  D3DXMATERIAL* records = reinterpret_cast<D3DXMATERIAL*>(base);
  char* names = reinterpret_cast<char*>(base + materials.size() * sizeof(D3DXMATERIAL));
  for (size_t i = 0; i < materials.size(); ++i) {
    records[i].MatD3D = ToD3DMaterial(materials[i]);
    records[i].pTextureFilename = nullptr;
    if (materials[i].hasTexture) {
      const std::string& name = materials[i].textureName;
      memcpy(names, name.c_str(), name.size() + 1);
      records[i].pTextureFilename = names;
      names += name.size() + 1;
    }
  }
  return D3D_OK;
}

HRESULT MakeEffectInstances(size_t count, ID3DXBuffer** out) {
  const size_t bytes = count * sizeof(D3DXEFFECTINSTANCE);
  if (bytes > 0xFFFFFFFFu) return E_OUTOFMEMORY;
  // D3DXCreateBuffer zeroes: null file name, no defaults.
  return D3DXCreateBuffer(DWORD(bytes), out);
}

// Position, then normal, diffuse and one 2D texture set as the file has them. One loop per
// layout, so the copies are fixed-size moves rather than calls.
template <bool kNormal, bool kColor, bool kTexture>
void Interleave(const xfile::Mesh& src, uint8_t* p) {
  const size_t n = src.VertexCount();
  const float* position = src.positions.data();
  const float* normal = src.normals.data();
  const uint32_t* color = src.colors.data();
  const float* texture = src.texCoords.data();
  for (size_t v = 0; v < n; ++v) {
    memcpy(p, position + v * 3, 12);
    p += 12;
    if (kNormal) {
      memcpy(p, normal + v * 3, 12);
      p += 12;
    }
    if (kColor) {
      memcpy(p, color + v, 4);
      p += 4;
    }
    if (kTexture) {
      memcpy(p, texture + v * 2, 8);
      p += 8;
    }
  }
}

HRESULT FillVertices(ID3DXMesh* mesh, const xfile::Mesh& src) {
  void* data = nullptr;
  HRESULT hr = mesh->LockVertexBuffer(0, &data);
  if (FAILED(hr)) return hr;
  uint8_t* p = static_cast<uint8_t*>(data);
  using Fill = void (*)(const xfile::Mesh&, uint8_t*);
  static const Fill kFills[8] = {
      Interleave<false, false, false>, Interleave<false, false, true>, Interleave<false, true, false>,
      Interleave<false, true, true>,   Interleave<true, false, false>, Interleave<true, false, true>,
      Interleave<true, true, false>,   Interleave<true, true, true>,
  };
  kFills[(src.hasNormals ? 4 : 0) | (src.hasColors ? 2 : 0) | (src.hasTexCoords ? 1 : 0)](src, p);
  return mesh->UnlockVertexBuffer();
}

HRESULT FillIndicesAndAttributes(ID3DXMesh* mesh, const xfile::Mesh& src, bool is32) {
  void* data = nullptr;
  HRESULT hr = mesh->LockIndexBuffer(0, &data);
  if (FAILED(hr)) return hr;
  const size_t count = src.indices.size();
  if (is32) {
    memcpy(data, src.indices.data(), count * 4);
  } else {
    uint16_t* out = static_cast<uint16_t*>(data);
    for (size_t i = 0; i < count; ++i) out[i] = uint16_t(src.indices[i]);
  }
  hr = mesh->UnlockIndexBuffer();
  if (FAILED(hr)) return hr;

  DWORD* attributes = nullptr;
  hr = mesh->LockAttributeBuffer(0, &attributes);
  if (FAILED(hr)) return hr;
  memcpy(attributes, src.attributes.data(), src.attributes.size() * sizeof(DWORD));
  return mesh->UnlockAttributeBuffer();
}

// The reader promises consistent arrays; a mesh that breaks the promise is refused here rather
// than read out of bounds.
bool Consistent(const xfile::Mesh& m) {
  const size_t nv = m.VertexCount(), nt = m.TriangleCount();
  if (m.positions.size() != nv * 3 || m.indices.size() != nt * 3 || m.attributes.size() != nt) return false;
  if (m.hasNormals ? m.normals.size() != nv * 3 : false) return false;
  if (m.hasTexCoords ? m.texCoords.size() != nv * 2 : false) return false;
  if (m.hasColors ? m.colors.size() != nv : false) return false;
  if (m.materials.empty()) return false;
  for (uint32_t i : m.indices)
    if (i >= nv) return false;
  for (uint32_t a : m.attributes)
    if (a >= m.materials.size()) return false;
  return true;
}

struct Outputs {
  ID3DXMesh* mesh = nullptr;
  ID3DXBuffer* adjacency = nullptr;
  ID3DXBuffer* materials = nullptr;
  ID3DXBuffer* effects = nullptr;
  void ReleaseAll() {
    if (mesh) mesh->Release();
    if (adjacency) adjacency->Release();
    if (materials) materials->Release();
    if (effects) effects->Release();
    *this = Outputs();
  }
};

HRESULT Build(const xfile::Mesh& src, DWORD options, IDirect3DDevice9* device, bool wantAdjacency,
              bool wantMaterials, bool wantEffects, Outputs* out) {
  if (!Consistent(src)) return D3DXERR_INVALIDDATA;
  const size_t nv = src.VertexCount(), nt = src.TriangleCount();
  if (nv == 0 || nt == 0) return D3DXERR_LOADEDMESHASNODATA;
  if (nv > 0xFFFFFFFFu || nt > 0xFFFFFFFFu / 3) return E_OUTOFMEMORY;
  if (nv > 0xFFFF) options |= D3DXMESH_32BIT;
  DWORD fvf = D3DFVF_XYZ;
  if (src.hasNormals) fvf |= D3DFVF_NORMAL;
  if (src.hasColors) fvf |= D3DFVF_DIFFUSE;
  if (src.hasTexCoords) fvf |= D3DFVF_TEX1;

  HRESULT hr = D3DXCreateMeshFVF(DWORD(nt), DWORD(nv), options, fvf, device, &out->mesh);
  if (SUCCEEDED(hr)) hr = FillVertices(out->mesh, src);
  if (SUCCEEDED(hr)) hr = FillIndicesAndAttributes(out->mesh, src, (options & D3DXMESH_32BIT) != 0);
  if (SUCCEEDED(hr) && wantMaterials) hr = MakeMaterialBuffer(src.materials, &out->materials);
  if (SUCCEEDED(hr) && wantAdjacency) hr = D3DXCreateBuffer(DWORD(nt * 3 * sizeof(DWORD)), &out->adjacency);
  if (SUCCEEDED(hr) && wantEffects) hr = MakeEffectInstances(src.materials.size(), &out->effects);
  if (SUCCEEDED(hr)) {
    DWORD* adjacency = out->adjacency ? static_cast<DWORD*>(out->adjacency->GetBufferPointer()) : nullptr;
    hr = out->mesh->OptimizeInplace(D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_IGNOREVERTS | D3DXMESHOPT_DONOTSPLIT,
                                    nullptr, adjacency, nullptr, nullptr);
  }
  return hr;
}

}  // namespace

HRESULT WINAPI D3DXLoadMeshFromXInMemory(LPCVOID Memory, DWORD SizeOfMemory, DWORD Options,
                                         LPDIRECT3DDEVICE9 pD3DDevice, LPD3DXBUFFER* ppAdjacency,
                                         LPD3DXBUFFER* ppMaterials, LPD3DXBUFFER* ppEffectInstances,
                                         DWORD* pNumMaterials, LPD3DXMESH* ppMesh) {
  if (Memory == nullptr || SizeOfMemory == 0 || pD3DDevice == nullptr || ppMesh == nullptr)
    return D3DERR_INVALIDCALL;
  *ppMesh = nullptr;
  if (ppAdjacency) *ppAdjacency = nullptr;
  if (ppMaterials) *ppMaterials = nullptr;
  if (ppEffectInstances) *ppEffectInstances = nullptr;

  Outputs out;
  HRESULT hr;
  // The merged arrays only live until they are copied into the mesh's buffers; kept per thread,
  // a run of loads reuses their memory instead of faulting in fresh pages every time.
  thread_local xfile::Mesh src;
  struct Lease {
    ~Lease() { src.ClearKeepingModest(); }
  } lease;
  try {
    switch (xfile::Load(Memory, SizeOfMemory, &src)) {
      case xfile::Status::Ok: break;
      case xfile::Status::NoMesh: return E_FAIL;
      case xfile::Status::InvalidData: return D3DXERR_INVALIDDATA;
      case xfile::Status::OutOfMemory: return E_OUTOFMEMORY;
    }
    hr = Build(src, Options, pD3DDevice, ppAdjacency != nullptr, ppMaterials != nullptr,
               ppEffectInstances != nullptr, &out);
    if (SUCCEEDED(hr) && pNumMaterials != nullptr) *pNumMaterials = DWORD(src.materials.size());
  } catch (const std::bad_alloc&) {
    hr = E_OUTOFMEMORY;
  }
  if (FAILED(hr)) {
    out.ReleaseAll();
    return hr;
  }
  *ppMesh = out.mesh;
  if (ppAdjacency) *ppAdjacency = out.adjacency;
  if (ppMaterials) *ppMaterials = out.materials;
  if (ppEffectInstances) *ppEffectInstances = out.effects;
  return D3D_OK;
}

// The name is resolved as Windows would (either separator, any case) against the working
// directory; names reaching outside it are refused like missing files.
static HRESULT LoadMeshFromFile(LPCSTR pFilename, DWORD Options, LPDIRECT3DDEVICE9 pD3DDevice,
                                LPD3DXBUFFER* ppAdjacency, LPD3DXBUFFER* ppMaterials,
                                LPD3DXBUFFER* ppEffectInstances, DWORD* pNumMaterials, LPD3DXMESH* ppMesh) {
  if (pFilename == nullptr || pD3DDevice == nullptr || ppMesh == nullptr) return D3DERR_INVALIDCALL;
  std::vector<uint8_t> bytes;
  try {
    std::string path;
    // The caller chose the name: it may be absolute or climb out with "..".
    if (!ResolveWindowsPath(pFilename, PathOrigin::Caller, &path)) return D3DXERR_INVALIDDATA;
    if (!ReadWholeFile(path, d3dx::kMaxFileBytes, &bytes) || bytes.empty()) return D3DXERR_INVALIDDATA;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return D3DXLoadMeshFromXInMemory(bytes.data(), DWORD(bytes.size()), Options, pD3DDevice, ppAdjacency,
                                   ppMaterials, ppEffectInstances, pNumMaterials, ppMesh);
}

HRESULT WINAPI D3DXLoadMeshFromXA(LPCSTR pFilename, DWORD Options, LPDIRECT3DDEVICE9 pD3DDevice,
                                  LPD3DXBUFFER* ppAdjacency, LPD3DXBUFFER* ppMaterials,
                                  LPD3DXBUFFER* ppEffectInstances, DWORD* pNumMaterials, LPD3DXMESH* ppMesh) {
  HRESULT hr = LoadMeshFromFile(pFilename, Options, pD3DDevice, ppAdjacency, ppMaterials, ppEffectInstances,
                                pNumMaterials, ppMesh);
  TRACE_CALL("D3DXLoadMeshFromXA(\"%s\", 0x%x) -> 0x%08x", pFilename ? pFilename : "(null)", (unsigned)Options,
             (unsigned)hr);
  return hr;
}
