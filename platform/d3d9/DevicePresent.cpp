// Present, TestCooperativeLevel, Reset and the lost-device rules.
//
// A full-screen device is lost when its focus window is deactivated (the Win32 layer counts
// deactivations, so one that came and went between two calls is not missed). While the window
// stays inactive the device reports DEVICELOST; once it is active again, DEVICENOTRESET until a
// Reset succeeds. Present says DEVICELOST in both. A windowed device is never lost this way.
// The scripted fault "DeviceLost" loses any device as a deactivation would; it is polled by
// TestCooperativeLevel only, so a script's fault count maps to frames one to one.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "Adapter.h"
#include "D3D9Testing.h"
#include "Direct3DDevice9.h"
#include "Direct3DSurface9.h"
#include "TraceText.h"
#include "common/Trace.h"
#include "host/Host.h"
#include "win32/WindowState.h"

namespace d3d9 {
namespace {
uint64_t g_verticalBlankWaits = 0;
}  // namespace

uint64_t VerticalBlankWaits() { return g_verticalBlankWaits; }

void Device::ReportBackend() const {
  if (!getenv("TESSAROK_HOST_STATS")) return;
  if (backend_->Renderer()[0])
    fprintf(stderr, "d3d9: device %s, renderer %s\n", backend_->Name(), backend_->Renderer());
  else
    fprintf(stderr, "d3d9: device %s\n", backend_->Name());
}

Device::Cooperative Device::UpdateCooperative() {
  win32::WindowStatus status{};
  const bool live = win32::GetWindowStatus(focusWindow_, &status);
  if (!params_.Windowed) {
    if (cooperative_ == Cooperative::Ok && (!live || status.deactivations != seenDeactivations_)) {
      cooperative_ = Cooperative::Lost;
    }
  }
  if (live) seenDeactivations_ = status.deactivations;
  if (cooperative_ == Cooperative::Lost && live && status.active && !reportLostOnce_)
    cooperative_ = Cooperative::NotReset;
  return cooperative_;
}

HRESULT Device::TestCooperativeLevel() {
  if (host::Fault("DeviceLost")) {
    cooperative_ = Cooperative::Lost;
    reportLostOnce_ = true;
  }
  HRESULT hr;
  switch (UpdateCooperative()) {
    case Cooperative::Ok: hr = D3D_OK; break;
    case Cooperative::Lost: hr = D3DERR_DEVICELOST; break;
    default: hr = D3DERR_DEVICENOTRESET; break;
  }
  reportLostOnce_ = false;
  TRACE_CALL("TestCooperativeLevel()%s", ResultText(hr).c_str());
  return hr;
}

HRESULT Device::Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                        const RGNDATA* pDirtyRegion) {
  const HRESULT hr = UpdateCooperative() == Cooperative::Ok ? D3D_OK : D3DERR_DEVICELOST;
  // Traced before the host shows the frame, so the trace reads in call order.
  TRACE_CALL("Present(%s, %s, %s, %s)%s", PointerText(pSourceRect), PointerText(pDestRect),
             HandleText(hDestWindowOverride).c_str(), PointerText(pDirtyRegion),
             ResultText(hr).c_str());
  if (hr == D3D_OK) {
    // Source and destination rectangles only matter to a windowed COPY/DISCARD chain that is
    // scaled; the host scales the whole frame to the window anyway, so they are accepted and
    // the whole back buffer is shown.
    HWND target = (params_.Windowed && hDestWindowOverride) ? hDestWindowOverride : deviceWindow_;
    win32::WindowStatus status{};
    backend_->Finish();
    if (win32::GetWindowStatus(target, &status) && !backend_->PresentToWindow(status.hostWindow, params_.PresentationInterval !=
                                                                        D3DPRESENT_INTERVAL_IMMEDIATE)) {
      backend_->ReadTarget(backBuffer_->Bits());
      host::Frame frame;
      frame.pixels = backBuffer_->Bits();
      frame.width = int(backBuffer_->Width());
      frame.height = int(backBuffer_->Height());
      frame.pitch = int(backBuffer_->Pitch());
      // A8R8G8B8 is shown as X8R8G8B8: the alpha of a back buffer never reaches the screen.
      frame.format = backBuffer_->Format() == D3DFMT_R5G6B5 ? host::PixelFormat::R5G6B5
                                                           : host::PixelFormat::X8R8G8B8;
      host::Present(status.hostWindow, frame);
    }
    if (params_.PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE) {
      ++g_verticalBlankWaits;
      host::WaitForVerticalBlank();
    }
  }
  return hr;
}

HRESULT Device::Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) {
  // The parameters are traced as the program passed them, before they are completed.
  const std::string passed = trace::Enabled() ? PresentParamsText(pPresentationParameters) : "";
  HRESULT hr = [&]() -> HRESULT {
    if (!pPresentationParameters) return D3DERR_INVALIDCALL;
    UpdateCooperative();
    win32::WindowStatus status{};
    const bool live = win32::GetWindowStatus(focusWindow_, &status);
    // A full-screen device cannot be given back its display while another window has it.
    if ((!params_.Windowed || !pPresentationParameters->Windowed) && (!live || !status.active))
      return D3DERR_DEVICELOST;
    // Every refusal from here on leaves the device waiting for another Reset.
    if (host::Fault("Reset") || resetBlockers_ > 0) {
      cooperative_ = Cooperative::NotReset;
      return D3DERR_INVALIDCALL;
    }
    D3DPRESENT_PARAMETERS params = *pPresentationParameters;
    const HRESULT check = CheckPresentParameters(&params, deviceWindow_);
    if (check != D3D_OK) {
      cooperative_ = Cooperative::NotReset;
      return D3DERR_INVALIDCALL;
    }
    if (!CreateSwapBuffers(params)) {
      cooperative_ = Cooperative::NotReset;
      return D3DERR_OUTOFVIDEOMEMORY;
    }
    const bool wasWindowed = params_.Windowed != FALSE;
    params_ = params;
    UnbindAll();
    ResetStates();
    inScene_ = false;
    cooperative_ = Cooperative::Ok;
    seenDeactivations_ = status.deactivations;
    if (wasWindowed != (params_.Windowed != FALSE)) {
      win32::WindowStatus dev{};
      if (win32::GetWindowStatus(deviceWindow_, &dev)) host::SetFullscreen(dev.hostWindow, !params_.Windowed);
    }
    *pPresentationParameters = params;
    return D3D_OK;
  }();
  TRACE_CALL("Reset(%s)%s", passed.c_str(), ResultText(hr).c_str());
  return hr;
}

}  // namespace d3d9
