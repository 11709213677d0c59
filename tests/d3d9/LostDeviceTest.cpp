// The lost-device rules, Reset, and Present.
#include <algorithm>
#include <functional>

#include "D3D9Fixture.h"
#include "d3d9/D3D9Testing.h"

namespace d3d9test {
namespace {

using LostDeviceTest = D3D9Test;

// Walks a full-screen device through the whole cycle: working, lost while the focus is away,
// waiting for Reset once it is back, and working again after Reset succeeds.
TEST_F(LostDeviceTest, FocusLossLosesAFullScreenDeviceUntilReset) {
  ASSERT_EQ(Create(FullScreenParams()), D3D_OK);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);

  TraceLog log;
  LoseFocus();
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  D3DPRESENT_PARAMETERS pp = FullScreenParams();
  // Reset is no way out while the focus is still away: it answers "lost" too and changes nothing
  // about the device's state.
  EXPECT_EQ(device_->Reset(&pp), D3DERR_DEVICELOST);
  // Drawing "succeeds" and does nothing while lost.
  EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00FFFFFF, 1.0f, 0), D3D_OK);
  // The Clear above asked for white, which would read back as 0xFFFF in 5:6:5. Nothing was drawn
  // before the loss, so 0 shows that it left the buffer alone.
  EXPECT_EQ(BackPixel(0, 0), 0u);
  EXPECT_EQ(device_->BeginScene(), D3D_OK);
  EXPECT_EQ(device_->EndScene(), D3D_OK);
  // 0x88760868 is D3DERR_DEVICELOST as the trace writes it.
  EXPECT_TRUE(log.Has("TestCooperativeLevel() -> 0x88760868"));

  GainFocus();
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  // Present keeps saying "lost" even now that a Reset would work; TestCooperativeLevel is the call
  // that tells the two states apart.
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  // Reset takes its parameters through a writable pointer, so they are filled in afresh after the
  // refused call.
  pp = FullScreenParams();
  EXPECT_EQ(device_->Reset(&pp), D3D_OK);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

// The focus goes and comes back with no device call in between, so a device that looked at the
// focus just when called would see nothing wrong. The loss has to be remembered, and as the focus
// is already back, the first answer is "not reset" rather than "lost".
TEST_F(LostDeviceTest, ADeactivationBetweenTwoCallsIsNotMissed) {
  ASSERT_EQ(Create(FullScreenParams()), D3D_OK);
  LoseFocus();
  GainFocus();
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
}

TEST_F(LostDeviceTest, WindowedDeviceIsNotLostByDeactivation) {
  ASSERT_EQ(Create(WindowedParams()), D3D_OK);
  LoseFocus();
  EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

// The fault stands in for a loss without any focus change. With a count of 1 it makes one call
// answer "lost"; the next finds the device ready for Reset.
TEST_F(LostDeviceTest, ScriptedLossReportsLostOnceThenNotReset) {
  ASSERT_EQ(Create(FullScreenParams()), D3D_OK);
  headless::SetFault("DeviceLost", 1);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  D3DPRESENT_PARAMETERS pp = FullScreenParams();
  EXPECT_EQ(device_->Reset(&pp), D3D_OK);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
}

// A live D3DPOOL_DEFAULT resource blocks Reset, while managed and system-memory resources and a
// held back buffer do not. All four are alive for the first attempt and just the default-pool
// texture is gone for the second, so the change in the result is down to that texture.
TEST_F(LostDeviceTest, ResetRefusedWhileADefaultPoolResourceLives) {
  ASSERT_EQ(Create(FullScreenParams()), D3D_OK);
  IDirect3DTexture9* videoTexture = nullptr;
  IDirect3DTexture9* managedTexture = nullptr;
  IDirect3DVertexBuffer9* systemBuffer = nullptr;
  ASSERT_EQ(device_->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &videoTexture, nullptr), D3D_OK);
  ASSERT_EQ(device_->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managedTexture, nullptr), D3D_OK);
  ASSERT_EQ(device_->CreateVertexBuffer(64, 0, 0, D3DPOOL_SYSTEMMEM, &systemBuffer, nullptr), D3D_OK);
  // Holding the back buffer does not count.
  IDirect3DSurface9* back = nullptr;
  ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);

  LoseFocus();
  GainFocus();
  D3DPRESENT_PARAMETERS pp = FullScreenParams();
  EXPECT_EQ(device_->Reset(&pp), D3DERR_INVALIDCALL);
  // A refused Reset does not bring the device back: it still waits for one, and Present goes on
  // failing.
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);

  // A count of 0 proves the texture is really gone; a reference left anywhere would keep it alive
  // and the next Reset refused.
  EXPECT_EQ(videoTexture->Release(), 0u);
  EXPECT_EQ(device_->Reset(&pp), D3D_OK);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
  managedTexture->Release();
  systemBuffer->Release();
  back->Release();
}

// Here the device is healthy when the first Reset fails, with no loss of focus, yet the failure
// alone leaves it waiting for a Reset that succeeds.
TEST_F(LostDeviceTest, FailedResetsLeaveTheDeviceWaitingForAnother) {
  ASSERT_EQ(Create(FullScreenParams()), D3D_OK);
  // The fault is used up by the first Reset, so the later refusals come from their own arguments:
  // a 1000x1024 full-screen mode, then a null pointer.
  headless::SetFault("Reset", 1);
  D3DPRESENT_PARAMETERS pp = FullScreenParams();
  EXPECT_EQ(device_->Reset(&pp), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);

  D3DPRESENT_PARAMETERS bad = FullScreenParams();
  bad.BackBufferWidth = 1000;
  EXPECT_EQ(device_->Reset(&bad), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->Reset(nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);

  EXPECT_EQ(device_->Reset(&pp), D3D_OK);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
}

// One state to test: change moves it off its default, then after a Reset expectDefault checks that
// it is back. An ASSERT inside either function leaves that function but not the test's loop.
struct ResetCase {
  const char* name;
  std::function<void(IDirect3DDevice9*)> change;
  std::function<void(IDirect3DDevice9*)> expectDefault;
};

DWORD RenderState(IDirect3DDevice9* d, D3DRENDERSTATETYPE s) {
  // A value that is no default, so a getter that writes nothing cannot pass for a state of 0.
  DWORD v = 0xDEADBEEF;
  EXPECT_EQ(d->GetRenderState(s, &v), D3D_OK);
  return v;
}

// Only the upper three diagonal entries take s, so Scale(1) is the identity the transforms are
// compared with.
D3DMATRIX Scale(float s) {
  D3DMATRIX m = {};
  m._11 = m._22 = m._33 = s;
  m._44 = 1.0f;
  return m;
}

TEST_F(LostDeviceTest, ResetPutsEveryStateBackToItsDefault) {
  ASSERT_EQ(Create(FullScreenParams()), D3D_OK);
  IDirect3DTexture9* texture = nullptr;
  // The texture is in the managed pool because it stays alive through the Reset of each case; in
  // the default pool it would make them all fail.
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);

  const ResetCase cases[] = {
      {"lighting", [](IDirect3DDevice9* d) { d->SetRenderState(D3DRS_LIGHTING, FALSE); },
       [](IDirect3DDevice9* d) { EXPECT_EQ(RenderState(d, D3DRS_LIGHTING), DWORD(TRUE)); }},
      {"cull mode", [](IDirect3DDevice9* d) { d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE); },
       [](IDirect3DDevice9* d) { EXPECT_EQ(RenderState(d, D3DRS_CULLMODE), DWORD(D3DCULL_CCW)); }},
      {"z enable from the auto depth buffer", [](IDirect3DDevice9* d) { d->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE); },
       [](IDirect3DDevice9* d) { EXPECT_EQ(RenderState(d, D3DRS_ZENABLE), DWORD(D3DZB_TRUE)); }},
      {"viewport",
       [](IDirect3DDevice9* d) {
         D3DVIEWPORT9 vp = {10, 20, 100, 100, 0.25f, 0.5f};
         ASSERT_EQ(d->SetViewport(&vp), D3D_OK);
       },
       [](IDirect3DDevice9* d) {
         D3DVIEWPORT9 vp;
         ASSERT_EQ(d->GetViewport(&vp), D3D_OK);
         EXPECT_EQ(vp.X, 0u);
         EXPECT_EQ(vp.Y, 0u);
         EXPECT_EQ(vp.Width, 1280u);
         EXPECT_EQ(vp.Height, 1024u);
         EXPECT_EQ(vp.MinZ, 0.0f);
         EXPECT_EQ(vp.MaxZ, 1.0f);
       }},
      {"world and view transforms",
       [](IDirect3DDevice9* d) {
         D3DMATRIX m = Scale(5);
         d->SetTransform(D3DTS_WORLD, &m);
         d->SetTransform(D3DTS_VIEW, &m);
       },
       [](IDirect3DDevice9* d) {
         // The projection is checked as well, though the change leaves it alone.
         for (D3DTRANSFORMSTATETYPE t : {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION}) {
           D3DMATRIX m;
           ASSERT_EQ(d->GetTransform(t, &m), D3D_OK);
           D3DMATRIX identity = Scale(1);
           EXPECT_EQ(memcmp(&m, &identity, sizeof m), 0) << t;
         }
       }},
      {"lights",
       [](IDirect3DDevice9* d) {
         D3DLIGHT9 l = {};
         l.Type = D3DLIGHT_POINT;
         l.Range = 100;
         l.Attenuation0 = 1;
         ASSERT_EQ(d->SetLight(0, &l), D3D_OK);
         ASSERT_EQ(d->LightEnable(0, TRUE), D3D_OK);
       },
       [](IDirect3DDevice9* d) {
         D3DLIGHT9 l;
         // The light is forgotten, not just switched off: asking for index 0 fails as if it had
         // never been set.
         EXPECT_EQ(d->GetLight(0, &l), D3DERR_INVALIDCALL);
       }},
      {"material",
       [](IDirect3DDevice9* d) {
         D3DMATERIAL9 m = {};
         m.Diffuse = {1, 1, 1, 1};
         m.Power = 3;
         d->SetMaterial(&m);
       },
       [](IDirect3DDevice9* d) {
         D3DMATERIAL9 m, zero = {};
         ASSERT_EQ(d->GetMaterial(&m), D3D_OK);
         // The structure is 17 floats with no padding, so a byte comparison is sound; the default
         // material is all zeros, Power included.
         EXPECT_EQ(memcmp(&m, &zero, sizeof m), 0);
       }},
      {"stage and sampler states",
       [](IDirect3DDevice9* d) {
         d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
         d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
       },
       [](IDirect3DDevice9* d) {
         DWORD v = 0;
         d->GetTextureStageState(0, D3DTSS_COLOROP, &v);
         EXPECT_EQ(v, DWORD(D3DTOP_MODULATE));
         d->GetSamplerState(0, D3DSAMP_MAGFILTER, &v);
         EXPECT_EQ(v, DWORD(D3DTEXF_POINT));
       }},
      {"bound texture",
       [texture](IDirect3DDevice9* d) { ASSERT_EQ(d->SetTexture(0, texture), D3D_OK); },
       [](IDirect3DDevice9* d) {
         // A non-null start value shows that GetTexture itself writes null for an empty stage.
         IDirect3DBaseTexture9* bound = reinterpret_cast<IDirect3DBaseTexture9*>(0x1);
         ASSERT_EQ(d->GetTexture(0, &bound), D3D_OK);
         EXPECT_EQ(bound, nullptr);
       }},
      {"begun scene", [](IDirect3DDevice9* d) { ASSERT_EQ(d->BeginScene(), D3D_OK); },
       [](IDirect3DDevice9* d) {
         // A scene still open from before the Reset would make this BeginScene fail. The EndScene
         // after it leaves the device outside a scene.
         EXPECT_EQ(d->BeginScene(), D3D_OK);
         EXPECT_EQ(d->EndScene(), D3D_OK);
       }},
  };
  for (const ResetCase& c : cases) {
    SCOPED_TRACE(c.name);
    c.change(device_);
    D3DPRESENT_PARAMETERS pp = FullScreenParams();
    // The cases share one device, so a failed Reset ends the test here instead of spoiling the
    // checks that follow.
    ASSERT_EQ(device_->Reset(&pp), D3D_OK);
    c.expectDefault(device_);
  }
  // The texture was unbound, not leaked: the program's reference is the last one.
  EXPECT_EQ(texture->Release(), 0u);
}

// The device starts with an automatic depth buffer, so its depth test defaults to on. Reset
// without one must turn that default off and drop the old surface, which shows the default follows
// the parameters given to Reset and not those of CreateDevice.
TEST_F(LostDeviceTest, ResetTakesZEnableFromTheNewParameters) {
  ASSERT_EQ(Create(FullScreenParams()), D3D_OK);
  D3DPRESENT_PARAMETERS pp = FullScreenParams();
  pp.EnableAutoDepthStencil = FALSE;
  ASSERT_EQ(device_->Reset(&pp), D3D_OK);
  EXPECT_EQ(RenderState(device_, D3DRS_ZENABLE), DWORD(D3DZB_FALSE));
  IDirect3DSurface9* depth = reinterpret_cast<IDirect3DSurface9*>(0x1);
  EXPECT_EQ(device_->GetDepthStencilSurface(&depth), D3DERR_NOTFOUND);
  EXPECT_EQ(depth, nullptr);
}

TEST_F(LostDeviceTest, PresentHandsTheFrameToTheHostAndWaitsForTheRetrace) {
  ASSERT_EQ(Create(FullScreenParams()), D3D_OK);
  TraceLog log;
  // Rounded to the nearest 5:6:5 level, 0x64, 0x64 and 0xC8 become 12, 25 and 24, that is 12 << 11
  // | 25 << 5 | 24 = 0x6338. Dropping low bits instead would make blue 200 >> 3 = 25 and fail the
  // pixel checks below.
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x006464C8, 1.0f, 0), D3D_OK);
  // Read just before Present, so the difference is that one call's own wait.
  const uint64_t waits = d3d9::VerticalBlankWaits();
  ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(d3d9::VerticalBlankWaits(), waits + 1);
  EXPECT_TRUE(log.Has("Clear(0, 3, 0x006464c8, 1, 0)"));
  EXPECT_TRUE(log.Has("Present(NULL, NULL, NULL, NULL)"));
  EXPECT_TRUE(log.Has("host.Present 1280x1024 R5G6B5"));
  // The call comes before what it does at the host.
  const std::vector<std::string>& lines = log.Lines();
  const auto call = std::find(lines.begin(), lines.end(), "Present(NULL, NULL, NULL, NULL)");
  const auto shown = std::find(lines.begin(), lines.end(), "host.Present 1280x1024 R5G6B5");
  EXPECT_LT(call, shown);
  const headless::CapturedFrame* frame = headless::LastFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->width, 1280);
  EXPECT_EQ(frame->format, host::PixelFormat::R5G6B5);
  // 565 value 0x6338 widened back: r 12 -> 99, g 25 -> 101, b 24 -> 197.
  EXPECT_EQ(frame->Pixel(640, 512), 0xFF6365C5u);
  // The back buffer keeps its contents after Present.
  EXPECT_EQ(BackPixel(0, 0), 0x6338u);
}

// With the immediate interval both frames still reach the host, but the count of retrace waits
// does not move.
TEST_F(LostDeviceTest, ImmediatePresentationDoesNotWait) {
  ASSERT_EQ(Create(WindowedParams()), D3D_OK);  // PresentationInterval IMMEDIATE
  const uint64_t waits = d3d9::VerticalBlankWaits();
  ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(d3d9::VerticalBlankWaits(), waits);
  // SetUp resets the host before each test, so the count covers this test's two calls.
  EXPECT_EQ(headless::PresentCount(), 2u);
}

}  // namespace
}  // namespace d3d9test
