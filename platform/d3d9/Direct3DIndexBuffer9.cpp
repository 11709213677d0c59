/*
 * Joins two helpers into an index buffer: BufferMemory holds the bytes and carries out the locks,
 * and DeviceChild keeps the references, the pool and the link to the device. The methods here
 * mostly forward to one of them and add the trace lines. Create builds the object first and its
 * memory second.
 */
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
  // The constructor cannot report a failure, so the memory is allocated here. If the object itself
  // could not be made, b is null and falls through to the return.
  if (b && !b->memory_.Allocate(device, length)) {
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

HRESULT Direct3DIndexBuffer9::GetDevice(IDirect3DDevice9** ppDevice) { return HandOutDevice(ppDevice); }

D3DRESOURCETYPE Direct3DIndexBuffer9::GetType() { return D3DRTYPE_INDEXBUFFER; }

HRESULT Direct3DIndexBuffer9::Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) {
  // The range and flags go to memory_ unchecked here, and its result is passed on as it is.
  const HRESULT hr = memory_.Lock(OffsetToLock, SizeToLock, ppbData, Flags);
  TRACE_CALL("ib%u.Lock(%u, %u, 0x%x)%s", Serial(), OffsetToLock, SizeToLock, unsigned(Flags),
             ResultText(hr).c_str());
  return hr;
}

// Answers D3D_OK whatever the lock state was.
HRESULT Direct3DIndexBuffer9::Unlock() {
  memory_.Unlock();
  TRACE_CALL("ib%u.Unlock()", Serial());
  return D3D_OK;
}

HRESULT Direct3DIndexBuffer9::GetDesc(D3DINDEXBUFFER_DESC* pDesc) {
  if (!pDesc) return D3DERR_INVALIDCALL;
  pDesc->Format = format_;
  pDesc->Type = D3DRTYPE_INDEXBUFFER;
  pDesc->Usage = usage_;
  pDesc->Pool = Pool();
  // The size comes from the stored bytes, so there is no separate length to keep in step.
  pDesc->Size = UINT(memory_.bytes.size());
  return D3D_OK;
}

}  // namespace d3d9
