// IDirect3DTexture9: a chain of mip levels, each a Direct3DSurface9, plus the decoded
// A8R8G8B8 copy of level 0 that the rasteriser samples (refreshed whenever level 0 is
// unlocked; lower levels are only stored, since the default sampler never reads them).
#pragma once

#include <d3d9.h>

#include <memory>
#include <vector>

#include "DeviceChild.h"
#include "Raster.h"

namespace d3d9 {

class Direct3DSurface9;

class Direct3DTexture9 final : public IDirect3DTexture9, public DeviceChild {
 public:
  // Arguments are checked by the device; this only allocates. Null when out of memory.
  static Direct3DTexture9* Create(Device* device, UINT width, UINT height, UINT levels,
                                  DWORD usage, D3DFORMAT format, D3DPOOL pool);

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  // IDirect3DResource9
  HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** ppDevice) override;
  D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override;
  // IDirect3DBaseTexture9
  DWORD STDMETHODCALLTYPE GetLevelCount() override;
  // IDirect3DTexture9
  HRESULT STDMETHODCALLTYPE GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) override;
  HRESULT STDMETHODCALLTYPE GetSurfaceLevel(UINT Level, IDirect3DSurface9** ppSurfaceLevel) override;
  HRESULT STDMETHODCALLTYPE LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect,
                                     DWORD Flags) override;
  HRESULT STDMETHODCALLTYPE UnlockRect(UINT Level) override;

  // What stage 0 samples. The struct's address stays the same for the texture's lifetime.
  const raster::RasterTexture* Raster() const { return &raster_; }
  // A level surface was unlocked: its pixels may have changed.
  void OnLevelUnlocked(UINT level);

  // Full chain length for a size: 1 + floor(log2(max(w, h))).
  static UINT FullChain(UINT width, UINT height);

 private:
  Direct3DTexture9(Device* device, D3DPOOL pool, D3DFORMAT format);
  ~Direct3DTexture9() override;
  void RefreshLevel0();

  D3DFORMAT format_;
  std::vector<std::unique_ptr<Direct3DSurface9>> levels_;
  std::vector<uint32_t> decoded_;
  raster::RasterTexture raster_{};
};

}  // namespace d3d9
