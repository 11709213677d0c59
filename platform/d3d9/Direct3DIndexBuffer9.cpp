#include "Direct3DIndexBuffer9.h"

#include <new>

#include "Direct3DDevice9.h"
#include "TraceText.h"
#include "common/Trace.h"

namespace d3d9 {

Direct3DIndexBuffer9::Direct3DIndexBuffer9(Device* device, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : DeviceChild(device, pool, pool == D3DPOOL_DEFAULT), usage_(usage), format_(format) {}

Direct3DIndexBuffer9::~Direct3DIndexBuffer9() = default;

Direct3DIndexBuffer9* Direct3DIndexBuffer9::Create(Device* device, UINT length, DWORD usage,
                                                     D3DFORMAT format, D3DPOOL pool) {
  Direct3DIndexBuffer9* b = new (std::nothrow) Direct3DIndexBuffer9(device, usage, format, pool);
  if (!b) return nullptr;
  try {
    b->data_.assign(length, 0);
  } catch (...) {
    delete b;
    return nullptr;
  }
  return b;
}

HRESULT Direct3DIndexBuffer9::QueryInterface(REFIID riid, void** ppvObject) {
  if (!ppvObject) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IDirect3DResource9 || riid == IID_IDirect3DIndexBuffer9) {
    AddRef();
    *ppvObject = static_cast<IDirect3DIndexBuffer9*>(this);
    return S_OK;
  }
  *ppvObject = nullptr;
  return E_NOINTERFACE;
}

ULONG Direct3DIndexBuffer9::AddRef() { return AddRefPublic(); }
ULONG Direct3DIndexBuffer9::Release() { return ReleasePublic(); }

HRESULT Direct3DIndexBuffer9::GetDevice(IDirect3DDevice9** ppDevice) {
  if (!ppDevice) return D3DERR_INVALIDCALL;
  OwnerDevice()->AddRef();
  *ppDevice = OwnerDevice();
  return D3D_OK;
}

D3DRESOURCETYPE Direct3DIndexBuffer9::GetType() { return D3DRTYPE_INDEXBUFFER; }

HRESULT Direct3DIndexBuffer9::Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) {
  HRESULT hr = [&]() -> HRESULT {
    if (!ppbData) return D3DERR_INVALIDCALL;
    *ppbData = nullptr;
    const uint64_t size = data_.size();
    // Size 0 means "to the end"; a range past the end is refused rather than clipped.
    if (OffsetToLock > size) return D3DERR_INVALIDCALL;
    const uint64_t length = SizeToLock ? SizeToLock : size - OffsetToLock;
    if (OffsetToLock + length > size) return D3DERR_INVALIDCALL;
    *ppbData = data_.data() + OffsetToLock;
    ++lockCount_;
    return D3D_OK;
  }();
  TRACE_CALL("ib%u.Lock(%u, %u, 0x%x)%s", Serial(), OffsetToLock, SizeToLock, unsigned(Flags),
             ResultText(hr).c_str());
  return hr;
}

HRESULT Direct3DIndexBuffer9::Unlock() {
  // An Unlock without a Lock is tolerated, as the runtime does for buffers.
  if (lockCount_) --lockCount_;
  TRACE_CALL("ib%u.Unlock()", Serial());
  return D3D_OK;
}

HRESULT Direct3DIndexBuffer9::GetDesc(D3DINDEXBUFFER_DESC* pDesc) {
  if (!pDesc) return D3DERR_INVALIDCALL;
  pDesc->Format = format_;
  pDesc->Type = D3DRTYPE_INDEXBUFFER;
  pDesc->Usage = usage_;
  pDesc->Pool = Pool();
  pDesc->Size = UINT(data_.size());
  return D3D_OK;
}

}  // namespace d3d9
