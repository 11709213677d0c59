// IDirect3DIndexBuffer9: a block of index memory. Locks nest, as the runtime allows; the
// memory never moves, so a pointer from Lock stays good until the buffer goes.
#pragma once

#include <d3d9.h>

#include <stdint.h>

#include "BufferMemory.h"
#include "DeviceChild.h"

namespace d3d9 {

class Direct3DIndexBuffer9 final : public IDirect3DIndexBuffer9, public DeviceChild {
 public:
  // Null when out of memory; the device checks the arguments.
  static Direct3DIndexBuffer9* Create(Device* device, UINT length, DWORD usage, D3DFORMAT format,
                                       D3DPOOL pool);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** ppDevice) override;
  D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override;
  HRESULT STDMETHODCALLTYPE Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) override;
  HRESULT STDMETHODCALLTYPE Unlock() override;
  HRESULT STDMETHODCALLTYPE GetDesc(D3DINDEXBUFFER_DESC* pDesc) override;

  const uint8_t* Data() const { return memory_.bytes.data(); }
  uint32_t Size() const { return uint32_t(memory_.bytes.size()); }
  uint32_t IndexSize() const { return format_ == D3DFMT_INDEX32 ? 4u : 2u; }

 private:
  Direct3DIndexBuffer9(Device* device, DWORD usage, D3DFORMAT format, D3DPOOL pool);
  ~Direct3DIndexBuffer9() override;

  DWORD usage_;
  D3DFORMAT format_;
  BufferMemory memory_;
};

}  // namespace d3d9
