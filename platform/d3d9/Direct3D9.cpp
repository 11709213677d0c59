/*
 * Answers the adapter queries for a single adapter and turns CreateDevice arguments into a Device.
 * The queries that take arguments settle their result first and trace it last, so a refused call
 * shows in the trace with its outcome. CreateDevice does the same around DoCreateDevice, which can
 * then return early at each check. The object counts its own references; a Device takes one in its
 * constructor and gives it back through ReleaseFromDevice, so this object outlives the devices
 * made from it.
 */
#include "Direct3D9.h"

#include "Adapter.h"
#include "Direct3DDevice9.h"
#include "TraceText.h"
#include "common/Trace.h"
#include "host/Host.h"
#include "win32/WindowState.h"

namespace d3d9 {

HRESULT Direct3D9::QueryInterface(REFIID riid, void** ppvObject) {
  if (!ppvObject) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IDirect3D9) {
    AddRef();
    *ppvObject = static_cast<IDirect3D9*>(this);
    return S_OK;
  }
  *ppvObject = nullptr;
  return E_NOINTERFACE;
}

ULONG Direct3D9::AddRef() { return ++refs_; }

ULONG Direct3D9::Release() {
  // The new count is worked out before it happens, because the object may be deleted by the call
  // below. The test for zero keeps the unsigned subtraction from wrapping to 4294967295.
  TRACE_CALL("IDirect3D9.Release() -> %u", refs_ ? refs_ - 1 : 0);
  return ReleaseFromDevice();
}

ULONG Direct3D9::ReleaseFromDevice() {
  if (refs_ == 0) return 0;
  // The count is copied to a local so that the return value does not have to be read from a
  // deleted object.
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

UINT Direct3D9::GetAdapterCount() { return 1; }

UINT Direct3D9::GetAdapterModeCount(UINT Adapter, D3DFORMAT Format) {
  const UINT n = Adapter == D3DADAPTER_DEFAULT ? ModeCount(Format) : 0;
  TRACE_CALL("GetAdapterModeCount(%u, %u) -> %u", Adapter, unsigned(Format), n);
  return n;
}

HRESULT Direct3D9::EnumAdapterModes(UINT Adapter, D3DFORMAT Format, UINT Mode, D3DDISPLAYMODE* pMode) {
  HRESULT hr = D3D_OK;
  // pMode has to be checked before ModeAt gets it. A format without modes answers NOTAVAILABLE,
  // while a Mode index that ModeAt refuses in a listed format answers INVALIDCALL, so the count is
  // asked first.
  if (Adapter != D3DADAPTER_DEFAULT || !pMode) {
    hr = D3DERR_INVALIDCALL;
  } else if (ModeCount(Format) == 0) {
    hr = D3DERR_NOTAVAILABLE;
  } else if (!ModeAt(Format, Mode, pMode)) {
    hr = D3DERR_INVALIDCALL;
  }
  TRACE_CALL("EnumAdapterModes(%u, %u, %u)%s", Adapter, unsigned(Format), Mode, ResultText(hr).c_str());
  return hr;
}

HRESULT Direct3D9::GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode) {
  HRESULT hr = D3D_OK;
  if (Adapter != D3DADAPTER_DEFAULT || !pMode)
    hr = D3DERR_INVALIDCALL;
  else
    *pMode = DesktopMode();
  TRACE_CALL("GetAdapterDisplayMode(%u)%s", Adapter, ResultText(hr).c_str());
  return hr;
}

HRESULT Direct3D9::GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS9* pCaps) {
  HRESULT hr = D3D_OK;
  if (Adapter != D3DADAPTER_DEFAULT || !pCaps)
    hr = D3DERR_INVALIDCALL;
  else if (DeviceType == D3DDEVTYPE_REF)
    hr = D3DERR_NOTAVAILABLE;  // no reference rasteriser is installed
  else if (DeviceType != D3DDEVTYPE_HAL)
    hr = D3DERR_INVALIDCALL;
  else
    FillCaps(pCaps);
  TRACE_CALL("GetDeviceCaps(%u, %u)%s", Adapter, unsigned(DeviceType), ResultText(hr).c_str());
  return hr;
}

HRESULT Direct3D9::CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow,
                                DWORD BehaviorFlags, D3DPRESENT_PARAMETERS* pPresentationParameters,
                                IDirect3DDevice9** ppReturnedDeviceInterface) {
  // The parameters are traced as the program passed them, before they are completed.
  const std::string passed = trace::Enabled() ? PresentParamsText(pPresentationParameters) : "";
  // On success this overwrites the caller's parameters, which is why their text was taken above.
  const HRESULT hr = DoCreateDevice(Adapter, DeviceType, hFocusWindow, BehaviorFlags,
                                    pPresentationParameters, ppReturnedDeviceInterface);
  TRACE_CALL("CreateDevice(%u, %u, %s, 0x%x, %s)%s", Adapter, unsigned(DeviceType),
             HandleText(hFocusWindow).c_str(), unsigned(BehaviorFlags), passed.c_str(),
             ResultText(hr).c_str());
  return hr;
}

HRESULT Direct3D9::DoCreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow,
                                  DWORD BehaviorFlags, D3DPRESENT_PARAMETERS* pp,
                                  IDirect3DDevice9** ppDevice) {
  // The out pointer is cleared as soon as it is known to exist, so each failure below leaves the
  // caller with null.
  if (!ppDevice) return D3DERR_INVALIDCALL;
  *ppDevice = nullptr;
  if (host::Fault("CreateDevice")) return D3DERR_NOTAVAILABLE;
  if (Adapter != D3DADAPTER_DEFAULT) return D3DERR_INVALIDCALL;
  if (DeviceType == D3DDEVTYPE_REF) return D3DERR_NOTAVAILABLE;
  if (DeviceType != D3DDEVTYPE_HAL) return D3DERR_INVALIDCALL;
  if (!pp) return D3DERR_INVALIDCALL;

  // Exactly one of the three vertex processing flags must be set. Comparing the masked value with
  // each flag refuses none and also combinations: software 0x20 with hardware 0x40 gives 0x60,
  // which equals none of them.
  const DWORD vp = BehaviorFlags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING |
                                    D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                    D3DCREATE_MIXED_VERTEXPROCESSING);
  if (vp != D3DCREATE_SOFTWARE_VERTEXPROCESSING && vp != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
      vp != D3DCREATE_MIXED_VERTEXPROCESSING)
    return D3DERR_INVALIDCALL;
  if ((BehaviorFlags & D3DCREATE_PUREDEVICE) && vp != D3DCREATE_HARDWARE_VERTEXPROCESSING)
    return D3DERR_INVALIDCALL;

  // The device window is hDeviceWindow, else the focus window; a full-screen device also needs a
  // focus window to watch for deactivation, and takes the device window when none is given.
  HWND deviceWindow = pp->hDeviceWindow ? pp->hDeviceWindow : hFocusWindow;
  HWND focusWindow = hFocusWindow ? hFocusWindow : pp->hDeviceWindow;
  win32::WindowStatus status{};
  // When both handles are null the device window is null too and the call ends here, so
  // focusWindow is not null from here on.
  if (!deviceWindow || !win32::GetWindowStatus(deviceWindow, &status)) return D3DERR_INVALIDCALL;
  // Only the success of this lookup counts; Device::Create queries the windows again for their
  // contents.
  if (focusWindow != deviceWindow && !win32::GetWindowStatus(focusWindow, &status))
    return D3DERR_INVALIDCALL;

  // The checks complete a copy, so the program's structure stays as it was if they or the creation
  // fail.
  D3DPRESENT_PARAMETERS params = *pp;
  HRESULT hr = CheckPresentParameters(&params, deviceWindow);
  if (hr != D3D_OK) return hr;

  // The new device starts with one reference, which passes to the caller. Null covers a failed
  // allocation as well as a missing backend, and both answer with the same code.
  Device* device = Device::Create(this, focusWindow, deviceWindow, BehaviorFlags, params);
  if (!device) return D3DERR_OUTOFVIDEOMEMORY;
  // The runtime writes the completed parameters back (count 1 for 0, the client size, ...).
  *pp = params;
  *ppDevice = device;
  return D3D_OK;
}

}  // namespace d3d9
