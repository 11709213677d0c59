// IDirect3DSurface9: one 2D image. Either standalone (the back buffer and the depth buffer,
// which count their own references) or a level of a texture (references go to the texture, as
// the real runtime does for a container's surfaces).
#pragma once

#include <d3d9.h>

#include <stdint.h>

#include <string>
#include <vector>

#include "DeviceChild.h"

namespace d3d9 {

class Direct3DTexture9;

class Direct3DSurface9 final : public IDirect3DSurface9, public DeviceChild {
 public:
  // Allocates the pixels, zeroed. Depth formats are kept as the rasteriser's 32-bit
  // depth/stencil words whatever their nominal size. Returns null when the memory cannot be
  // had (the caller answers D3DERR_OUTOFVIDEOMEMORY / E_OUTOFMEMORY).
  static Direct3DSurface9* Create(Device* device, Direct3DTexture9* container, UINT level,
                                  D3DFORMAT format, UINT width, UINT height, DWORD usage,
                                  D3DPOOL pool);
  ~Direct3DSurface9() override;

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  // IDirect3DResource9
  HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** ppDevice) override;
  D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override;
  // IDirect3DSurface9
  HRESULT STDMETHODCALLTYPE GetDesc(D3DSURFACE_DESC* pDesc) override;
  HRESULT STDMETHODCALLTYPE LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect,
                                     DWORD Flags) override;
  HRESULT STDMETHODCALLTYPE UnlockRect() override;

  // For the device and the texture: the same as LockRect / UnlockRect, without a trace line.
  HRESULT Lock(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD flags);
  HRESULT Unlock();
  uint8_t* Bits() { return bits_.data(); }
  const uint8_t* Bits() const { return bits_.data(); }
  uint32_t Pitch() const { return pitch_; }
  D3DFORMAT Format() const { return format_; }
  UINT Width() const { return width_; }
  UINT Height() const { return height_; }
  bool IsDepth() const { return isDepth_; }
  bool Locked() const { return locked_; }
  // Depth formats that carry stencil bits (D24S8 and the like).
  bool HasStencil() const;
  // "surf7" for a standalone surface, "tex5.level1" for a texture level.
  std::string TraceName() const;

 private:
  Direct3DSurface9(Device* device, Direct3DTexture9* container, UINT level, D3DFORMAT format,
                   UINT width, UINT height, DWORD usage, D3DPOOL pool);

  Direct3DTexture9* container_;  // null for a standalone surface
  UINT level_;
  D3DFORMAT format_;
  UINT width_;
  UINT height_;
  DWORD usage_;
  bool isDepth_;
  uint32_t pitch_ = 0;
  std::vector<uint8_t> bits_;
  bool locked_ = false;
  bool lockedReadOnly_ = false;  // D3DLOCK_READONLY: the Unlock changes nothing
};

bool IsDepthFormat(D3DFORMAT format);

}  // namespace d3d9
