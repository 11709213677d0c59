// The device's creation and lifetime, and the queries that need no state.
#include "Direct3DDevice9.h"

#include <string.h>

#include <new>

#include "Adapter.h"
#include "Direct3D9.h"
#include "Direct3DSurface9.h"
#include "TraceText.h"
#include "common/Trace.h"
#include "host/Host.h"
#include "win32/WindowState.h"

namespace d3d9 {

Device::Device(Direct3D9* d3d, HWND focusWindow, HWND deviceWindow, DWORD behaviorFlags,
               const D3DPRESENT_PARAMETERS& params)
    : d3d_(d3d),
      focusWindow_(focusWindow),
      deviceWindow_(deviceWindow),
      behaviorFlags_(behaviorFlags),
      params_(params) {
  d3d_->AddRef();
}

Device::~Device() {
  if (backend_) backend_->Finish();
  UnbindAll();
  ReleaseSwapBuffers();
  // Last: the resources released above told it so.
  delete backend_;
  if (!params_.Windowed) {
    win32::WindowStatus status{};
    if (win32::GetWindowStatus(deviceWindow_, &status))
      host::SetFullscreen(status.hostWindow, false);
  }
  d3d_->ReleaseFromDevice();
}

Device* Device::Create(Direct3D9* d3d, HWND focusWindow, HWND deviceWindow, DWORD behaviorFlags,
                       const D3DPRESENT_PARAMETERS& params) {
  Device* device = new (std::nothrow) Device(d3d, focusWindow, deviceWindow, behaviorFlags, params);
  if (!device) return nullptr;
  win32::WindowStatus window{};
  win32::GetWindowStatus(deviceWindow, &window);
  device->backend_ = ChooseBackend(window.hostWindow);
  if (!device->backend_ || !device->CreateSwapBuffers(params)) {
    device->Release();
    return nullptr;
  }
  device->ResetStates();
  device->ReportBackend();

  win32::WindowStatus status{};
  win32::GetWindowStatus(focusWindow, &status);
  // A full-screen device is made while its window may still be hidden; the runtime brings the
  // window to the front itself, so only a deactivation from here on loses the device.
  device->seenDeactivations_ = status.deactivations;
  if (!params.Windowed) {
    win32::WindowStatus dev{};
    if (win32::GetWindowStatus(deviceWindow, &dev)) host::SetFullscreen(dev.hostWindow, true);
  }
  return device;
}

HRESULT Device::QueryInterface(REFIID riid, void** ppvObject) {
  if (!ppvObject) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IDirect3DDevice9) {
    AddRef();
    *ppvObject = static_cast<IDirect3DDevice9*>(this);
    return S_OK;
  }
  *ppvObject = nullptr;
  return E_NOINTERFACE;
}

ULONG Device::AddRef() { return ++refs_; }

ULONG Device::Release() {
  TRACE_CALL("IDirect3DDevice9.Release() -> %u", refs_ ? refs_ - 1 : 0);
  return ReleaseFromResource();
}

// Resources hold references too; only the program's own Release is worth a trace line.
ULONG Device::ReleaseFromResource() {
  if (refs_ == 0) return 0;
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT Device::GetDirect3D(IDirect3D9** ppD3D9) {
  if (!ppD3D9) return D3DERR_INVALIDCALL;
  d3d_->AddRef();
  *ppD3D9 = d3d_;
  return D3D_OK;
}

HRESULT Device::GetDeviceCaps(D3DCAPS9* pCaps) {
  if (!pCaps) return D3DERR_INVALIDCALL;
  FillCaps(pCaps);
  return D3D_OK;
}

HRESULT Device::GetDisplayMode(UINT iSwapChain, D3DDISPLAYMODE* pMode) {
  if (iSwapChain != 0 || !pMode) return D3DERR_INVALIDCALL;
  *pMode = DesktopMode();
  if (!params_.Windowed) {
    pMode->Width = params_.BackBufferWidth;
    pMode->Height = params_.BackBufferHeight;
    pMode->Format = params_.BackBufferFormat == D3DFMT_A8R8G8B8 ? D3DFMT_X8R8G8B8 : params_.BackBufferFormat;
  }
  return D3D_OK;
}

}  // namespace d3d9
