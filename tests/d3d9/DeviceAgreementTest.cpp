// The GL device draws what the software device draws: one small lit, textured, overlapping scene
// under a table of states, drawn on both devices in one process and compared pixel by pixel.
// On Mesa's llvmpipe the rasterisation rules are the same, so mostly colour rounding differs: a
// channel one level apart here and there (lighting in the shader), or anywhere where GL blends
// (in its own fixed-point arithmetic). llvmpipe clips triangles that reach past the viewport itself, which can move an
// edge pixel of one of them (one pixel of this scene).
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <functional>

#include "D3D9Fixture.h"
#include "gl/GlBackend.h"

namespace d3d9test {
namespace {

struct LitVertex {
  float x, y, z;
  float nx, ny, nz;
  D3DCOLOR colour;
  float u, v;
};
constexpr DWORD kLitFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct ScreenVertex {
  float x, y, z, rhw;
  D3DCOLOR colour;
  float u, v;
};
constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

constexpr int kWidth = 64, kHeight = 48;

D3DMATRIX Identity() {
  D3DMATRIX m = {};
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}

// A left-handed perspective projection looking down +z.
D3DMATRIX Perspective() {
  D3DMATRIX m = {};
  const float zn = 0.5f, zf = 20.0f, h = 1.0f / tanf(0.5f), w = h * kHeight / kWidth;
  m._11 = w;
  m._22 = h;
  m._33 = zf / (zf - zn);
  m._34 = 1.0f;
  m._43 = -zn * zf / (zf - zn);
  return m;
}

// A 4x4 texture with an alpha ramp, so address modes, alpha and colour operations all show.
void FillTexture(IDirect3DTexture9* t) {
  D3DLOCKED_RECT lr;
  ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      const uint32_t a = uint32_t(40 + 60 * x), r = uint32_t(255 - 50 * y), g = uint32_t(30 + 70 * x),
                     b = uint32_t((x + y) & 1 ? 220 : 20);
      reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch)[x] =
          (a << 24) | (r << 16) | (g << 8) | b;
    }
  ASSERT_EQ(t->UnlockRect(0), D3D_OK);
}

// A bumpy grid in front of the camera (two overlapping layers), drawn indexed from buffers, and
// pretransformed triangles drawn from memory: a fan over one corner, a pair in another.
void DrawScene(IDirect3DDevice9* d) {
  std::vector<LitVertex> v;
  std::vector<uint16_t> idx;
  for (int layer = 0; layer < 2; ++layer) {
    const uint16_t base = uint16_t(v.size());
    for (int j = 0; j <= 6; ++j)
      for (int i = 0; i <= 8; ++i) {
        const float x = -2.0f + 0.5f * i + 0.3f * layer, y = 1.5f - 0.5f * j;
        const float z = 3.0f + 0.4f * sinf(1.3f * i + 0.7f * j) + 0.6f * layer;
        const float nx = 0.4f * cosf(1.3f * i), ny = 0.3f * sinf(0.7f * j), nz = -1.0f;
        const D3DCOLOR c = D3DCOLOR(0x80000000u | (uint32_t(30 * i) << 16) | (uint32_t(40 * j) << 8) |
                                    uint32_t(layer ? 200 : 60));
        v.push_back({x, y, z, nx, ny, nz, c, -0.6f + 0.3f * i, -0.4f + 0.35f * j});
      }
    for (int j = 0; j < 6; ++j)
      for (int i = 0; i < 8; ++i) {
        const uint16_t a = uint16_t(base + j * 9 + i), b = uint16_t(a + 1), c = uint16_t(a + 9),
                       e = uint16_t(a + 10);
        // Both windings, so the cull modes matter.
        if ((i + j) & 1) idx.insert(idx.end(), {a, b, c, b, e, c});
        else idx.insert(idx.end(), {a, c, b, b, c, e});
      }
  }
  IDirect3DVertexBuffer9* vb = nullptr;
  IDirect3DIndexBuffer9* ib = nullptr;
  ASSERT_EQ(d->CreateVertexBuffer(UINT(v.size() * sizeof(LitVertex)), 0, kLitFvf, D3DPOOL_MANAGED, &vb, nullptr), D3D_OK);
  ASSERT_EQ(d->CreateIndexBuffer(UINT(idx.size() * 2), 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr), D3D_OK);
  void* p = nullptr;
  ASSERT_EQ(vb->Lock(0, 0, &p, 0), D3D_OK);
  memcpy(p, v.data(), v.size() * sizeof(LitVertex));
  vb->Unlock();
  ASSERT_EQ(ib->Lock(0, 0, &p, 0), D3D_OK);
  memcpy(p, idx.data(), idx.size() * 2);
  ib->Unlock();
  d->SetFVF(kLitFvf);
  d->SetStreamSource(0, vb, 0, sizeof(LitVertex));
  d->SetIndices(ib);
  const UINT half = UINT(idx.size() / 2);
  // The second layer through a base vertex, as a mesh's subsets come.
  EXPECT_EQ(d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 63, 0, half / 3), D3D_OK);
  EXPECT_EQ(d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 63, 63, half, half / 3), D3D_OK);
  const ScreenVertex fan[4] = {{2, 2, 0.2f, 1, 0xC0FF8040, 0, 0}, {30, 4, 0.2f, 1, 0x4040FF80, 1, 0},
                               {26, 20, 0.9f, 0.5f, 0xFF2020FF, 1, 1}, {3, 18, 0.9f, 0.5f, 0x80FFFFFF, 0, 1}};
  d->SetFVF(kScreenFvf);
  EXPECT_EQ(d->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, fan, sizeof(ScreenVertex)), D3D_OK);
  // Two triangles in the lower right, the second with a vertex beyond what a screen position
  // may be: the software device drops that one, and so must GL (which would draw a part).
  const ScreenVertex pair[6] = {{40, 30, 0.1f, 1, 0xFFFFFF00, 0, 0}, {62, 30, 0.1f, 1, 0xFFFFFF00, 1, 0},
                                {40, 46, 0.1f, 1, 0xFFFFFF00, 0, 1}, {62, 32, 0.1f, 1, 0xFF00FFFF, 1, 0},
                                {40000, 46, 0.1f, 1, 0xFF00FFFF, 1, 1}, {42, 46, 0.1f, 1, 0xFF00FFFF, 0, 1}};
  EXPECT_EQ(d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, pair, sizeof(ScreenVertex)), D3D_OK);
  vb->Release();
  ib->Release();
}

void PointLight(IDirect3DDevice9* d) {
  D3DLIGHT9 l = {};
  l.Type = D3DLIGHT_POINT;
  l.Diffuse = {1.0f, 0.9f, 0.8f, 1.0f};
  l.Specular = {0.6f, 0.6f, 1.0f, 1.0f};
  l.Ambient = {0.1f, 0.1f, 0.2f, 1.0f};
  l.Position = {-0.5f, 0.5f, 0.5f};
  l.Range = 4.0f;
  l.Attenuation0 = 0.2f;
  l.Attenuation1 = 0.3f;
  d->SetLight(0, &l);
  d->LightEnable(0, TRUE);
}

void Material(IDirect3DDevice9* d) {
  D3DMATERIAL9 m = {};
  m.Diffuse = {0.9f, 0.8f, 0.7f, 0.6f};
  m.Ambient = {0.5f, 0.5f, 0.5f, 1.0f};
  m.Specular = {1.0f, 1.0f, 1.0f, 1.0f};
  m.Emissive = {0.05f, 0.0f, 0.1f, 0.0f};
  m.Power = 12.0f;
  d->SetMaterial(&m);
}

struct Case {
  const char* name;
  D3DFORMAT format;
  std::function<void(IDirect3DDevice9*)> states;
  // GL blends in its own fixed-point arithmetic: any pixel may be a level apart.
  bool blends = false;
};

const Case kCases[] = {
    {"unlit vertex colours", D3DFMT_X8R8G8B8, [](IDirect3DDevice9* d) { d->SetRenderState(D3DRS_LIGHTING, FALSE); }},
    {"point light in 5:6:5", D3DFMT_R5G6B5, [](IDirect3DDevice9* d) { PointLight(d); }},
    {"point light, specular, local viewer", D3DFMT_X8R8G8B8,
     [](IDirect3DDevice9* d) {
       PointLight(d);
       d->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
       d->SetRenderState(D3DRS_AMBIENT, 0x00302010);
     }},
    {"spot and directional lights, vertex colour sources", D3DFMT_X8R8G8B8,
     [](IDirect3DDevice9* d) {
       D3DLIGHT9 s = {};
       s.Type = D3DLIGHT_SPOT;
       s.Diffuse = {1, 1, 1, 1};
       s.Position = {0, 0, 0};
       s.Direction = {0.1f, -0.1f, 1};
       s.Range = 10;
       s.Attenuation0 = 1;
       s.Theta = 0.3f;
       s.Phi = 0.8f;
       s.Falloff = 2.0f;
       d->SetLight(1, &s);
       d->LightEnable(1, TRUE);
       D3DLIGHT9 dir = {};
       dir.Type = D3DLIGHT_DIRECTIONAL;
       dir.Diffuse = {0.2f, 0.4f, 0.2f, 1};
       dir.Direction = {1, -1, 1};
       d->SetLight(4, &dir);
       d->LightEnable(4, TRUE);
       d->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
       d->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR1);
       d->SetRenderState(D3DRS_AMBIENT, 0x00404040);
     }},
    {"scaled world, normalised normals", D3DFMT_X8R8G8B8,
     [](IDirect3DDevice9* d) {
       PointLight(d);
       D3DMATRIX w = Identity();
       w._11 = w._22 = w._33 = 0.8f;
       d->SetTransform(D3DTS_WORLD, &w);
       d->SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
     }},
    {"texture modulate, wrap", D3DFMT_X8R8G8B8, [](IDirect3DDevice9* d) { d->SetRenderState(D3DRS_LIGHTING, FALSE); }},
    {"texture, mirror and border, 5:6:5", D3DFMT_R5G6B5,
     [](IDirect3DDevice9* d) {
       PointLight(d);
       d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
       d->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_BORDER);
       d->SetSamplerState(0, D3DSAMP_BORDERCOLOR, 0xFF20C040);
     }},
    {"clamp, add signed, texture-alpha blend of the alpha", D3DFMT_A8R8G8B8,
     [](IDirect3DDevice9* d) {
       d->SetRenderState(D3DRS_LIGHTING, FALSE);
       d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
       d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADDSIGNED);
       d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTEXTUREOP(13) /* BLENDTEXTUREALPHA */);
       d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
       d->SetRenderState(D3DRS_TEXTUREFACTOR, 0x80102030);
     }},
    {"dot product and lerp arguments with modifiers", D3DFMT_X8R8G8B8,
     [](IDirect3DDevice9* d) {
       d->SetRenderState(D3DRS_LIGHTING, FALSE);
       d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTEXTUREOP(26) /* LERP */);
       d->SetTextureStageState(0, D3DTSS_COLORARG0, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE);
       d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE | D3DTA_COMPLEMENT);
     }},
    {"alpha test and alpha blending", D3DFMT_X8R8G8B8,
     [](IDirect3DDevice9* d) {
       PointLight(d);
       d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
       d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
       d->SetRenderState(D3DRS_ALPHAREF, 70);
       d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
       d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
       d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
     },
     true},
    {"cull clockwise, depth GREATER without writes", D3DFMT_X8R8G8B8,
     [](IDirect3DDevice9* d) {
       d->SetRenderState(D3DRS_LIGHTING, FALSE);
       d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
       d->SetRenderState(D3DRS_ZFUNC, D3DCMP_GREATER);
       d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
     }},
    {"no culling, flat shading, a depth range", D3DFMT_R5G6B5,
     [](IDirect3DDevice9* d) {
       PointLight(d);
       d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
       d->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
       D3DVIEWPORT9 vp = {0, 0, kWidth, kHeight, 0.2f, 0.7f};
       d->SetViewport(&vp);
     }},
    {"viewport, scissor rectangle, colour write mask", D3DFMT_X8R8G8B8,
     [](IDirect3DDevice9* d) {
       PointLight(d);
       D3DVIEWPORT9 vp = {6, 4, 50, 40, 0.0f, 1.0f};
       d->SetViewport(&vp);
       d->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
       d->SetRenderState(D3DRS_COLORWRITEENABLE, 1 | 4 /* red and blue */);
     }},
};

// Rows of 0x00RRGGBB (or the 5:6:5 value) for the case on the device TESSAROK_DEVICE names.
class DeviceAgreementTest : public D3D9Test {
 protected:
  std::vector<uint32_t> Draw(const char* device, const Case& c) {
    setenv("TESSAROK_DEVICE", device, 1);
    // A windowed device takes the desktop's format: 5:6:5 is drawn full screen, in a corner.
    D3DPRESENT_PARAMETERS pp = c.format == D3DFMT_R5G6B5 ? FullScreenParams() : WindowedParams(kWidth, kHeight);
    pp.BackBufferFormat = c.format;
    EXPECT_EQ(Create(pp), D3D_OK);
    unsetenv("TESSAROK_DEVICE");
    std::vector<uint32_t> picture;
    if (!device_) return picture;
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    FillTexture(texture);
    device_->SetTexture(0, texture);
    const D3DMATRIX view = Identity(), projection = Perspective();
    device_->SetTransform(D3DTS_VIEW, &view);
    device_->SetTransform(D3DTS_PROJECTION, &projection);
    Material(device_);
    D3DVIEWPORT9 corner = {0, 0, kWidth, kHeight, 0.0f, 1.0f};
    device_->SetViewport(&corner);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x40203080, 1.0f, 0);
    c.states(device_);
    device_->BeginScene();
    DrawScene(device_);
    device_->EndScene();
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) picture.push_back(BackPixel(x, y));
    texture->Release();
    device_->Release();
    device_ = nullptr;
    return picture;
  }
};

// Channel differences in levels of the format (5:6:5 or 8 bits).
int LargestStep(uint32_t a, uint32_t b, bool r565) {
  const int shifts565[3] = {11, 5, 0}, masks565[3] = {31, 63, 31};
  int worst = 0;
  for (int k = 0; k < 3; ++k) {
    const int ca = r565 ? int((a >> shifts565[k]) & masks565[k]) : int((a >> (16 - 8 * k)) & 0xFF);
    const int cb = r565 ? int((b >> shifts565[k]) & masks565[k]) : int((b >> (16 - 8 * k)) & 0xFF);
    worst = std::max(worst, abs(ca - cb));
  }
  return worst;
}

TEST_F(DeviceAgreementTest, TheGlDeviceDrawsEveryStateAsTheSoftwareDeviceDoes) {
  for (const Case& c : kCases) {
    const std::vector<uint32_t> soft = Draw("software", c), gl = Draw("gl", c);
    ASSERT_EQ(soft.size(), size_t(kWidth * kHeight)) << c.name;
    ASSERT_EQ(gl.size(), soft.size()) << c.name;
    const bool r565 = c.format == D3DFMT_R5G6B5;
    int differ = 0, far = 0;
    for (size_t i = 0; i < soft.size(); ++i) {
      const int step = LargestStep(soft[i], gl[i], r565);
      differ += step > 0;
      far += step > 1;
    }
    EXPECT_LE(far, 2) << c.name;
    if (!c.blends) {
      EXPECT_LE(differ, int(soft.size()) / 50) << c.name;
    }
    printf("%-55s %4d of %zu pixels differ, %d by more than one level\n", c.name, differ, soft.size(), far);
  }
}

TEST_F(DeviceAgreementTest, TheGlDeviceUploadsAResourceOnceAndAgainOnlyAfterAWritingLock) {
  setenv("TESSAROK_DEVICE", "gl", 1);
  ASSERT_EQ(Create(WindowedParams(kWidth, kHeight)), D3D_OK);
  unsetenv("TESSAROK_DEVICE");
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  FillTexture(texture);
  device_->SetTexture(0, texture);
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  const uint64_t before = gl::Uploads();
  for (int frame = 0; frame < 3; ++frame) DrawScene(device_);
  // DrawScene makes its vertex and index buffer anew each time and draws from each twice: two
  // uploads a scene, and the texture once.
  EXPECT_EQ(gl::Uploads() - before, 3 * 2 + 1u);
  D3DLOCKED_RECT lr;
  ASSERT_EQ(texture->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
  texture->UnlockRect(0);
  DrawScene(device_);
  EXPECT_EQ(gl::Uploads() - before, 4 * 2 + 1u) << "a read-only lock changes nothing";
  FillTexture(texture);
  DrawScene(device_);
  EXPECT_EQ(gl::Uploads() - before, 5 * 2 + 2u);
  texture->Release();
}

}  // namespace
}  // namespace d3d9test
