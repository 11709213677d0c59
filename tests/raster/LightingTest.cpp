// Fixed-function lighting read back through the pixels. Transforms are identity (clip space =
// model space) unless a case sets World, and one triangle covers the whole 8x8 target at
// z = 0.5 facing the viewer (normal (0,0,-1)). Lit colours are per vertex, so each case makes all
// three vertices see the same light. Expected values come from the lighting formula; tolerance
// is 1 in 255 (rounding of the final byte).
#include <gtest/gtest.h>

#include <cmath>

#include "RasterTestUtil.h"

using namespace raster;
using rastertest::Channel;
using rastertest::Target;

namespace {

struct Vertex {
  float x, y, z, nx, ny, nz;
  uint32_t diffuse;
};

struct LightingFixture : ::testing::Test {
  Target t{8, 8, format::A8R8G8B8};
  DeviceState s;
  void SetUp() override {
    ResetDeviceState(&s, false, 8, 8);
    s.renderStates[rs::CullMode] = cull::None;
  }
  void SetMaterial(float dr, float dg, float db, float ar = 0, float ag = 0, float ab = 0) {
    s.material = Material{};
    s.material.Diffuse[0] = dr, s.material.Diffuse[1] = dg, s.material.Diffuse[2] = db;
    s.material.Diffuse[3] = 1;
    s.material.Ambient[0] = ar, s.material.Ambient[1] = ag, s.material.Ambient[2] = ab;
  }
  void Directional(float dx, float dy, float dz) {
    Light l{};
    l.Type = light::Directional;
    l.Diffuse[0] = l.Diffuse[1] = l.Diffuse[2] = 1;
    l.Specular[0] = l.Specular[1] = l.Specular[2] = 1;
    l.Direction[0] = dx, l.Direction[1] = dy, l.Direction[2] = dz;
    SetLightAt(&s, 0, l);
    EnableLightAt(&s, 0, true);
  }
  // scale: the triangle is drawn at 1/scale size so a World scale of `scale` fills the target.
  uint32_t DrawLit(uint32_t fvf = fvf::Xyz | fvf::Normal, uint32_t diffuse = 0, float scale = 1) {
    const float k = 1.0f / scale;
    const Vertex v[3] = {{-1 * k, -1 * k, 0.5f * k, 0, 0, -1, diffuse},
                         {3 * k, -1 * k, 0.5f * k, 0, 0, -1, diffuse},
                         {-1 * k, 3 * k, 0.5f * k, 0, 0, -1, diffuse}};
    // The same bytes serve both layouts: with DIFFUSE the colour follows the normal.
    const VertexStream vs{v, sizeof(Vertex), fvf, 3};
    EXPECT_EQ(DrawIndexed(s, t.rt, vs, prim::TriangleList, IndexStream{}, 0, 0, 1), kOk);
    return t.Pixel(3, 3);
  }
};

void ExpectRgb(uint32_t argb, double r, double g, double b) {
  EXPECT_NEAR(double(Channel(argb, 16)), r * 255, 1.0) << std::hex << argb;
  EXPECT_NEAR(double(Channel(argb, 8)), g * 255, 1.0) << std::hex << argb;
  EXPECT_NEAR(double(Channel(argb, 0)), b * 255, 1.0) << std::hex << argb;
}

}  // namespace

TEST_F(LightingFixture, LightingOffGivesWhiteOrTheVertexColour) {
  s.renderStates[rs::Lighting] = 0;
  EXPECT_EQ(DrawLit(), 0xFFFFFFFFu);
  EXPECT_EQ(DrawLit(fvf::Xyz | fvf::Normal | fvf::Diffuse, 0x80123456), 0x80123456u);
}

TEST_F(LightingFixture, NoLightsAndTheZeroMaterialGiveBlack) {
  EXPECT_EQ(DrawLit() & 0xFFFFFF, 0u);
}

TEST_F(LightingFixture, AmbientOnly) {
  // sat(Ca * Ga): material ambient (1, 0.5, 0) times D3DRS_AMBIENT 0x336699.
  s.renderStates[rs::Ambient] = 0x00336699;
  SetMaterial(0, 0, 0, 1, 0.5f, 0);
  ExpectRgb(DrawLit(), 0x33 / 255.0, 0.5 * 0x66 / 255.0, 0);
}

TEST_F(LightingFixture, DiffuseAtKnownAngles) {
  SetMaterial(1, 1, 1);
  const double pi = 3.14159265358979;
  for (double deg : {0.0, 60.0, 80.0, 100.0}) {
    // Direction points away from the light; N = (0,0,-1), so N.L = cos(angle from +z).
    const double a = deg * pi / 180;
    Directional(float(std::sin(a)), 0, float(std::cos(a)));
    const double expect = std::max(0.0, std::cos(a));
    ExpectRgb(DrawLit(), expect, expect, expect);
  }
}

TEST_F(LightingFixture, WorldScaleShrinksNormalsUnlessNormalized) {
  SetMaterial(1, 1, 1);
  Directional(0, 0, 1);
  for (int i = 0; i < 16; ++i) s.world[i] = (i % 5 == 0) ? 5.0f : 0.0f;
  s.world[15] = 1;
  ExpectRgb(DrawLit(fvf::Xyz | fvf::Normal, 0, 5), 0.2, 0.2, 0.2);
  s.renderStates[rs::NormalizeNormals] = 1;
  ExpectRgb(DrawLit(fvf::Xyz | fvf::Normal, 0, 5), 1, 1, 1);
}

TEST_F(LightingFixture, VertexColoursFollowColorVertex) {
  SetMaterial(1, 0, 0);
  Directional(0, 0, 1);
  const uint32_t withColour = fvf::Xyz | fvf::Normal | fvf::Diffuse;
  ExpectRgb(DrawLit(withColour, 0xFF00FF00), 0, 1, 0);  // COLOR1: the vertex diffuse
  s.renderStates[rs::ColorVertex] = 0;
  ExpectRgb(DrawLit(withColour, 0xFF00FF00), 1, 0, 0);  // all from the material
  s.renderStates[rs::ColorVertex] = 1;
  ExpectRgb(DrawLit(), 1, 0, 0);  // no vertex colour: the material stands in
  // Alpha is the diffuse source's, untouched by light.
  EXPECT_EQ(DrawLit(withColour, 0x8000FF00) >> 24, 0x80u);
}

TEST_F(LightingFixture, PointLightRangeAndAttenuation) {
  // The light sits on the axis through the triangle's circumcentre (1, 1), 1 unit in front, so
  // each vertex is at distance 3. Only its ambient term is non-zero.
  SetMaterial(0, 0, 0, 1, 1, 1);
  Light l{};
  l.Type = light::Point;
  l.Ambient[0] = l.Ambient[1] = l.Ambient[2] = 1;
  l.Position[0] = 1, l.Position[1] = 1, l.Position[2] = -0.5f;
  l.Attenuation0 = 1;
  struct Case {
    float range, a1, a2;
    double expect;
  } cases[] = {
      {2.9f, 0, 0, 0.0},         // out of range: nothing at all, not even ambient
      {3.1f, 0, 0, 1.0},         // in range, no falloff with distance
      {3.1f, 1, 0, 1.0 / 4.0},   // 1 / (1 + d)
      {3.1f, 0, 1, 1.0 / 10.0},  // 1 / (1 + d^2)
  };
  for (const Case& c : cases) {
    l.Range = c.range;
    l.Attenuation1 = c.a1;
    l.Attenuation2 = c.a2;
    SetLightAt(&s, 2, l);
    EnableLightAt(&s, 2, true);
    ExpectRgb(DrawLit(), c.expect, c.expect, c.expect);
  }
}

TEST_F(LightingFixture, SpecularOnlyWhenEnabled) {
  // Diffuse material black, specular blue with Power 10; the light comes from 60 degrees off the
  // view axis. With LOCALVIEWER off E = (0,0,-1), so N.H = cos(30 degrees).
  SetMaterial(0, 0, 0);
  s.material.Specular[2] = 1;
  s.material.Power = 10;
  s.renderStates[rs::LocalViewer] = 0;
  const double pi = 3.14159265358979;
  Directional(float(std::sin(pi / 3)), 0, float(std::cos(pi / 3)));
  EXPECT_EQ(DrawLit() & 0xFFFFFF, 0u);
  s.renderStates[rs::SpecularEnable] = 1;
  ExpectRgb(DrawLit(), 0, 0, std::pow(std::cos(pi / 6), 10));
  // Head-on: N.H = 1.
  Directional(0, 0, 1);
  ExpectRgb(DrawLit(), 0, 0, 1);
}

TEST_F(LightingFixture, DefaultLightFromLightEnableAlone) {
  SetMaterial(0, 0, 1);
  EnableLightAt(&s, 7, true);  // directional along +z, white
  ExpectRgb(DrawLit(), 0, 0, 1);
}
