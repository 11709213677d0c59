/*
 * Draws benchmark frames through a Direct3D 9 device on a headless screen. Create builds the
 * window, the Direct3D object and the device in that order and must succeed before Frame is
 * called, since Frame uses the device unchecked. Frame sets the camera, clears, draws the scene's
 * meshes and presents, and can charge the time of each phase to a Split. The image is then read
 * back through the headless host. Render states and the light carry over from one frame to the
 * next.
 */
#include "OursDevice.h"

#include <windows.h>

#include <chrono>

#include "Camera.h"
#include "host/headless/Headless.h"
#include "raster/Raster.h"

namespace bench {
namespace {
const char kClass[] = "BENCHWINDOW";
}

bool OursDevice::Create(int width, int height, std::string* error) {
  Release();
  headless::SetScreen(width, height, 0);
  // The window class outlives Release, so later Create calls must not register it again; the flag
  // is set only after success, which lets a failed attempt be retried.
  static bool registered = false;
  HINSTANCE instance = GetModuleHandleA(nullptr);
  if (!registered) {
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = instance;
    wc.lpszClassName = kClass;
    if (!RegisterClassExA(&wc)) {
      *error = "RegisterClassExA failed";
      return false;
    }
    registered = true;
  }
  window_ = CreateWindowExA(WS_EX_CLIENTEDGE, kClass, "bench", WS_OVERLAPPEDWINDOW, 0, 0, width, height, nullptr,
                            nullptr, instance, nullptr);
  if (window_ == nullptr) {
    *error = "CreateWindowExA failed";
    return false;
  }
  d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
  if (d3d_ == nullptr) {
    *error = "Direct3DCreate9 failed";
    return false;
  }
  // Kept in a member because Frame passes the same parameters to Reset.
  params_ = {};
  params_.BackBufferWidth = UINT(width);
  params_.BackBufferHeight = UINT(height);
  params_.BackBufferCount = 3;
  params_.AutoDepthStencilFormat = D3DFMT_D24S8;
  params_.EnableAutoDepthStencil = TRUE;
  params_.BackBufferFormat = D3DFMT_R5G6B5;
  params_.SwapEffect = D3DSWAPEFFECT_FLIP;
  params_.Windowed = FALSE;
  params_.FullScreen_RefreshRateInHz = D3DPRESENT_RATE_DEFAULT;
  params_.PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
  if (FAILED(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                &params_, &device_))) {
    device_ = nullptr;
    *error = "CreateDevice failed";
    return false;
  }
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  ShowWindow(window_, SW_SHOWDEFAULT);
  UpdateWindow(window_);
  SetFocus(window_);
  SetForegroundWindow(window_);
  // What the program's message loop would deliver before its first frame.
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  if (device_->TestCooperativeLevel() != D3D_OK) {
    *error = "the device is not ready after creation";
    return false;
  }
  return true;
}

// Goes in reverse order of creation and nulls each pointer, so it also cleans up after a Create
// that stopped halfway and may be called repeatedly.
void OursDevice::Release() {
  if (device_) device_->Release();
  device_ = nullptr;
  if (d3d_) d3d_->Release();
  d3d_ = nullptr;
  if (window_) DestroyWindow(window_);
  window_ = nullptr;
}

void OursDevice::Frame(const Scene& scene, float yaw, Split* split, bool lit) {
  IDirect3DDevice9* d = device_;
  auto mark = std::chrono::steady_clock::now();
  // Adds the time since the last mark to *part.
  auto lap = [&](double* part) {
    // Without a split nothing is timed, and the null part passed in that case is never
    // dereferenced.
    if (split == nullptr) return;
    const auto now = std::chrono::steady_clock::now();
    *part += std::chrono::duration<double, std::milli>(now - mark).count();
    mark = now;
  };
  HRESULT hr = d->TestCooperativeLevel();
  if (hr == D3DERR_DEVICELOST) return;
  if (hr == D3DERR_DEVICENOTRESET) d->Reset(&params_);

  D3DXMATRIX view, projection;
  CameraMatrices(yaw, &view, &projection);
  d->SetTransform(D3DTS_VIEW, &view);
  d->SetTransform(D3DTS_PROJECTION, &projection);
  lap(split ? &split->setup : nullptr);

  // The clear colour 0x6464C8 is red 100, green 100, blue 200.
  d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x006464C8, 1.0f, 0);
  // The rasteriser queues clears and draws until Present; split, each part is drawn where it
  // is timed, or the clear and the scene would count only their queuing.
  if (split) raster::Flush();
  lap(split ? &split->clear : nullptr);
  if (SUCCEEDED(d->BeginScene())) {
    for (const Object& o : scene.objects) {
      d->SetTransform(D3DTS_WORLD, &o.world);
      // Material i, texture i and mesh subset i belong together, so o.textures needs at least as
      // many entries as o.materials.
      for (DWORD i = 0; i < DWORD(o.materials.size()); ++i) {
        d->SetMaterial(&o.materials[i]);
        d->SetTexture(0, o.textures[i]);
        o.mesh->DrawSubset(i);
      }
    }
    const D3DMATERIAL9 material = LightMaterial();
    d->SetMaterial(&material);
    const D3DLIGHT9 light = ProgramLight();
    // Set after the draws, so it governs the next frame: Create turns lighting off, and the first
    // frame after it is drawn unlit even when lit is true.
    d->SetRenderState(D3DRS_LIGHTING, lit ? TRUE : FALSE);
    d->SetLight(0, &light);
    d->LightEnable(0, TRUE);
    d->EndScene();
  }
  if (split) raster::Flush();
  lap(split ? &split->scene : nullptr);
  d->SetTexture(0, nullptr);
  d->Present(nullptr, nullptr, nullptr, nullptr);
  lap(split ? &split->present : nullptr);
}

// The pixels are not copied: *argb points into the captured frame. When there is no captured frame
// the outputs stay untouched.
bool OursDevice::LastFrame(int* width, int* height, const uint32_t** argb) const {
  const headless::CapturedFrame* f = headless::LastFrame();
  if (f == nullptr) return false;
  *width = f->width;
  *height = f->height;
  *argb = f->argb.data();
  return true;
}

}  // namespace bench
