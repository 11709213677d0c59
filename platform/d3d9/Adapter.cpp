#include "Adapter.h"

#include <string.h>

#include "host/Host.h"
#include "win32/WindowState.h"

namespace d3d9 {
namespace {

// Sizes a display of the time would also list; the desktop size is added to them.
struct Size {
  UINT w, h;
};
constexpr Size kStandardSizes[] = {{640, 480},   {800, 600},   {1024, 768},  {1152, 864},
                                   {1280, 720},  {1280, 960},  {1280, 1024}, {1600, 900},
                                   {1600, 1200}, {1920, 1080}, {1920, 1200}, {2560, 1440}};
constexpr int kMaxModes = int(sizeof kStandardSizes / sizeof kStandardSizes[0]) + 1;

// The largest back buffer we allocate for a windowed device: bounds the memory a silly window
// size could ask for.
constexpr UINT kMaxBackBufferSide = 8192;

bool IsDisplayFormat(D3DFORMAT format) {
  return format == D3DFMT_R5G6B5 || format == D3DFMT_X8R8G8B8;
}

int BuildModes(Size* out) {
  const D3DDISPLAYMODE desk = DesktopMode();
  int n = 0;
  bool deskListed = false;
  for (const Size& s : kStandardSizes) {
    if (s.w > desk.Width || s.h > desk.Height) continue;
    // Keep the list sorted: the desktop goes in where it belongs.
    if (!deskListed && (desk.Width < s.w || (desk.Width == s.w && desk.Height <= s.h))) {
      out[n++] = {desk.Width, desk.Height};
      deskListed = true;
    }
    if (s.w == desk.Width && s.h == desk.Height) continue;
    out[n++] = s;
  }
  if (!deskListed) out[n++] = {desk.Width, desk.Height};
  return n;
}

}  // namespace

D3DDISPLAYMODE DesktopMode() {
  const host::DisplayMode m = host::GetDisplayMode();
  D3DDISPLAYMODE mode;
  mode.Width = m.width > 0 ? UINT(m.width) : 0;
  mode.Height = m.height > 0 ? UINT(m.height) : 0;
  // A display that does not say (Xvfb) is reported at the rate nearly every display of the time
  // ran at; the program only ever asks for the default rate anyway.
  mode.RefreshRate = UINT(m.refreshHz > 0 ? m.refreshHz : host::kAssumedRefreshHz);
  mode.Format = D3DFMT_X8R8G8B8;
  return mode;
}

UINT ModeCount(D3DFORMAT format) {
  if (!IsDisplayFormat(format)) return 0;
  Size sizes[kMaxModes];
  return UINT(BuildModes(sizes));
}

bool ModeAt(D3DFORMAT format, UINT index, D3DDISPLAYMODE* mode) {
  if (!IsDisplayFormat(format) || !mode) return false;
  Size sizes[kMaxModes];
  const int n = BuildModes(sizes);
  if (index >= UINT(n)) return false;
  mode->Width = sizes[index].w;
  mode->Height = sizes[index].h;
  mode->RefreshRate = DesktopMode().RefreshRate;
  mode->Format = format;
  return true;
}

void FillCaps(D3DCAPS9* caps) {
  memset(caps, 0, sizeof *caps);
  caps->DeviceType = D3DDEVTYPE_HAL;
  caps->AdapterOrdinal = 0;
  caps->PresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
  caps->DevCaps = D3DDEVCAPS_EXECUTESYSTEMMEMORY | D3DDEVCAPS_TLVERTEXSYSTEMMEMORY |
                  D3DDEVCAPS_TEXTURESYSTEMMEMORY | D3DDEVCAPS_DRAWPRIMTLVERTEX |
                  D3DDEVCAPS_CANRENDERAFTERFLIP | D3DDEVCAPS_HWTRANSFORMANDLIGHT |
                  D3DDEVCAPS_PUREDEVICE;
  // The bit values below are the runtime's D3DPMISCCAPS_/D3DPCMPCAPS_/... numbers; our header
  // does not name them because nothing reads them by name.
  caps->PrimitiveMiscCaps = 0x2 | 0x10 | 0x20 | 0x40 | 0x80;  // MASKZ, CULLNONE/CW/CCW, COLORWRITEENABLE
  caps->RasterCaps = 0x10;                                     // ZTEST
  caps->ZCmpCaps = 0xFF;                                       // all eight comparisons
  caps->AlphaCmpCaps = 0xFF;
  caps->SrcBlendCaps = 0x7FF;  // ZERO .. SRCALPHASAT
  caps->DestBlendCaps = 0x7FF;
  caps->ShadeCaps = 0x8 | 0x200 | 0x4000;  // COLORGOURAUDRGB, SPECULARGOURAUDRGB, ALPHAGOURAUDBLEND
  caps->TextureCaps = 0x1 | 0x4;           // PERSPECTIVE, ALPHA; non-power-of-two sizes are fine
  caps->TextureFilterCaps = 0x100 | 0x200 | 0x10000 | 0x1000000 | 0x2000000;
  caps->TextureAddressCaps = 0x1 | 0x2 | 0x4 | 0x8;  // WRAP, MIRROR, CLAMP, BORDER
  caps->MaxTextureWidth = 8192;
  caps->MaxTextureHeight = 8192;
  caps->MaxTextureRepeat = 8192;
  caps->MaxTextureAspectRatio = 8192;
  caps->MaxAnisotropy = 1;
  caps->MaxVertexW = 1e10f;
  caps->GuardBandLeft = -32768.0f;
  caps->GuardBandTop = -32768.0f;
  caps->GuardBandRight = 32768.0f;
  caps->GuardBandBottom = 32768.0f;
  caps->StencilCaps = 0x1;  // KEEP
  caps->FVFCaps = 8;        // texture coordinate sets
  caps->TextureOpCaps = 0x1 | 0x2 | 0x4 | 0x8 | 0x10 | 0x20 | 0x40 | 0x80 | 0x200;
  caps->MaxTextureBlendStages = 8;
  // The rasteriser samples stage 0 only.
  caps->MaxSimultaneousTextures = 1;
  caps->VertexProcessingCaps = 0x2 | 0x8 | 0x10 | 0x20;  // MATERIALSOURCE7, DIRECTIONAL/POSITIONAL LIGHTS, LOCALVIEWER
  caps->MaxActiveLights = 8;
  caps->MaxPointSize = 1.0f;
  caps->MaxPrimitiveCount = 0xFFFFF;
  caps->MaxVertexIndex = 0xFFFFFF;
  caps->MaxStreams = 16;
  caps->MaxStreamStride = 255;
  caps->VertexShaderVersion = 0xFFFE0000u;  // vs 0.0: no shaders
  caps->PixelShaderVersion = 0xFFFF0000u;
}

HRESULT CheckPresentParameters(D3DPRESENT_PARAMETERS* pp, HWND window) {
  if (!pp) return D3DERR_INVALIDCALL;
  D3DPRESENT_PARAMETERS p = *pp;

  if (p.SwapEffect != D3DSWAPEFFECT_DISCARD && p.SwapEffect != D3DSWAPEFFECT_FLIP &&
      p.SwapEffect != D3DSWAPEFFECT_COPY)
    return D3DERR_INVALIDCALL;
  if (p.BackBufferCount > 3) return D3DERR_INVALIDCALL;
  if (p.BackBufferCount == 0) p.BackBufferCount = 1;
  if (p.SwapEffect == D3DSWAPEFFECT_COPY && p.BackBufferCount != 1) return D3DERR_INVALIDCALL;
  if (p.MultiSampleType != D3DMULTISAMPLE_NONE) return D3DERR_NOTAVAILABLE;
  if (p.PresentationInterval != D3DPRESENT_INTERVAL_DEFAULT &&
      p.PresentationInterval != D3DPRESENT_INTERVAL_ONE &&
      p.PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE)
    return D3DERR_INVALIDCALL;

  if (p.Windowed) {
    const D3DDISPLAYMODE desk = DesktopMode();
    if (p.BackBufferFormat == D3DFMT_UNKNOWN) p.BackBufferFormat = desk.Format;
    // The display runs in X8R8G8B8; its alpha variant presents the same.
    if (p.BackBufferFormat != desk.Format && p.BackBufferFormat != D3DFMT_A8R8G8B8)
      return D3DERR_INVALIDCALL;
    if (p.FullScreen_RefreshRateInHz != 0) return D3DERR_INVALIDCALL;
    if (p.BackBufferWidth == 0 || p.BackBufferHeight == 0) {
      win32::WindowStatus status{};
      if (!win32::GetWindowStatus(window, &status)) return D3DERR_INVALIDCALL;
      if (p.BackBufferWidth == 0) p.BackBufferWidth = status.clientWidth > 0 ? UINT(status.clientWidth) : 1;
      if (p.BackBufferHeight == 0) p.BackBufferHeight = status.clientHeight > 0 ? UINT(status.clientHeight) : 1;
    }
    if (p.BackBufferWidth > kMaxBackBufferSide || p.BackBufferHeight > kMaxBackBufferSide)
      return D3DERR_INVALIDCALL;
  } else {
    if (p.BackBufferFormat != D3DFMT_R5G6B5 && p.BackBufferFormat != D3DFMT_X8R8G8B8 &&
        p.BackBufferFormat != D3DFMT_A8R8G8B8)
      return D3DERR_INVALIDCALL;
    const D3DFORMAT display =
        p.BackBufferFormat == D3DFMT_A8R8G8B8 ? D3DFMT_X8R8G8B8 : p.BackBufferFormat;
    bool found = false;
    D3DDISPLAYMODE mode;
    for (UINT i = 0; ModeAt(display, i, &mode); ++i) {
      if (mode.Width == p.BackBufferWidth && mode.Height == p.BackBufferHeight &&
          (p.FullScreen_RefreshRateInHz == 0 || p.FullScreen_RefreshRateInHz == mode.RefreshRate)) {
        found = true;
        break;
      }
    }
    if (!found) return D3DERR_INVALIDCALL;
  }

  if (p.EnableAutoDepthStencil) {
    if (p.AutoDepthStencilFormat != D3DFMT_D24S8 && p.AutoDepthStencilFormat != D3DFMT_D24X8 &&
        p.AutoDepthStencilFormat != D3DFMT_D16 && p.AutoDepthStencilFormat != D3DFMT_D32)
      return D3DERR_INVALIDCALL;
  }
  *pp = p;
  return D3D_OK;
}

}  // namespace d3d9
