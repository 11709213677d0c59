// A small stand-in IDirect3DDevice9 for the D3DX tests: vertex and index buffers and textures in
// plain memory, and a record of the state and draw calls a mesh makes. It checks what a real
// device would refuse where our code could get it wrong (buffer sizes, lock ranges, levels).
#pragma once

#include <d3d9.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace d3dxtest {

// Keeps resources in ordinary memory and logs indexed draws, so that tests can look at what mesh
// and texture code did to a device. FakeDevice creates the buffers and textures, each with one
// reference and a pointer back to the device's count of live resources; the final Release lowers
// that count and deletes the object. The state setters that matter to a mesh store their values,
// and DrawIndexedPrimitive copies those values into a DrawCall next to its own arguments. The
// device must therefore outlive its resources, and state has to be set before the draw that should
// show it.
struct DrawCall {
  D3DPRIMITIVETYPE type;
  INT baseVertex;
  UINT minVertex, numVertices, startIndex, primCount;
  DWORD fvf;          // state at the time of the draw
  UINT stride;
  // Stored as flags and not as pointers, so a record stays meaningful after the buffers have been
  // released.
  bool streamIsSet;
  bool indicesAreSet;
};

// Reference counting for any resource interface. Base is the Direct3D interface to implement, so
// buffers and textures share one AddRef and Release.
template <class Base>
class FakeResource : public Base {
 public:
  // Offers no other interface, but still clears the out pointer, so a caller does not go on with
  // an old value.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppv) override {
    if (ppv) *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is copied to a local because refs no longer exists once the object has deleted
    // itself.
    ULONG left = --refs;
    if (left == 0) {
      if (liveCounter) --*liveCounter;
      delete this;
    }
    return left;
  }
  HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9**) override { return E_NOTIMPL; }
  // Virtual because Release deletes through this class; the derived destructors must run to free
  // the vectors that hold the contents.
  virtual ~FakeResource() = default;
  // Starts at 1, the reference that belongs to whoever called the create method.
  ULONG refs = 1;
  // Points into the device that made the resource. When it is null, Release skips the counting.
  int* liveCounter = nullptr;
};

// Storage and locking shared by vertex and index buffers; kType is only what GetType reports.
template <class Base, D3DRESOURCETYPE kType>
class FakeBuffer : public FakeResource<Base> {
 public:
  D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return kType; }
  HRESULT STDMETHODCALLTYPE Lock(UINT offset, UINT size, void** pp, DWORD flags) override {
    // An offset equal to the size passes this check, and a size of 0 skips the next one, meaning
    // the rest of the buffer. The flags are ignored.
    if (pp == nullptr || offset > bytes.size()) return D3DERR_INVALIDCALL;
    if (size != 0 && offset + size > bytes.size()) return D3DERR_INVALIDCALL;
    *pp = bytes.data() + offset;
    // Locks are counted, so they may nest, and Unlock refuses only when none is open.
    ++locks;
    return D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE Unlock() override {
    if (locks == 0) return D3DERR_INVALIDCALL;
    --locks;
    return D3D_OK;
  }
  // Lock hands out pointers into this vector, so it must not be resized while a lock is open.
  std::vector<unsigned char> bytes;
  DWORD usage = 0, fvf = 0;
  D3DFORMAT format = D3DFMT_UNKNOWN;
  D3DPOOL pool = D3DPOOL_DEFAULT;
  // Public like the other fields, so a test can find a lock that was never closed: the value is
  // then above 0.
  int locks = 0;
};

class FakeVB final : public FakeBuffer<IDirect3DVertexBuffer9, D3DRTYPE_VERTEXBUFFER> {
 public:
  // Reports the size from the actual storage, so it cannot drift from the range that Lock allows.
  HRESULT STDMETHODCALLTYPE GetDesc(D3DVERTEXBUFFER_DESC* d) override {
    if (d == nullptr) return D3DERR_INVALIDCALL;
    *d = {D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, usage, pool, UINT(bytes.size()), fvf};
    return D3D_OK;
  }
};
class FakeIB final : public FakeBuffer<IDirect3DIndexBuffer9, D3DRTYPE_INDEXBUFFER> {
 public:
  HRESULT STDMETHODCALLTYPE GetDesc(D3DINDEXBUFFER_DESC* d) override {
    if (d == nullptr) return D3DERR_INVALIDCALL;
    *d = {format, D3DRTYPE_INDEXBUFFER, usage, pool, UINT(bytes.size())};
    return D3D_OK;
  }
};

// Levels of 32-bit texels, or of any format sized by bytesPerTexel (DXT: per 4x4 block).
class FakeTexture final : public FakeResource<IDirect3DTexture9> {
 public:
  // One mip level with its own storage. pitch includes the device's padding, and bytes holds pitch
  // times the number of rows, which for DXT are rows of blocks.
  struct Level {
    UINT width, height;
    INT pitch;
    std::vector<unsigned char> bytes;
    // Kept per level, so different levels can be locked at the same time, but one level cannot be
    // locked twice.
    bool locked = false;
  };
  D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return D3DRTYPE_TEXTURE; }
  DWORD STDMETHODCALLTYPE GetLevelCount() override { return DWORD(levels.size()); }
  HRESULT STDMETHODCALLTYPE GetLevelDesc(UINT level, D3DSURFACE_DESC* d) override {
    if (level >= levels.size() || d == nullptr) return D3DERR_INVALIDCALL;
    // Fields not filled in below, such as the usage and the multisample type, read as zero.
    std::memset(d, 0, sizeof(*d));
    d->Format = format;
    d->Type = D3DRTYPE_SURFACE;
    d->Pool = pool;
    d->Width = levels[level].width;
    d->Height = levels[level].height;
    return D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE GetSurfaceLevel(UINT, IDirect3DSurface9**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE LockRect(UINT level, D3DLOCKED_RECT* r, const RECT* rect, DWORD) override {
    // Only whole-level locks are supported: any rectangle is refused, even one that covers the
    // full level.
    if (level >= levels.size() || r == nullptr || rect != nullptr || levels[level].locked)
      return D3DERR_INVALIDCALL;
    levels[level].locked = true;
    r->Pitch = levels[level].pitch;
    r->pBits = levels[level].bytes.data();
    return D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE UnlockRect(UINT level) override {
    if (level >= levels.size() || !levels[level].locked) return D3DERR_INVALIDCALL;
    levels[level].locked = false;
    return D3D_OK;
  }
  D3DFORMAT format = D3DFMT_UNKNOWN;
  D3DPOOL pool = D3DPOOL_DEFAULT;
  DWORD usage = 0;
  std::vector<Level> levels;
};

// The device itself. Its fields are public: tests set some of them to steer its behaviour and read
// the others to see what was called.
class FakeDevice final : public IDirect3DDevice9 {
 public:
  // Resources still alive that this device created.
  int liveResources = 0;
  ULONG refs = 1;
  // Pitch padding added to each texture row, so that code which ignores the pitch shows.
  INT texturePitchPadding = 12;
  // Set this to a failure code to make CreateIndexBuffer return it, for testing how a caller
  // cleans up halfway through. With D3D_OK it has no effect.
  HRESULT failCreateIndexBuffer = D3D_OK;

  DWORD fvf = 0;
  IDirect3DVertexBuffer9* stream0 = nullptr;
  UINT stream0Stride = 0;
  IDirect3DIndexBuffer9* indices = nullptr;
  // Counts calls to SetFVF, SetStreamSource and SetIndices; the other setters leave it alone.
  int stateCalls = 0;
  std::vector<DrawCall> draws;

  // The most recently created resource of each kind, held without a reference. The pointer is dead
  // once that resource has been released.
  FakeVB* lastVB = nullptr;
  FakeIB* lastIB = nullptr;
  FakeTexture* lastTexture = nullptr;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppv) override {
    if (ppv) *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }  // lives on the test's stack

  // From here on, calls with nothing to record simply succeed, while most getters return
  // E_NOTIMPL, so code that starts to depend on their output fails visibly.
  HRESULT STDMETHODCALLTYPE TestCooperativeLevel() override { return D3D_OK; }
  HRESULT STDMETHODCALLTYPE GetDirect3D(IDirect3D9**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDeviceCaps(D3DCAPS9*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDisplayMode(UINT, D3DDISPLAYMODE*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reset(D3DPRESENT_PARAMETERS*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Present(const RECT*, const RECT*, HWND, const RGNDATA*) override { return D3D_OK; }
  HRESULT STDMETHODCALLTYPE GetBackBuffer(UINT, UINT, D3DBACKBUFFER_TYPE, IDirect3DSurface9**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE CreateTexture(UINT w, UINT h, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                          IDirect3DTexture9** pp, HANDLE*) override {
    // Zero levels is refused here and not taken as a request for the full chain, so the caller has
    // to work out the number of levels.
    if (pp == nullptr || w == 0 || h == 0 || levels == 0) return D3DERR_INVALIDCALL;
    const bool dxt = format == D3DFMT_DXT1 || format == D3DFMT_DXT3 || format == D3DFMT_DXT5;
    UINT unit = 0;  // bytes per texel, or per block
    switch (format) {
      case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8: unit = 4; break;
      case D3DFMT_R5G6B5: case D3DFMT_X1R5G5B5: case D3DFMT_A1R5G5B5: case D3DFMT_A4R4G4B4: unit = 2; break;
      case D3DFMT_L8: case D3DFMT_A8: unit = 1; break;
      case D3DFMT_DXT1: unit = 8; break;
      case D3DFMT_DXT3: case D3DFMT_DXT5: unit = 16; break;
      // Unknown formats leave before anything is allocated or counted.
      default: return D3DERR_INVALIDCALL;
    }
    FakeTexture* t = new FakeTexture;
    t->liveCounter = &liveResources;
    t->format = format;
    t->pool = pool;
    t->usage = usage;
    for (UINT i = 0; i < levels; ++i) {
      FakeTexture::Level l;
      // Each level halves the size but never goes below 1: a 4x8 texture has 4x8, 2x4, 1x2 and
      // 1x1.
      l.width = (w >> i) ? (w >> i) : 1;
      l.height = (h >> i) ? (h >> i) : 1;
      // DXT sizes round up to whole blocks, so a 2x2 level still takes (2 + 3) / 4 = 1 block.
      const UINT cols = dxt ? (l.width + 3) / 4 : l.width;
      const UINT rows = dxt ? (l.height + 3) / 4 : l.height;
      // A 4-texel row of 32-bit texels takes 16 bytes and gets a pitch of 16 + 12 = 28. Writing
      // rows back to back would put the second one 12 bytes too early.
      l.pitch = INT(cols * unit) + texturePitchPadding;
      // A non-zero fill, so texels that were never written do not pass for black.
      l.bytes.assign(size_t(l.pitch) * rows, 0xCD);
      t->levels.push_back(std::move(l));
    }
    // Raised once here and lowered once by the final Release, so a test that ends with 0 has
    // leaked nothing.
    ++liveResources;
    lastTexture = t;
    *pp = t;
    return D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE CreateVertexBuffer(UINT length, DWORD usage, DWORD fvfIn, D3DPOOL pool,
                                               IDirect3DVertexBuffer9** pp, HANDLE*) override {
    if (pp == nullptr || length == 0) return D3DERR_INVALIDCALL;
    FakeVB* b = new FakeVB;
    b->liveCounter = &liveResources;
    // Buffers start zeroed, unlike the levels of a texture.
    b->bytes.assign(length, 0);
    b->usage = usage;
    b->fvf = fvfIn;
    b->pool = pool;
    ++liveResources;
    lastVB = b;
    *pp = b;
    return D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                              IDirect3DIndexBuffer9** pp, HANDLE*) override {
    // Comes before the argument checks, so a forced failure wins over any other error and leaves
    // *pp untouched.
    if (FAILED(failCreateIndexBuffer)) return failCreateIndexBuffer;
    if (pp == nullptr || length == 0) return D3DERR_INVALIDCALL;
    if (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32) return D3DERR_INVALIDCALL;
    FakeIB* b = new FakeIB;
    b->liveCounter = &liveResources;
    b->bytes.assign(length, 0);
    b->usage = usage;
    b->format = format;
    b->pool = pool;
    ++liveResources;
    lastIB = b;
    *pp = b;
    return D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDepthStencilSurface(IDirect3DSurface9**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE BeginScene() override { return D3D_OK; }
  HRESULT STDMETHODCALLTYPE EndScene() override { return D3D_OK; }
  HRESULT STDMETHODCALLTYPE Clear(DWORD, const D3DRECT*, DWORD, D3DCOLOR, float, DWORD) override { return D3D_OK; }
  HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE, const D3DMATRIX*) override { return D3D_OK; }
  HRESULT STDMETHODCALLTYPE GetTransform(D3DTRANSFORMSTATETYPE, D3DMATRIX*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetViewport(const D3DVIEWPORT9*) override { return D3D_OK; }
  HRESULT STDMETHODCALLTYPE GetViewport(D3DVIEWPORT9*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetMaterial(const D3DMATERIAL9*) override { return D3D_OK; }
  HRESULT STDMETHODCALLTYPE GetMaterial(D3DMATERIAL9*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetLight(DWORD, const D3DLIGHT9*) override { return D3D_OK; }
  HRESULT STDMETHODCALLTYPE GetLight(DWORD, D3DLIGHT9*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE LightEnable(DWORD, BOOL) override { return D3D_OK; }
  HRESULT STDMETHODCALLTYPE GetLightEnable(DWORD, BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE, DWORD) override { return D3D_OK; }
  HRESULT STDMETHODCALLTYPE GetRenderState(D3DRENDERSTATETYPE, DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTexture(DWORD, IDirect3DBaseTexture9**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetTexture(DWORD, IDirect3DBaseTexture9*) override { return D3D_OK; }
  HRESULT STDMETHODCALLTYPE GetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD) override { return D3D_OK; }
  HRESULT STDMETHODCALLTYPE GetSamplerState(DWORD, D3DSAMPLERSTATETYPE, DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetSamplerState(DWORD, D3DSAMPLERSTATETYPE, DWORD) override { return D3D_OK; }
  // Not recorded: only DrawIndexedPrimitive adds to draws.
  HRESULT STDMETHODCALLTYPE DrawPrimitive(D3DPRIMITIVETYPE, UINT, UINT) override { return D3D_OK; }
  HRESULT STDMETHODCALLTYPE DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT base, UINT minV, UINT numV,
                                                 UINT start, UINT count) override {
    // The values follow the field order of DrawCall. The last four are the device's state at this
    // moment, so later state changes do not alter the record.
    draws.push_back({type, base, minV, numV, start, count, fvf, stream0Stride, stream0 != nullptr,
                     indices != nullptr});
    return D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE DrawPrimitiveUP(D3DPRIMITIVETYPE, UINT, const void*, UINT) override { return D3D_OK; }
  HRESULT STDMETHODCALLTYPE DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE, UINT, UINT, UINT, const void*, D3DFORMAT,
                                                   const void*, UINT) override {
    return D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE SetFVF(DWORD f) override {
    ++stateCalls;
    fvf = f;
    return D3D_OK;
  }
  // The one state getter that answers, returning what SetFVF last stored, or 0 before that.
  HRESULT STDMETHODCALLTYPE GetFVF(DWORD* f) override {
    if (f == nullptr) return D3DERR_INVALIDCALL;
    *f = fvf;
    return D3D_OK;
  }
  // Borrowed pointers: the fake takes no references, the tests keep the mesh alive.
  HRESULT STDMETHODCALLTYPE SetStreamSource(UINT n, IDirect3DVertexBuffer9* vb, UINT, UINT stride) override {
    // Counted before the check, so a call for a refused stream counts too.
    ++stateCalls;
    // Only stream 0 is modelled. The byte offset is accepted but not stored.
    if (n != 0) return D3DERR_INVALIDCALL;
    stream0 = vb;
    stream0Stride = stride;
    return D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE GetStreamSource(UINT, IDirect3DVertexBuffer9**, UINT*, UINT*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetIndices(IDirect3DIndexBuffer9* ib) override {
    ++stateCalls;
    // Null unbinds, and later draws are then recorded with indicesAreSet false.
    indices = ib;
    return D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE GetIndices(IDirect3DIndexBuffer9**) override { return E_NOTIMPL; }
};

}  // namespace d3dxtest
