// Resource creation, and the back and depth buffers the device owns.
#include "Direct3DDevice9.h"
#include "Direct3DIndexBuffer9.h"
#include "Direct3DSurface9.h"
#include "Direct3DTexture9.h"
#include "Direct3DVertexBuffer9.h"
#include "TraceText.h"
#include "common/Trace.h"
#include "common/pixelformat.h"

namespace d3d9 {
namespace {

constexpr UINT kMaxTextureSide = 8192;  // the caps' MaxTextureWidth/Height
// The largest vertex or index buffer we allocate: far above what a mesh of the time needs, and
// a bound on what a bad Length can ask for.
constexpr UINT kMaxBufferBytes = 256u << 20;

// The pool arrives from the program as a plain number, so anything but the four known values is
// turned away here before it can reach a Create function.
bool IsPool(D3DPOOL pool) {
  return pool == D3DPOOL_DEFAULT || pool == D3DPOOL_MANAGED || pool == D3DPOOL_SYSTEMMEM ||
         pool == D3DPOOL_SCRATCH;
}

// Calls are traced even when they are refused, so a pool value that IsPool rejects still needs a
// text, and it gets "?".
const char* PoolName(D3DPOOL pool) {
  switch (pool) {
    case D3DPOOL_DEFAULT: return "DEFAULT";
    case D3DPOOL_MANAGED: return "MANAGED";
    case D3DPOOL_SYSTEMMEM: return "SYSTEMMEM";
    case D3DPOOL_SCRATCH: return "SCRATCH";
    default: return "?";
  }
}

// Where a created resource's trace line names it: "-> tex3", or the failure.
std::string CreatedText(HRESULT hr, const char* kind, const DeviceChild* child) {
  // When a check refuses the call, child is still null, and only the result is printed. The serial
  // is read only after both tests pass.
  if (hr != D3D_OK || !child) return ResultText(hr);
  return std::string(" -> ") + kind + std::to_string(child->Serial());
}

}  // namespace

// Builds the complete new pair before it touches the old one, so a false return leaves the device
// with the buffers it had. Reset depends on this: it stores the new parameters only after this has
// succeeded.
bool Device::CreateSwapBuffers(const D3DPRESENT_PARAMETERS& params) {
  Direct3DSurface9* back =
      Direct3DSurface9::Create(this, nullptr, 0, params.BackBufferFormat, params.BackBufferWidth,
                               params.BackBufferHeight, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
  if (!back) return false;
  Direct3DSurface9* depth = nullptr;
  // Without an automatic depth buffer, depth stays null. That is a valid state, and
  // GetDepthStencilSurface then answers D3DERR_NOTFOUND.
  if (params.EnableAutoDepthStencil) {
    depth = Direct3DSurface9::Create(this, nullptr, 0, params.AutoDepthStencilFormat,
                                     params.BackBufferWidth, params.BackBufferHeight,
                                     D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT);
    if (!depth) {
      // The device has not yet taken its private reference on the new surface, so it is deleted
      // directly and not released.
      delete back;
      return false;
    }
  }
  // The backend finishes its work while the members still name the old buffers, before any of them
  // can be released.
  backend_->Finish();
  Direct3DSurface9* oldBack = backBuffer_;
  Direct3DSurface9* oldDepth = depthStencil_;
  // Target() takes no arguments, so the members must name the new pair before it is called. The
  // old pointers are kept aside in case the backend refuses.
  backBuffer_ = back;
  depthStencil_ = depth;
  if (!backend_->SetTarget(Target())) {
    // The old pair has not been released yet, so putting the pointers back is enough to restore
    // it. depth may be null here, which delete accepts.
    backBuffer_ = oldBack;
    depthStencil_ = oldDepth;
    delete back;
    delete depth;
    return false;
  }
  // The old pair is given up only now that the backend has accepted the new target. Both pointers
  // are null if the device had no buffers before.
  if (oldBack) oldBack->ReleasePrivate();
  if (oldDepth) oldDepth->ReleasePrivate();
  // These are the device's own references. They are balanced by ReleaseSwapBuffers or by the next
  // successful CreateSwapBuffers.
  back->AddRefPrivate();
  if (depth) depth->AddRefPrivate();
  return true;
}

// The pointers are cleared after the release, so a second call finds nothing to release.
void Device::ReleaseSwapBuffers() {
  // A surface the program still holds stays alive on its own references.
  if (backBuffer_) backBuffer_->ReleasePrivate();
  backBuffer_ = nullptr;
  if (depthStencil_) depthStencil_->ReleasePrivate();
  depthStencil_ = nullptr;
}

HRESULT Device::GetBackBuffer(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE Type,
                              IDirect3DSurface9** ppBackBuffer) {
  HRESULT hr = [&]() -> HRESULT {
    if (!ppBackBuffer) return D3DERR_INVALIDCALL;
    *ppBackBuffer = nullptr;
    // With a BackBufferCount of 2, indices 0 and 1 succeed and return the same surface, while 2 is
    // refused. Swap chain 0 is the only one.
    if (iSwapChain != 0 || iBackBuffer >= params_.BackBufferCount) return D3DERR_INVALIDCALL;
    // Every index names the one buffer we draw into: the chain does not rotate, and what the
    // program would read from the others is undefined anyway.
    backBuffer_->AddRef();
    *ppBackBuffer = backBuffer_;
    return D3D_OK;
  }();
  TRACE_CALL("GetBackBuffer(%u, %u, %u)%s", iSwapChain, iBackBuffer, unsigned(Type),
             ResultText(hr).c_str());
  return hr;
}

HRESULT Device::GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface) {
  HRESULT hr = [&]() -> HRESULT {
    if (!ppZStencilSurface) return D3DERR_INVALIDCALL;
    *ppZStencilSurface = nullptr;
    if (!depthStencil_) return D3DERR_NOTFOUND;
    // This public reference belongs to the program, which must release it. The device's private
    // one is separate.
    depthStencil_->AddRef();
    *ppZStencilSurface = depthStencil_;
    return D3D_OK;
  }();
  TRACE_CALL("GetDepthStencilSurface()%s", ResultText(hr).c_str());
  return hr;
}

HRESULT Device::CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format,
                              D3DPOOL Pool, IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle) {
  // Declared outside the lambda so that the trace line after it can name the new texture.
  Direct3DTexture9* texture = nullptr;
  HRESULT hr = [&]() -> HRESULT {
    if (!ppTexture) return D3DERR_INVALIDCALL;
    *ppTexture = nullptr;
    // Shared resources belong to the Ex device only.
    if (pSharedHandle) return D3DERR_INVALIDCALL;
    // Each side is checked on its own and 8192 itself is allowed: 8192 by 1 passes, 8193 by 1 does
    // not.
    if (Width == 0 || Height == 0 || Width > kMaxTextureSide || Height > kMaxTextureSide)
      return D3DERR_INVALIDCALL;
    if (!IsPool(Pool)) return D3DERR_INVALIDCALL;
    if (!pixel::IsSupported(uint32_t(Format)) || IsDepthFormat(Format)) return D3DERR_INVALIDCALL;
    // No depth textures; render targets and dynamic textures live in video memory only.
    if (Usage & D3DUSAGE_DEPTHSTENCIL) return D3DERR_INVALIDCALL;
    // Dynamic textures in SYSTEMMEM are let through as the exception. MANAGED and SCRATCH are
    // refused for both flags.
    if ((Usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DYNAMIC)) && Pool != D3DPOOL_DEFAULT &&
        !((Usage & D3DUSAGE_DYNAMIC) && Pool == D3DPOOL_SYSTEMMEM))
      return D3DERR_INVALIDCALL;
    const UINT full = Direct3DTexture9::FullChain(Width, Height);
    // A Levels of 0 asks for the full chain. A count longer than that chain is refused, not
    // shortened.
    if (Levels > full) return D3DERR_INVALIDCALL;
    const UINT levels = Levels == 0 ? full : Levels;
    texture = Direct3DTexture9::Create(this, Width, Height, levels, Usage, Format, Pool);
    // The failure code follows the pool: DEFAULT reports video memory running out, the other pools
    // ordinary memory.
    if (!texture) return Pool == D3DPOOL_DEFAULT ? D3DERR_OUTOFVIDEOMEMORY : E_OUTOFMEMORY;
    texture->AddRef();
    *ppTexture = texture;
    return D3D_OK;
  }();
  // Levels is traced as the program passed it, so a request for the full chain reads as 0.
  TRACE_CALL("CreateTexture(%u, %u, %u, 0x%x, %u, %s)%s", Width, Height, Levels, unsigned(Usage),
             unsigned(Format), PoolName(Pool), CreatedText(hr, "tex", texture).c_str());
  return hr;
}

HRESULT Device::CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                   IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE* pSharedHandle) {
  Direct3DVertexBuffer9* buffer = nullptr;
  HRESULT hr = [&]() -> HRESULT {
    if (!ppVertexBuffer) return D3DERR_INVALIDCALL;
    *ppVertexBuffer = nullptr;
    // SCRATCH passes IsPool, which textures share, so buffers have to exclude it separately.
    if (pSharedHandle || Length == 0 || !IsPool(Pool) || Pool == D3DPOOL_SCRATCH)
      return D3DERR_INVALIDCALL;
    if (Usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) return D3DERR_INVALIDCALL;
    // The limit is 256 << 20, or 268435456 bytes. Exactly that many are allowed; one more is
    // reported as a lack of memory, not as an invalid call.
    if (Length > kMaxBufferBytes) return D3DERR_OUTOFVIDEOMEMORY;
    buffer = Direct3DVertexBuffer9::Create(this, Length, Usage, FVF, Pool);
    // Unlike CreateTexture, this gives the same failure code whatever the pool.
    if (!buffer) return D3DERR_OUTOFVIDEOMEMORY;
    buffer->AddRef();
    *ppVertexBuffer = buffer;
    return D3D_OK;
  }();
  TRACE_CALL("CreateVertexBuffer(%u, 0x%x, 0x%x, %s)%s", Length, unsigned(Usage), unsigned(FVF),
             PoolName(Pool), CreatedText(hr, "vb", buffer).c_str());
  return hr;
}

HRESULT Device::CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                  IDirect3DIndexBuffer9** ppIndexBuffer, HANDLE* pSharedHandle) {
  Direct3DIndexBuffer9* buffer = nullptr;
  HRESULT hr = [&]() -> HRESULT {
    if (!ppIndexBuffer) return D3DERR_INVALIDCALL;
    *ppIndexBuffer = nullptr;
    if (pSharedHandle || Length == 0 || !IsPool(Pool) || Pool == D3DPOOL_SCRATCH)
      return D3DERR_INVALIDCALL;
    // Format gives the width of one index, so only the 16-bit and 32-bit index formats are
    // accepted.
    if (Format != D3DFMT_INDEX16 && Format != D3DFMT_INDEX32) return D3DERR_INVALIDCALL;
    if (Usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) return D3DERR_INVALIDCALL;
    if (Length > kMaxBufferBytes) return D3DERR_OUTOFVIDEOMEMORY;
    buffer = Direct3DIndexBuffer9::Create(this, Length, Usage, Format, Pool);
    if (!buffer) return D3DERR_OUTOFVIDEOMEMORY;
    buffer->AddRef();
    *ppIndexBuffer = buffer;
    return D3D_OK;
  }();
  TRACE_CALL("CreateIndexBuffer(%u, 0x%x, %u, %s)%s", Length, unsigned(Usage), unsigned(Format),
             PoolName(Pool), CreatedText(hr, "ib", buffer).c_str());
  return hr;
}

}  // namespace d3d9
