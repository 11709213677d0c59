/*
 * Keeps a texture as a chain of separately allocated level surfaces plus a 32-bit decoded copy of
 * the top level for drawing. Create builds the chain, sizes the copy and decodes into it once;
 * after that, OnLevelUnlocked decodes again and tells the backend. The backend knows the texture
 * by the address of raster_, which also carries the pointer into decoded_, so both must stay put
 * until the destructor has told the backend to let go.
 */
#include "Direct3DTexture9.h"

#include <new>

#include "Direct3DDevice9.h"
#include "Direct3DSurface9.h"
#include "TraceText.h"
#include "common/Trace.h"
#include "common/pixelformat.h"

namespace d3d9 {

Direct3DTexture9::Direct3DTexture9(Device* device, D3DPOOL pool, D3DFORMAT format)
    : DeviceChild(device, pool, pool == D3DPOOL_DEFAULT), format_(format) {}

Direct3DTexture9::~Direct3DTexture9() {
  Backend* backend = OwnerDevice()->DrawBackend();
  // Queued draws may still read decoded_, so they are finished before the backend drops its key
  // and the members are freed.
  backend->Finish();
  backend->ResourceReleased(&raster_);
}

UINT Direct3DTexture9::FullChain(UINT width, UINT height) {
  UINT size = width > height ? width : height;
  UINT levels = 1;
  // Each halving adds a level: 640x480 starts at 640 and takes nine shifts to reach 1, giving 10.
  // A size of 0 or 1 gives 1.
  while (size > 1) {
    size >>= 1;
    ++levels;
  }
  return levels;
}

Direct3DTexture9* Direct3DTexture9::Create(Device* device, UINT width, UINT height, UINT levels,
                                           DWORD usage, D3DFORMAT format, D3DPOOL pool) {
  Direct3DTexture9* t = new (std::nothrow) Direct3DTexture9(device, pool, format);
  if (!t) return nullptr;
  try {
    // With the room reserved up front, emplace_back below cannot reallocate and throw, which would
    // leak the surface not yet owned by the vector.
    t->levels_.reserve(levels);
    UINT w = width, h = height;
    for (UINT i = 0; i < levels; ++i) {
      Direct3DSurface9* s = Direct3DSurface9::Create(device, t, i, format, w, h, usage, pool);
      if (!s) {
        delete t;
        return nullptr;
      }
      t->levels_.emplace_back(s);
      // Each side halves, rounding down, and stops at 1: 8x2 is followed by 4x1, 2x1 and 1x1.
      w = w > 1 ? w / 2 : 1;
      h = h > 1 ? h / 2 : 1;
    }
    t->decoded_.assign(size_t(width) * height, 0);
  } catch (...) {
    delete t;
    return nullptr;
  }
  t->raster_.width = int32_t(width);
  t->raster_.height = int32_t(height);
  t->raster_.hasAlpha = pixel::HasAlpha(format);
  // Needs levels_[0] and a fully sized decoded_, so levels must be at least 1.
  t->RefreshLevel0();
  return t;
}

void Direct3DTexture9::RefreshLevel0() {
  const Direct3DSurface9& top = *levels_[0];
  pixel::DecodeSurface(format_, top.Bits(), top.Pitch(), top.Width(), top.Height(),
                       decoded_.data(), top.Width() * 4u);
  raster_.pixels = decoded_.data();
}

void Direct3DTexture9::OnLevelUnlocked(UINT level) {
  // Lower levels have no decoded copy, so a change to them needs no work here.
  if (level != 0) return;
  RefreshLevel0();
  OwnerDevice()->DrawBackend()->ResourceChanged(&raster_);
}

HRESULT Direct3DTexture9::QueryInterface(REFIID riid, void** ppvObject) {
  if (!ppvObject) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IDirect3DResource9 ||
      riid == IID_IDirect3DBaseTexture9 || riid == IID_IDirect3DTexture9) {
    AddRef();
    *ppvObject = static_cast<IDirect3DTexture9*>(this);
    return S_OK;
  }
  *ppvObject = nullptr;
  return E_NOINTERFACE;
}

ULONG Direct3DTexture9::AddRef() { return AddRefPublic(); }
ULONG Direct3DTexture9::Release() { return ReleasePublic(); }

HRESULT Direct3DTexture9::GetDevice(IDirect3DDevice9** ppDevice) { return HandOutDevice(ppDevice); }

D3DRESOURCETYPE Direct3DTexture9::GetType() { return D3DRTYPE_TEXTURE; }

DWORD Direct3DTexture9::GetLevelCount() { return DWORD(levels_.size()); }

HRESULT Direct3DTexture9::GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) {
  if (Level >= levels_.size() || !pDesc) return D3DERR_INVALIDCALL;
  HRESULT hr = levels_[Level]->GetDesc(pDesc);
  return hr;
}

HRESULT Direct3DTexture9::GetSurfaceLevel(UINT Level, IDirect3DSurface9** ppSurfaceLevel) {
  if (!ppSurfaceLevel) return D3DERR_INVALIDCALL;
  *ppSurfaceLevel = nullptr;
  if (Level >= levels_.size()) return D3DERR_INVALIDCALL;
  // The reference is counted on the texture, while levels_ keeps sole ownership of the surface.
  AddRef();
  *ppSurfaceLevel = levels_[Level].get();
  return D3D_OK;
}

HRESULT Direct3DTexture9::LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect,
                                   DWORD Flags) {
  HRESULT hr = D3DERR_INVALIDCALL;
  if (Level < levels_.size()) {
    hr = levels_[Level]->Lock(pLockedRect, pRect, Flags);
  } else if (pLockedRect) {
    // A bad level still clears the caller's struct, so no stale pointer is left in it.
    pLockedRect->pBits = nullptr;
    pLockedRect->Pitch = 0;
  }
  TRACE_CALL("tex%u.LockRect(%u, %s, 0x%x)%s", Serial(), Level, pRect ? "rect" : "NULL",
             unsigned(Flags), ResultText(hr).c_str());
  return hr;
}

HRESULT Direct3DTexture9::UnlockRect(UINT Level) {
  HRESULT hr = Level < levels_.size() ? levels_[Level]->Unlock() : D3DERR_INVALIDCALL;
  TRACE_CALL("tex%u.UnlockRect(%u)%s", Serial(), Level, ResultText(hr).c_str());
  return hr;
}

}  // namespace d3d9
