// The one adapter this platform offers: the host's display, its modes and the capabilities of
// the software device, plus the checks of D3DPRESENT_PARAMETERS that CreateDevice and Reset
// share.
#pragma once

#include <d3d9.h>

namespace d3d9 {

// The display as it is now: the host's size and refresh rate, X8R8G8B8.
D3DDISPLAYMODE DesktopMode();

// Full-screen modes for R5G6B5 or X8R8G8B8 (none for other formats): a few standard sizes that
// fit the display, then the display's own size, smallest first; all at the display's refresh.
UINT ModeCount(D3DFORMAT format);
bool ModeAt(D3DFORMAT format, UINT index, D3DDISPLAYMODE* mode);

void FillCaps(D3DCAPS9* caps);

// Checks the parameters as the runtime does and fills in what it fills in (BackBufferCount 0
// becomes 1; a windowed device's 0x0 size becomes the window's client size and UNKNOWN the
// display format). `window` is the device window (hDeviceWindow, else the focus window).
// Returns D3D_OK, D3DERR_INVALIDCALL or D3DERR_NOTAVAILABLE; on failure *pp is unchanged.
HRESULT CheckPresentParameters(D3DPRESENT_PARAMETERS* pp, HWND window);

}  // namespace d3d9
