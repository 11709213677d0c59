/*
 * Wraps a block of vertex memory in the COM interface, with locking and allocation delegated to
 * memory_. Create returns a buffer only once its memory exists, so the other methods can rely on
 * it. Lock and Unlock pass through to memory_ and then trace the call under the object's serial
 * number.
 */
#include "Direct3DVertexBuffer9.h"

#include <new>

#include "Direct3DDevice9.h"
#include "TraceText.h"
#include "common/Trace.h"

namespace d3d9 {

Direct3DVertexBuffer9::Direct3DVertexBuffer9(Device* device, DWORD usage, DWORD fvf, D3DPOOL pool)
    : DeviceChild(device, pool, pool == D3DPOOL_DEFAULT), usage_(usage), fvf_(fvf) {}

Direct3DVertexBuffer9::~Direct3DVertexBuffer9() = default;

Direct3DVertexBuffer9* Direct3DVertexBuffer9::Create(Device* device, UINT length, DWORD usage,
                                                     DWORD fvf, D3DPOOL pool) {
  Direct3DVertexBuffer9* b = new (std::nothrow) Direct3DVertexBuffer9(device, usage, fvf, pool);
  // Either allocation failing gives null; a buffer object without its memory is deleted here
  // rather than handed out.
  if (b && !b->memory_.Allocate(device, length)) {
    delete b;
    return nullptr;
  }
  return b;
}

HRESULT Direct3DVertexBuffer9::QueryInterface(REFIID riid, void** ppvObject) {
  if (!ppvObject) return E_POINTER;
  // These interfaces form one inheritance chain, so a single pointer answers for all three ids,
  // and it carries its own reference.
  if (riid == IID_IUnknown || riid == IID_IDirect3DResource9 || riid == IID_IDirect3DVertexBuffer9) {
    AddRef();
    *ppvObject = static_cast<IDirect3DVertexBuffer9*>(this);
    return S_OK;
  }
  *ppvObject = nullptr;
  return E_NOINTERFACE;
}

ULONG Direct3DVertexBuffer9::AddRef() { return AddRefPublic(); }
ULONG Direct3DVertexBuffer9::Release() { return ReleasePublic(); }

HRESULT Direct3DVertexBuffer9::GetDevice(IDirect3DDevice9** ppDevice) { return HandOutDevice(ppDevice); }

D3DRESOURCETYPE Direct3DVertexBuffer9::GetType() { return D3DRTYPE_VERTEXBUFFER; }

HRESULT Direct3DVertexBuffer9::Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) {
  const HRESULT hr = memory_.Lock(OffsetToLock, SizeToLock, ppbData, Flags);
  // Traced after the call so that a failure code can be appended to the text.
  TRACE_CALL("vb%u.Lock(%u, %u, 0x%x)%s", Serial(), OffsetToLock, SizeToLock, unsigned(Flags),
             ResultText(hr).c_str());
  return hr;
}

HRESULT Direct3DVertexBuffer9::Unlock() {
  memory_.Unlock();
  TRACE_CALL("vb%u.Unlock()", Serial());
  return D3D_OK;
}

HRESULT Direct3DVertexBuffer9::GetDesc(D3DVERTEXBUFFER_DESC* pDesc) {
  if (!pDesc) return D3DERR_INVALIDCALL;
  pDesc->Format = D3DFMT_VERTEXDATA;
  pDesc->Type = D3DRTYPE_VERTEXBUFFER;
  pDesc->Usage = usage_;
  pDesc->Pool = Pool();
  // The size is read from the storage itself, not from a separately kept length.
  pDesc->Size = UINT(memory_.bytes.size());
  pDesc->FVF = fvf_;
  return D3D_OK;
}

}  // namespace d3d9
