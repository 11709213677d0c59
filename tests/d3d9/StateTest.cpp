// The state calls' checks: what is refused, what is kept, what LightEnable makes up.
#include "D3D9Fixture.h"

namespace d3d9test {
namespace {

using StateTest = D3D9Test;

// Checks the device's state calls by setting values, reading them back and trying arguments just
// outside the accepted range. Every test creates its device first and then works on that device's
// state, so later checks within a test can depend on what earlier calls stored. Refused calls are
// followed in places by a read, to show that the old state survived. The last test turns to
// ownership: what a texture binding counts for, and which textures a device accepts.
TEST_F(StateTest, StatesOutsideTheTablesAreRefusedAndUnknownOnesKept) {
  ASSERT_EQ(Create(WindowedParams()), D3D_OK);
  DWORD v = 0;
  // A state number the rasteriser has no use for is stored all the same.
  EXPECT_EQ(device_->SetRenderState(D3DRENDERSTATETYPE(250), 77), D3D_OK);
  EXPECT_EQ(device_->GetRenderState(D3DRENDERSTATETYPE(250), &v), D3D_OK);
  EXPECT_EQ(v, 77u);
  EXPECT_EQ(device_->SetRenderState(D3DRENDERSTATETYPE(256), 1), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->GetRenderState(D3DRS_LIGHTING, nullptr), D3DERR_INVALIDCALL);
  // Texture stages run from 0 to 7, so stage 8 is the first one refused.
  EXPECT_EQ(device_->SetTextureStageState(8, D3DTSS_COLOROP, D3DTOP_DISABLE), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetTextureStageState(0, D3DTEXTURESTAGESTATETYPE(33), 0), D3DERR_INVALIDCALL);
  // Samplers go further than stages: 15 is the last valid index and 16 the first refused.
  EXPECT_EQ(device_->SetSamplerState(15, D3DSAMP_MINFILTER, D3DTEXF_LINEAR), D3D_OK);
  EXPECT_EQ(device_->SetSamplerState(16, D3DSAMP_MINFILTER, D3DTEXF_LINEAR), D3DERR_INVALIDCALL);
  // The test has not set this state, so the value is the one the device started with.
  EXPECT_EQ(device_->GetRenderState(D3DRS_ZENABLE, &v), D3D_OK);
  EXPECT_EQ(v, DWORD(D3DZB_TRUE)) << "the device has an automatic depth buffer";
}

TEST_F(StateTest, TransformsAndViewportChecks) {
  ASSERT_EQ(Create(WindowedParams()), D3D_OK);
  D3DMATRIX m = {};
  // One non-zero element is enough to tell a stored matrix from back, which is zeroed afresh on
  // every pass.
  m._11 = 2;
  for (D3DTRANSFORMSTATETYPE t : {D3DTS_VIEW, D3DTS_PROJECTION, D3DTS_WORLD, D3DTS_TEXTURE0, D3DTS_TEXTURE7}) {
    SCOPED_TRACE(t);
    ASSERT_EQ(device_->SetTransform(t, &m), D3D_OK);
    D3DMATRIX back = {};
    ASSERT_EQ(device_->GetTransform(t, &back), D3D_OK);
    EXPECT_EQ(back._11, 2.0f);
  }
  // Only the first world matrix is accepted; the further ones used for vertex blending are
  // refused.
  EXPECT_EQ(device_->SetTransform(D3DTS_WORLD1, &m), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetTransform(D3DTRANSFORMSTATETYPE(1), &m), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetTransform(D3DTS_VIEW, nullptr), D3DERR_INVALIDCALL);

  // 32 + 32 = 64 and 24 + 24 = 48, which reaches the right edge of the target exactly. Moving X to
  // 33 below makes 65 and is refused, so the test depends on WindowedParams giving a width of 64.
  D3DVIEWPORT9 fits = {32, 24, 32, 24, 0, 1};
  EXPECT_EQ(device_->SetViewport(&fits), D3D_OK);
  D3DVIEWPORT9 tooWide = {33, 0, 32, 24, 0, 1};
  EXPECT_EQ(device_->SetViewport(&tooWide), D3DERR_INVALIDCALL);
  // In 32 bits 0xFFFFFFF0 + 0x20 wraps round to 0x10, which would look as if it fitted. The check
  // must refuse it anyway.
  D3DVIEWPORT9 wraps = {0xFFFFFFF0u, 0, 0x20, 24, 0, 1};
  EXPECT_EQ(device_->SetViewport(&wraps), D3DERR_INVALIDCALL);
  D3DVIEWPORT9 vp;
  ASSERT_EQ(device_->GetViewport(&vp), D3D_OK);
  EXPECT_EQ(vp.X, 32u) << "a refused viewport changes nothing";
}

TEST_F(StateTest, LightChecksAndTheDefaultLight) {
  ASSERT_EQ(Create(WindowedParams()), D3D_OK);
  D3DLIGHT9 l = {};
  l.Type = D3DLIGHT_POINT;
  l.Range = 100;
  l.Attenuation0 = 1;
  EXPECT_EQ(device_->SetLight(0, nullptr), D3DERR_INVALIDCALL);
  // A copy of the valid light with one field spoiled, so the refusal is tied to the negative
  // attenuation.
  D3DLIGHT9 bad = l;
  bad.Attenuation1 = -0.5f;
  EXPECT_EQ(device_->SetLight(0, &bad), D3DERR_INVALIDCALL);
  bad.Type = D3DLIGHT_DIRECTIONAL;  // attenuation means nothing to a directional light
  EXPECT_EQ(device_->SetLight(0, &bad), D3D_OK);
  bad.Type = D3DLIGHTTYPE(9);
  EXPECT_EQ(device_->SetLight(0, &bad), D3DERR_INVALIDCALL);
  // Replaces the directional light that the accepted call above left in slot 0.
  ASSERT_EQ(device_->SetLight(0, &l), D3D_OK);
  D3DLIGHT9 got = {};
  ASSERT_EQ(device_->GetLight(0, &got), D3D_OK);
  // Comparing raw bytes works because the struct is made of 4-byte fields with no padding between
  // them.
  EXPECT_EQ(memcmp(&got, &l, sizeof l), 0);

  BOOL on = TRUE;
  EXPECT_EQ(device_->GetLight(3, &got), D3DERR_INVALIDCALL) << "never set";
  EXPECT_EQ(device_->GetLightEnable(3, &on), D3DERR_INVALIDCALL);
  // Enabling a light that was never set creates it: directional, white diffuse, shining along +z.
  // From then on both getters succeed for index 3.
  ASSERT_EQ(device_->LightEnable(3, TRUE), D3D_OK);
  ASSERT_EQ(device_->GetLight(3, &got), D3D_OK);
  EXPECT_EQ(got.Type, D3DLIGHT_DIRECTIONAL);
  EXPECT_EQ(got.Diffuse.r, 1.0f);
  EXPECT_EQ(got.Direction.z, 1.0f);
  ASSERT_EQ(device_->GetLightEnable(3, &on), D3D_OK);
  EXPECT_TRUE(on);
  ASSERT_EQ(device_->LightEnable(3, FALSE), D3D_OK);
  // Switching the light off does not remove it, so the query still succeeds and reports FALSE.
  ASSERT_EQ(device_->GetLightEnable(3, &on), D3D_OK);
  EXPECT_FALSE(on);
}

TEST_F(StateTest, BindingsHoldTheirOwnReferences) {
  ASSERT_EQ(Create(WindowedParams()), D3D_OK);
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  EXPECT_EQ(device_->SetTexture(15, texture), D3D_OK);
  EXPECT_EQ(device_->SetTexture(16, texture), D3DERR_INVALIDCALL);
  // The texture now sits in stages 0 and 15, so it has two bindings to outlive.
  ASSERT_EQ(device_->SetTexture(0, texture), D3D_OK);
  ASSERT_EQ(device_->SetTexture(0, texture), D3D_OK) << "binding it again must not free it";
  // The program's count does not include the device's bindings.
  EXPECT_EQ(texture->AddRef(), 2u);
  EXPECT_EQ(texture->Release(), 1u);
  IDirect3DBaseTexture9* bound = nullptr;
  ASSERT_EQ(device_->GetTexture(0, &bound), D3D_OK);
  EXPECT_EQ(bound, texture);
  // GetTexture hands out a counted reference, which has to be returned before the program's last
  // Release can reach 0.
  bound->Release();
  // Released by the program while bound: still sampled safely, freed when unbound.
  EXPECT_EQ(texture->Release(), 0u);
  EXPECT_EQ(device_->SetTexture(0, nullptr), D3D_OK);
  // Both stages must be cleared; the texture is still held until the second one lets go.
  EXPECT_EQ(device_->SetTexture(15, nullptr), D3D_OK);

  // Something that is not one of this device's textures is refused.
  IDirect3D9* other = Direct3DCreate9(D3D_SDK_VERSION);
  IDirect3DDevice9* otherDevice = nullptr;
  // A local copy, because CreateDevice takes a pointer it may write through.
  D3DPRESENT_PARAMETERS pp = WindowedParams();
  ASSERT_EQ(other->CreateDevice(0, D3DDEVTYPE_HAL, hwnd_, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &otherDevice), D3D_OK);
  IDirect3DTexture9* foreign = nullptr;
  ASSERT_EQ(otherDevice->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &foreign, nullptr), D3D_OK);
  // The texture is valid in itself and differs only in its owner, so ownership is what gets it
  // refused.
  EXPECT_EQ(device_->SetTexture(0, foreign), D3DERR_INVALIDCALL);
  foreign->Release();
  otherDevice->Release();
  other->Release();
}

}  // namespace
}  // namespace d3d9test
