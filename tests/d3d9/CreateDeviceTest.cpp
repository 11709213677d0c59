// Direct3DCreate9, the adapter queries and CreateDevice's checks.
#include <functional>

#include "D3D9Fixture.h"

namespace d3d9test {
namespace {

using CreateDeviceTest = D3D9Test;

TEST_F(CreateDeviceTest, Direct3DCreate9TakesOnlyItsSdkVersionAndHonoursTheFault) {
  // The log has to exist before the first call, since refused calls are expected in the trace as
  // well.
  TraceLog log;
  EXPECT_EQ(Direct3DCreate9(31), nullptr);
  IDirect3D9* d3d = Direct3DCreate9(32);
  ASSERT_NE(d3d, nullptr);
  d3d->Release();
  // The same version 32 that worked above now fails, so the null can come only from the fault.
  headless::SetFault("Direct3DCreate9", 1);
  EXPECT_EQ(Direct3DCreate9(32), nullptr);
  EXPECT_TRUE(log.Has("Direct3DCreate9(32)"));
  EXPECT_TRUE(log.Has("Direct3DCreate9(31)"));
}

TEST_F(CreateDeviceTest, AdapterReportsTheHostDisplayAndModesThatFit) {
  EXPECT_EQ(d3d_->GetAdapterCount(), 1u);
  D3DDISPLAYMODE mode;
  ASSERT_EQ(d3d_->GetAdapterDisplayMode(0, &mode), D3D_OK);
  EXPECT_EQ(mode.Width, 1280u);
  EXPECT_EQ(mode.Height, 1024u);
  EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
  EXPECT_EQ(d3d_->GetAdapterDisplayMode(1, &mode), D3DERR_INVALIDCALL);

  // A8R8G8B8 is no display format, so it has no modes at all, even on a 32-bit desktop.
  EXPECT_EQ(d3d_->GetAdapterModeCount(0, D3DFMT_A8R8G8B8), 0u);
  for (D3DFORMAT format : {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8}) {
    const UINT n = d3d_->GetAdapterModeCount(0, format);
    ASSERT_GT(n, 1u);
    bool desktop = false;
    // Starting from 0x0 lets the first mode pass the order check. As the comparison is strict, it
    // also rules out listing the same size twice.
    D3DDISPLAYMODE last = {0, 0, 0, D3DFMT_UNKNOWN};
    for (UINT i = 0; i < n; ++i) {
      ASSERT_EQ(d3d_->EnumAdapterModes(0, format, i, &mode), D3D_OK);
      EXPECT_EQ(mode.Format, format);
      EXPECT_LE(mode.Width, 1280u);
      EXPECT_LE(mode.Height, 1024u);
      // Ordered by width, then height, as the runtime lists them.
      EXPECT_TRUE(mode.Width > last.Width || (mode.Width == last.Width && mode.Height > last.Height));
      last = mode;
      desktop |= mode.Width == 1280 && mode.Height == 1024;
    }
    EXPECT_TRUE(desktop);
    // Valid indices end at n - 1, so n itself must be refused.
    EXPECT_EQ(d3d_->EnumAdapterModes(0, format, n, &mode), D3DERR_INVALIDCALL);
  }

  // A desktop size no standard mode has is listed all the same.
  headless::SetScreen(1000, 700, 75);
  ASSERT_EQ(d3d_->GetAdapterModeCount(0, D3DFMT_R5G6B5), 3u);  // 640x480, 800x600, 1000x700
  // The desktop is the widest mode that fits, so it sorts last, at index 2, and it takes the
  // refresh rate of 75 from the host.
  ASSERT_EQ(d3d_->EnumAdapterModes(0, D3DFMT_R5G6B5, 2, &mode), D3D_OK);
  EXPECT_EQ(mode.Width, 1000u);
  EXPECT_EQ(mode.Height, 700u);
  EXPECT_EQ(mode.RefreshRate, 75u);
}

TEST_F(CreateDeviceTest, CapsOfTheHalDevice) {
  D3DCAPS9 caps;
  ASSERT_EQ(d3d_->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
  EXPECT_TRUE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
  EXPECT_EQ(caps.MaxActiveLights, 8u);
  EXPECT_EQ(caps.MaxTextureWidth, 8192u);
  EXPECT_EQ(caps.MaxTextureHeight, 8192u);
  // The reference device is a valid type that is not offered, hence NOTAVAILABLE; an adapter that
  // does not exist and a null output are bad arguments, hence INVALIDCALL.
  EXPECT_EQ(d3d_->GetDeviceCaps(0, D3DDEVTYPE_REF, &caps), D3DERR_NOTAVAILABLE);
  EXPECT_EQ(d3d_->GetDeviceCaps(1, D3DDEVTYPE_HAL, &caps), D3DERR_INVALIDCALL);
  EXPECT_EQ(d3d_->GetDeviceCaps(0, D3DDEVTYPE_HAL, nullptr), D3DERR_INVALIDCALL);
}

// One row of the table: edit alters a fresh copy of the full-screen parameters, flags is passed as
// given, and name identifies the row in a failure message.
struct CreateCase {
  const char* name;
  std::function<void(D3DPRESENT_PARAMETERS&)> edit;
  DWORD flags;
  HRESULT expected;
};

TEST_F(CreateDeviceTest, ChecksParametersAsTheRuntimeDoes) {
  const DWORD hw = D3DCREATE_HARDWARE_VERTEXPROCESSING;
  // The unedited parameters ask for 1280x1024 in R5G6B5 with three back buffers and the FLIP
  // effect, and the rows depend on that. COPY fails because it allows one back buffer only, and
  // plain windowed mode fails because R5G6B5 does not match the X8R8G8B8 desktop. The last group
  // varies the flags: exactly one kind of vertex processing must be chosen, and a pure device
  // needs the hardware kind.
  const CreateCase cases[] = {
      {"good full screen", [](D3DPRESENT_PARAMETERS&) {}, hw, D3D_OK},
      {"software vertex processing", [](D3DPRESENT_PARAMETERS&) {}, D3DCREATE_SOFTWARE_VERTEXPROCESSING, D3D_OK},
      {"full screen X8R8G8B8", [](D3DPRESENT_PARAMETERS& p) { p.BackBufferFormat = D3DFMT_X8R8G8B8; }, hw, D3D_OK},
      {"smaller listed mode", [](D3DPRESENT_PARAMETERS& p) { p.BackBufferWidth = 800; p.BackBufferHeight = 600; }, hw, D3D_OK},
      {"size not a mode", [](D3DPRESENT_PARAMETERS& p) { p.BackBufferWidth = 1000; p.BackBufferHeight = 700; }, hw, D3DERR_INVALIDCALL},
      {"full screen format not a display format", [](D3DPRESENT_PARAMETERS& p) { p.BackBufferFormat = D3DFMT_A4R4G4B4; }, hw, D3DERR_INVALIDCALL},
      {"full screen UNKNOWN format", [](D3DPRESENT_PARAMETERS& p) { p.BackBufferFormat = D3DFMT_UNKNOWN; }, hw, D3DERR_INVALIDCALL},
      {"refresh rate not the mode's", [](D3DPRESENT_PARAMETERS& p) { p.FullScreen_RefreshRateInHz = 75; }, hw, D3DERR_INVALIDCALL},
      {"four back buffers", [](D3DPRESENT_PARAMETERS& p) { p.BackBufferCount = 4; }, hw, D3DERR_INVALIDCALL},
      {"COPY with three buffers", [](D3DPRESENT_PARAMETERS& p) { p.SwapEffect = D3DSWAPEFFECT_COPY; }, hw, D3DERR_INVALIDCALL},
      {"unknown swap effect", [](D3DPRESENT_PARAMETERS& p) { p.SwapEffect = D3DSWAPEFFECT(7); }, hw, D3DERR_INVALIDCALL},
      {"colour format as depth format", [](D3DPRESENT_PARAMETERS& p) { p.AutoDepthStencilFormat = D3DFMT_X8R8G8B8; }, hw, D3DERR_INVALIDCALL},
      {"windowed UNKNOWN", [](D3DPRESENT_PARAMETERS& p) { p.Windowed = TRUE; p.BackBufferFormat = D3DFMT_UNKNOWN; p.SwapEffect = D3DSWAPEFFECT_DISCARD; }, hw, D3D_OK},
      {"windowed R5G6B5 on a 32-bit display", [](D3DPRESENT_PARAMETERS& p) { p.Windowed = TRUE; }, hw, D3DERR_INVALIDCALL},
      {"windowed with a refresh rate", [](D3DPRESENT_PARAMETERS& p) { p.Windowed = TRUE; p.BackBufferFormat = D3DFMT_UNKNOWN; p.FullScreen_RefreshRateInHz = 60; }, hw, D3DERR_INVALIDCALL},
      {"no vertex processing flag", [](D3DPRESENT_PARAMETERS&) {}, 0, D3DERR_INVALIDCALL},
      {"two vertex processing flags", [](D3DPRESENT_PARAMETERS&) {}, hw | D3DCREATE_SOFTWARE_VERTEXPROCESSING, D3DERR_INVALIDCALL},
      {"pure software device", [](D3DPRESENT_PARAMETERS&) {}, D3DCREATE_PUREDEVICE | D3DCREATE_SOFTWARE_VERTEXPROCESSING, D3DERR_INVALIDCALL},
      {"multisampling", [](D3DPRESENT_PARAMETERS& p) { p.MultiSampleType = D3DMULTISAMPLE_2_SAMPLES; }, hw, D3DERR_NOTAVAILABLE},
  };
  for (const CreateCase& c : cases) {
    SCOPED_TRACE(c.name);
    D3DPRESENT_PARAMETERS pp = FullScreenParams();
    c.edit(pp);
    // A junk non-null value, so that a refused call passes only if it sets the output to null
    // itself. It must not be dereferenced.
    IDirect3DDevice9* device = reinterpret_cast<IDirect3DDevice9*>(0x1);
    EXPECT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, hwnd_, c.flags, &pp, &device), c.expected);
    if (c.expected == D3D_OK) {
      ASSERT_NE(device, nullptr);
      // Nothing else may hold the new device, and releasing it fully lets the next row start
      // without one.
      EXPECT_EQ(device->Release(), 0u);
    } else {
      EXPECT_EQ(device, nullptr);
    }
  }
}

TEST_F(CreateDeviceTest, RefusesOtherAdaptersDeviceTypesWindowsAndTheFault) {
  D3DPRESENT_PARAMETERS pp = FullScreenParams();
  IDirect3DDevice9* device = nullptr;
  const DWORD hw = D3DCREATE_HARDWARE_VERTEXPROCESSING;
  EXPECT_EQ(d3d_->CreateDevice(1, D3DDEVTYPE_HAL, hwnd_, hw, &pp, &device), D3DERR_INVALIDCALL);
  // REF is a known type that is not available, while SW needs a software rasteriser to be
  // registered first, so the two fail with different codes.
  EXPECT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_REF, hwnd_, hw, &pp, &device), D3DERR_NOTAVAILABLE);
  EXPECT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_SW, hwnd_, hw, &pp, &device), D3DERR_INVALIDCALL);
  EXPECT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, hw, &pp, &device), D3DERR_INVALIDCALL);
  // As a window handle this reads as slot 0x7777 with generation 0, and no window gets generation
  // 0, so the value cannot match a live one.
  EXPECT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, reinterpret_cast<HWND>(0x7777), hw, &pp, &device),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, hwnd_, hw, nullptr, &device), D3DERR_INVALIDCALL);
  EXPECT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, hwnd_, hw, &pp, nullptr), D3DERR_INVALIDCALL);
  headless::SetFault("CreateDevice", 1);
  EXPECT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, hwnd_, hw, &pp, &device), D3DERR_NOTAVAILABLE);
  EXPECT_EQ(device, nullptr);
  // The fault was for one call only.
  EXPECT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, hwnd_, hw, &pp, &device), D3D_OK);
  device->Release();
}

// Size 0, format UNKNOWN and back buffer count 0 ask the runtime to choose. It takes the window's
// client area, the desktop format and one buffer, and writes the choices back into the caller's
// structure.
TEST_F(CreateDeviceTest, CompletesTheParametersItWasGiven) {
  D3DPRESENT_PARAMETERS pp = WindowedParams(0, 0);
  pp.BackBufferFormat = D3DFMT_UNKNOWN;
  pp.BackBufferCount = 0;
  ASSERT_EQ(Create(pp), D3D_OK);
  win32::WindowStatus status{};
  ASSERT_TRUE(win32::GetWindowStatus(hwnd_, &status));
  EXPECT_EQ(params_.BackBufferWidth, UINT(status.clientWidth));
  EXPECT_EQ(params_.BackBufferHeight, UINT(status.clientHeight));
  EXPECT_EQ(params_.BackBufferFormat, D3DFMT_X8R8G8B8);
  EXPECT_EQ(params_.BackBufferCount, 1u);
  // The default viewport must follow the completed size, not the zeros that were passed in.
  D3DVIEWPORT9 vp;
  ASSERT_EQ(device_->GetViewport(&vp), D3D_OK);
  EXPECT_EQ(vp.Width, UINT(status.clientWidth));
  EXPECT_EQ(vp.Height, UINT(status.clientHeight));
}

TEST_F(CreateDeviceTest, FullScreenDeviceTakesTheDisplayAndIsTraced) {
  TraceLog log;
  ASSERT_EQ(Create(FullScreenParams()), D3D_OK);
  ASSERT_EQ(headless::Windows().size(), 1u);
  EXPECT_TRUE(headless::Windows()[0].fullscreen);
  // The leading 0 and 1 are the adapter and D3DDEVTYPE_HAL, and 0x40 is hardware vertex
  // processing. In the braces, fmt 23 is R5G6B5, swap 2 is FLIP and dsfmt 75 is D24S8. The window
  // handle differs between runs, so its text is built here.
  const std::string expected = "CreateDevice(0, 1, " + std::string(win32::HandleText(hwnd_)) +
                               ", 0x40, {1280x1024 fmt 23 count 3 swap 2 windowed 0 autods 1 "
                               "dsfmt 75 flags 0 rate 0 interval 0})";
  EXPECT_TRUE(log.Has(expected)) << expected;
  // Releasing the device must give the display back, while the window itself stays alive for the
  // check below.
  device_->Release();
  device_ = nullptr;
  EXPECT_FALSE(headless::Windows()[0].fullscreen);
}

}  // namespace
}  // namespace d3d9test
