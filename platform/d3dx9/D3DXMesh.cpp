// ID3DXMesh: a vertex buffer and an index buffer created on the device (system memory for
// D3DXMESH_SYSTEMMEM, managed for D3DXMESH_MANAGED, the default pool otherwise), plus the
// attribute buffer (one id per face) and the attribute table, which live here.
//
// Faces are triangles, three indices each, 16-bit unless the options ask for 32.
#include "common/Fvf.h"
#include "common/Trace.h"
#include <algorithm>
#include <new>
#include <string.h>
#include <vector>

#include <d3dx9mesh.h>

#include "D3DXInternal.h"
#include "MeshOps.h"

namespace {

constexpr DWORD kKnownOptimizeFlags = D3DXMESHOPT_DEVICEINDEPENDENT | D3DXMESHOPT_COMPACT |
                                      D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE |
                                      D3DXMESHOPT_STRIPREORDER | D3DXMESHOPT_IGNOREVERTS |
                                      D3DXMESHOPT_DONOTSPLIT;

// The buffer usage a mesh's options ask for; vertexBuffer picks the VB_* or the IB_* bits.
DWORD UsageFor(DWORD options, bool vertexBuffer) {
  DWORD usage = 0;
  if (options & (vertexBuffer ? D3DXMESH_VB_WRITEONLY : D3DXMESH_IB_WRITEONLY)) usage |= D3DUSAGE_WRITEONLY;
  if (options & (vertexBuffer ? D3DXMESH_VB_DYNAMIC : D3DXMESH_IB_DYNAMIC)) usage |= D3DUSAGE_DYNAMIC;
  if (options & (vertexBuffer ? D3DXMESH_VB_SOFTWAREPROCESSING : D3DXMESH_IB_SOFTWAREPROCESSING))
    usage |= D3DUSAGE_SOFTWAREPROCESSING;
  if (options & D3DXMESH_DONOTCLIP) usage |= D3DUSAGE_DONOTCLIP;
  if (options & D3DXMESH_POINTS) usage |= D3DUSAGE_POINTS;
  return usage;
}

D3DPOOL PoolFor(DWORD options, bool vertexBuffer) {
  if (options & (vertexBuffer ? D3DXMESH_VB_SYSTEMMEM : D3DXMESH_IB_SYSTEMMEM)) return D3DPOOL_SYSTEMMEM;
  if (options & (vertexBuffer ? D3DXMESH_VB_MANAGED : D3DXMESH_IB_MANAGED)) return D3DPOOL_MANAGED;
  return D3DPOOL_DEFAULT;
}

// The plain state behind the COM object.
struct MeshState {
  IDirect3DDevice9* device = nullptr;
  IDirect3DVertexBuffer9* vb = nullptr;
  IDirect3DIndexBuffer9* ib = nullptr;
  DWORD numFaces = 0;
  DWORD numVertices = 0;
  DWORD options = 0;
  DWORD fvf = 0;
  DWORD stride = 0;
  std::vector<DWORD> attributes;                // one per face
  std::vector<D3DXATTRIBUTERANGE> table;        // empty until an attribute sort builds it
};

class D3DXMesh final : public ID3DXMesh {
 public:
  explicit D3DXMesh(MeshState&& s) : s_(std::move(s)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override {
    if (ppvObject == nullptr) return E_POINTER;
    if (d3dx::IsIUnknown(riid) || IsEqualGUID(riid, IID_ID3DXBaseMesh) || IsEqualGUID(riid, IID_ID3DXMesh)) {
      AddRef();
      *ppvObject = static_cast<ID3DXMesh*>(this);
      return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --refs_;
    if (left == 0) {
      s_.ib->Release();
      s_.vb->Release();
      s_.device->Release();
      delete this;
    }
    return left;
  }

  HRESULT STDMETHODCALLTYPE DrawSubset(DWORD AttribId) override;
  DWORD STDMETHODCALLTYPE GetNumFaces() override { return s_.numFaces; }
  DWORD STDMETHODCALLTYPE GetNumVertices() override { return s_.numVertices; }
  DWORD STDMETHODCALLTYPE GetFVF() override { return s_.fvf; }
  DWORD STDMETHODCALLTYPE GetNumBytesPerVertex() override { return s_.stride; }
  DWORD STDMETHODCALLTYPE GetOptions() override { return s_.options; }
  HRESULT STDMETHODCALLTYPE GetDevice(LPDIRECT3DDEVICE9* ppDevice) override {
    if (ppDevice == nullptr) return D3DERR_INVALIDCALL;
    s_.device->AddRef();
    *ppDevice = s_.device;
    return D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE GetVertexBuffer(LPDIRECT3DVERTEXBUFFER9* ppVB) override {
    if (ppVB == nullptr) return D3DERR_INVALIDCALL;
    s_.vb->AddRef();
    *ppVB = s_.vb;
    return D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE GetIndexBuffer(LPDIRECT3DINDEXBUFFER9* ppIB) override {
    if (ppIB == nullptr) return D3DERR_INVALIDCALL;
    s_.ib->AddRef();
    *ppIB = s_.ib;
    return D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE LockVertexBuffer(DWORD Flags, LPVOID* ppData) override {
    if (ppData == nullptr) return D3DERR_INVALIDCALL;
    return s_.vb->Lock(0, 0, ppData, Flags);
  }
  HRESULT STDMETHODCALLTYPE UnlockVertexBuffer() override { return s_.vb->Unlock(); }
  HRESULT STDMETHODCALLTYPE LockIndexBuffer(DWORD Flags, LPVOID* ppData) override {
    if (ppData == nullptr) return D3DERR_INVALIDCALL;
    return s_.ib->Lock(0, 0, ppData, Flags);
  }
  HRESULT STDMETHODCALLTYPE UnlockIndexBuffer() override { return s_.ib->Unlock(); }
  HRESULT STDMETHODCALLTYPE GetAttributeTable(D3DXATTRIBUTERANGE* pAttribTable, DWORD* pAttribTableSize) override {
    if (pAttribTableSize != nullptr) *pAttribTableSize = DWORD(s_.table.size());
    if (pAttribTable != nullptr) std::copy(s_.table.begin(), s_.table.end(), pAttribTable);
    return D3D_OK;
  }

  // A writable lock drops the attribute table: the ids may change under it, and DrawSubset
  // then finds the faces by scanning, which is right for any order.
  HRESULT STDMETHODCALLTYPE LockAttributeBuffer(DWORD Flags, DWORD** ppData) override {
    if (ppData == nullptr) return D3DERR_INVALIDCALL;
    if (!(Flags & D3DLOCK_READONLY)) s_.table.clear();
    *ppData = s_.attributes.data();
    return D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE UnlockAttributeBuffer() override { return D3D_OK; }
  HRESULT STDMETHODCALLTYPE OptimizeInplace(DWORD Flags, const DWORD* pAdjacencyIn, DWORD* pAdjacencyOut,
                                            DWORD* pFaceRemap, LPD3DXBUFFER* ppVertexRemap) override;

 private:
  ~D3DXMesh() = default;
  bool Is32() const { return (s_.options & D3DXMESH_32BIT) != 0; }
  HRESULT DrawRange(DWORD faceStart, DWORD faceCount, DWORD vertexStart, DWORD vertexCount, bool* bound);
  HRESULT OptimizeLocked(DWORD Flags, const DWORD* pAdjacencyIn, DWORD* pAdjacencyOut, DWORD* pFaceRemap,
                         LPD3DXBUFFER* ppVertexRemap, uint8_t* indexData);

  MeshState s_;
  ULONG refs_ = 1;
};

// The mesh binds its own vertex format, stream 0 and indices before the first draw: the draw
// changes those device states, as the platform's does.
HRESULT D3DXMesh::DrawRange(DWORD faceStart, DWORD faceCount, DWORD vertexStart, DWORD vertexCount,
                            bool* bound) {
  if (!*bound) {
    HRESULT hr = s_.device->SetFVF(s_.fvf);
    if (SUCCEEDED(hr)) hr = s_.device->SetStreamSource(0, s_.vb, 0, s_.stride);
    if (SUCCEEDED(hr)) hr = s_.device->SetIndices(s_.ib);
    if (FAILED(hr)) return hr;
    *bound = true;
  }
  return s_.device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, vertexStart, vertexCount, faceStart * 3,
                                         faceCount);
}

// With an attribute table the ranges come from it; without one the attribute buffer is scanned
// for runs of the id, and each run's vertex span is read from the index buffer. An id no face
// carries draws nothing, touches no device state, and succeeds.
HRESULT D3DXMesh::DrawSubset(DWORD AttribId) {
  TRACE_CALL("ID3DXMesh.DrawSubset(%u)", (unsigned)AttribId);
  bool bound = false;
  if (!s_.table.empty()) {
    for (const D3DXATTRIBUTERANGE& r : s_.table) {
      if (r.AttribId != AttribId || r.FaceCount == 0) continue;
      const HRESULT hr = DrawRange(r.FaceStart, r.FaceCount, r.VertexStart, r.VertexCount, &bound);
      if (FAILED(hr)) return hr;
    }
    return D3D_OK;
  }

  const DWORD* attr = s_.attributes.data();
  DWORD f = 0;
  while (f < s_.numFaces && attr[f] != AttribId) ++f;
  if (f == s_.numFaces) return D3D_OK;

  void* data = nullptr;
  HRESULT hr = s_.ib->Lock(0, 0, &data, D3DLOCK_READONLY);
  if (FAILED(hr)) return hr;
  const d3dx::IndexView indices{data, Is32()};
  std::vector<D3DXATTRIBUTERANGE> runs;
  try {
    while (f < s_.numFaces) {
      const DWORD start = f;
      DWORD lo = 0xFFFFFFFFu, hi = 0;
      for (; f < s_.numFaces && attr[f] == AttribId; ++f) {
        for (int k = 0; k < 3; ++k) {
          const DWORD v = indices[size_t(f) * 3 + k];
          lo = std::min(lo, v);
          hi = std::max(hi, v);
        }
      }
      runs.push_back({AttribId, start, f - start, lo, hi - lo + 1});
      while (f < s_.numFaces && attr[f] != AttribId) ++f;
    }
  } catch (const std::bad_alloc&) {
    s_.ib->Unlock();
    return E_OUTOFMEMORY;
  }
  s_.ib->Unlock();
  for (const D3DXATTRIBUTERANGE& r : runs) {
    hr = DrawRange(r.FaceStart, r.FaceCount, r.VertexStart, r.VertexCount, &bound);
    if (FAILED(hr)) return hr;
  }
  return D3D_OK;
}

// The attribute sort reorders faces only: vertices stay where they are (the vertex remap is the
// identity, as with IGNOREVERTS), so COMPACT, IGNOREVERTS and DONOTSPLIT change nothing here.
// VERTEXCACHE and STRIPREORDER imply the attribute sort and otherwise keep the face order.
HRESULT D3DXMesh::OptimizeInplace(DWORD Flags, const DWORD* pAdjacencyIn, DWORD* pAdjacencyOut,
                                  DWORD* pFaceRemap, LPD3DXBUFFER* ppVertexRemap) {
  TRACE_CALL("ID3DXMesh.OptimizeInplace(0x%x)", (unsigned)Flags);
  if (Flags == 0 || (Flags & ~kKnownOptimizeFlags) != 0) return D3DERR_INVALIDCALL;
  if ((Flags & D3DXMESHOPT_VERTEXCACHE) && (Flags & D3DXMESHOPT_STRIPREORDER)) return D3DERR_INVALIDCALL;
  if (ppVertexRemap != nullptr) *ppVertexRemap = nullptr;

  void* data = nullptr;
  HRESULT hr = s_.ib->Lock(0, 0, &data, 0);
  if (FAILED(hr)) return hr;
  try {
    hr = OptimizeLocked(Flags, pAdjacencyIn, pAdjacencyOut, pFaceRemap, ppVertexRemap,
                        static_cast<uint8_t*>(data));
  } catch (const std::bad_alloc&) {
    hr = E_OUTOFMEMORY;
  }
  s_.ib->Unlock();
  return hr;
}

// Everything that can fail (allocations, the remap buffer, the vertex lock for adjacency) comes
// before the first write, so a failure leaves the mesh as it was.
HRESULT D3DXMesh::OptimizeLocked(DWORD Flags, const DWORD* pAdjacencyIn, DWORD* pAdjacencyOut,
                                 DWORD* pFaceRemap, LPD3DXBUFFER* ppVertexRemap, uint8_t* indexData) {
  const DWORD n = s_.numFaces;
  const bool sort = (Flags & (D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE | D3DXMESHOPT_STRIPREORDER)) != 0;
  const size_t indexSize = Is32() ? 4 : 2;

  std::vector<DWORD> order;
  if (sort) {
    d3dx::SortFacesByAttribute(s_.attributes.data(), n, &order);
  } else {
    order.resize(n);
    for (DWORD f = 0; f < n; ++f) order[f] = f;
  }

  // Adjacency in the old face numbering: the caller's, or worked out here when only an output
  // was asked for. Copied first, as the caller may pass one array for both.
  std::vector<DWORD> adjacency;
  if (pAdjacencyOut != nullptr) {
    adjacency.resize(size_t(n) * 3);
    if (pAdjacencyIn != nullptr) {
      std::copy(pAdjacencyIn, pAdjacencyIn + size_t(n) * 3, adjacency.begin());
    } else {
      void* vertices = nullptr;
      const HRESULT hr = s_.vb->Lock(0, 0, &vertices, D3DLOCK_READONLY);
      if (FAILED(hr)) return hr;
      d3dx::ComputeAdjacency(static_cast<const uint8_t*>(vertices), s_.stride, s_.numVertices,
                             d3dx::IndexView{indexData, Is32()}, n, adjacency.data());
      s_.vb->Unlock();
    }
  }

  ID3DXBuffer* vertexRemap = nullptr;
  if (ppVertexRemap != nullptr) {
    const HRESULT hr = D3DXCreateBuffer(s_.numVertices * sizeof(DWORD), &vertexRemap);
    if (FAILED(hr)) return hr;
    DWORD* remap = static_cast<DWORD*>(vertexRemap->GetBufferPointer());
    for (DWORD v = 0; v < s_.numVertices; ++v) remap[v] = v;
  }

  bool identity = true;
  for (DWORD f = 0; f < n && identity; ++f) identity = order[f] == f;
  if (identity) {
    // Already in order, as a mesh with one material per part comes from the loader: the
    // faces stay, only the outputs are written.
    if (pFaceRemap != nullptr)
      for (DWORD f = 0; f < n; ++f) pFaceRemap[f] = f;
    if (pAdjacencyOut != nullptr)
      for (size_t i = 0; i < size_t(n) * 3; ++i)
        pAdjacencyOut[i] = adjacency[i] < n ? adjacency[i] : 0xFFFFFFFFu;
  } else {
    std::vector<uint8_t> oldIndices(indexData, indexData + size_t(n) * 3 * indexSize);
    std::vector<DWORD> oldAttributes = s_.attributes;
    std::vector<DWORD> newOf(n);
    for (DWORD f = 0; f < n; ++f) newOf[order[f]] = f;
    const size_t faceBytes = 3 * indexSize;
    for (DWORD f = 0; f < n; ++f) {
      const DWORD old = order[f];
      uint8_t* to = indexData + size_t(f) * faceBytes;
      const uint8_t* from = oldIndices.data() + size_t(old) * faceBytes;
      if (faceBytes == 6) memcpy(to, from, 6);
      else memcpy(to, from, 12);
      s_.attributes[f] = oldAttributes[old];
      if (pFaceRemap != nullptr) pFaceRemap[f] = old;
      if (pAdjacencyOut != nullptr) {
        for (int k = 0; k < 3; ++k) {
          const DWORD a = adjacency[size_t(old) * 3 + k];
          pAdjacencyOut[size_t(f) * 3 + k] = a < n ? newOf[a] : 0xFFFFFFFFu;
        }
      }
    }
  }
  if (sort) {
    d3dx::BuildAttributeTable(s_.attributes.data(), d3dx::IndexView{indexData, Is32()}, n, &s_.table);
  }
  if (ppVertexRemap != nullptr) *ppVertexRemap = vertexRemap;
  return D3D_OK;
}

}  // namespace

// The index format follows D3DXMESH_32BIT; a 16-bit mesh cannot address more than 65535
// vertices. Sizes that do not fit the device's 32-bit buffer lengths are refused as
// out-of-memory before anything is created.
HRESULT WINAPI D3DXCreateMeshFVF(DWORD NumFaces, DWORD NumVertices, DWORD Options, DWORD FVF,
                                 LPDIRECT3DDEVICE9 pD3DDevice, LPD3DXMESH* ppMesh) {
  if (ppMesh == nullptr || pD3DDevice == nullptr) return D3DERR_INVALIDCALL;
  *ppMesh = nullptr;
  if (NumFaces == 0 || NumVertices == 0) return D3DERR_INVALIDCALL;
  const DWORD stride = FvfVertexSize(FVF);
  if (stride == 0) return D3DERR_INVALIDCALL;
  const bool is32 = (Options & D3DXMESH_32BIT) != 0;
  if (!is32 && NumVertices > 0xFFFF) return D3DERR_INVALIDCALL;
  const uint64_t vbBytes = uint64_t(NumVertices) * stride;
  const uint64_t ibBytes = uint64_t(NumFaces) * 3 * (is32 ? 4 : 2);
  if (vbBytes > 0x7FFFFFFFu || ibBytes > 0x7FFFFFFFu) return E_OUTOFMEMORY;

  MeshState s;
  try {
    s.attributes.assign(NumFaces, 0);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  HRESULT hr = pD3DDevice->CreateVertexBuffer(UINT(vbBytes), UsageFor(Options, true), FVF,
                                              PoolFor(Options, true), &s.vb, nullptr);
  if (FAILED(hr)) return hr;
  hr = pD3DDevice->CreateIndexBuffer(UINT(ibBytes), UsageFor(Options, false),
                                     is32 ? D3DFMT_INDEX32 : D3DFMT_INDEX16, PoolFor(Options, false),
                                     &s.ib, nullptr);
  if (FAILED(hr)) {
    s.vb->Release();
    return hr;
  }
  s.device = pD3DDevice;
  s.numFaces = NumFaces;
  s.numVertices = NumVertices;
  s.options = Options;
  s.fvf = FVF;
  s.stride = stride;
  D3DXMesh* mesh = new (std::nothrow) D3DXMesh(std::move(s));
  if (mesh == nullptr) {
    s.ib->Release();
    s.vb->Release();
    return E_OUTOFMEMORY;
  }
  pD3DDevice->AddRef();
  *ppMesh = mesh;
  return D3D_OK;
}
