// Depth test and write, and clipping at the near and far planes.
#include <gtest/gtest.h>

#include "RasterTestUtil.h"

using namespace raster;
using rastertest::Draw;
using rastertest::Target;
using rastertest::TVertex;
using rastertest::kTVertexFvf;

namespace {

struct DepthFixture : ::testing::Test {
  Target t{8, 8};
  DeviceState s;
  void SetUp() override {
    ResetDeviceState(&s, true, 8, 8);
    Clear(s, t.rt, clearflag::Target | clearflag::ZBuffer, 0, 1.0f, 0);
  }
  // A square over the whole target at depth z.
  void Square(float z, uint32_t color) {
    const TVertex v[4] = {{-1, -1, z, 1, color, 0, 0}, {9, -1, z, 1, color, 0, 0},
                          {-1, 9, z, 1, color, 0, 0}, {9, 9, z, 1, color, 0, 0}};
    ASSERT_EQ(Draw(s, t, kTVertexFvf, v, 4, prim::TriangleStrip, 2), kOk);
  }
};

}  // namespace

TEST_F(DepthFixture, NearerWinsInEitherOrder) {
  Square(0.6f, 0xFFFF0000);
  Square(0.4f, 0xFF00FF00);
  EXPECT_EQ(t.Pixel(3, 3), 0xFF00FF00u);
  Square(0.6f, 0xFF0000FF);
  EXPECT_EQ(t.Pixel(3, 3), 0xFF00FF00u);
  EXPECT_EQ(t.Depth24(3, 3), uint32_t(0.4f * 16777215.0f + 0.5f));
}

TEST_F(DepthFixture, EveryCompareFunctionAgainstEqualNearerAndFarther) {
  // Stored depth 0.5; the square arrives at 0.25 (nearer), 0.5 (equal) or 0.75 (farther).
  struct Case {
    uint32_t func;
    bool nearer, equal, farther;
  } cases[] = {
      {cmp::Never, false, false, false},       {cmp::Less, true, false, false},
      {cmp::Equal, false, true, false},        {cmp::LessEqual, true, true, false},
      {cmp::Greater, false, false, true},      {cmp::NotEqual, true, false, true},
      {cmp::GreaterEqual, false, true, true},  {cmp::Always, true, true, true},
  };
  for (const Case& c : cases) {
    const float zs[3] = {0.25f, 0.5f, 0.75f};
    const bool pass[3] = {c.nearer, c.equal, c.farther};
    for (int k = 0; k < 3; ++k) {
      s.renderStates[rs::ZFunc] = cmp::Always;
      Square(0.5f, 0xFF000000);
      s.renderStates[rs::ZFunc] = c.func;
      Square(zs[k], 0xFFFFFFFF);
      EXPECT_EQ(t.Pixel(2, 5) == 0xFFFFFFFFu, pass[k]) << "func " << c.func << " z " << zs[k];
    }
  }
}

TEST_F(DepthFixture, WriteAndEnableSwitches) {
  Square(0.5f, 0xFF000000);
  s.renderStates[rs::ZWriteEnable] = 0;
  Square(0.25f, 0xFFFFFFFF);  // drawn, depth kept
  EXPECT_EQ(t.Pixel(1, 1), 0xFFFFFFFFu);
  EXPECT_EQ(t.Depth24(1, 1), uint32_t(0.5f * 16777215.0f + 0.5f));
  s.renderStates[rs::ZWriteEnable] = 1;
  s.renderStates[rs::ZEnable] = zb::False;
  Square(0.9f, 0xFF00FF00);  // no test, no write
  EXPECT_EQ(t.Pixel(1, 1), 0xFF00FF00u);
  EXPECT_EQ(t.Depth24(1, 1), uint32_t(0.5f * 16777215.0f + 0.5f));
}

namespace {

// A camera at the origin looking down +z (identity view), 90 degree field of view, drawing a floor
// at y = -1 that runs from z = zFrom to z = zTo.
struct FloorFixture : ::testing::Test {
  static constexpr int kSize = 200;
  Target t{kSize, kSize};
  DeviceState s;
  void SetUp() override {
    ResetDeviceState(&s, true, kSize, kSize);
    s.renderStates[rs::Lighting] = 0;
    s.renderStates[rs::CullMode] = cull::None;
    Clear(s, t.rt, clearflag::Target | clearflag::ZBuffer, 0, 1.0f, 0);
  }
  void Floor(float zn, float zf, float zFrom, float zTo) {
    rastertest::PerspectiveFovLH(s.projection, 3.14159265f / 2, 1.0f, zn, zf);
    struct V {
      float x, y, z;
      uint32_t c;
    } v[3] = {{-4 * zTo, -1, zTo, 0xFFFFFFFF}, {4 * zTo, -1, zTo, 0xFFFFFFFF},
              {0, -1, zFrom, 0xFFFFFFFF}};
    const VertexStream vs{v, sizeof(V), fvf::Xyz | fvf::Diffuse, 3};
    ASSERT_EQ(DrawIndexed(s, t.rt, vs, prim::TriangleList, IndexStream{}, 0, 0, 1), kOk);
  }
  bool Drawn(int x, int y) const { return t.Pixel(x, y) != 0; }
};

}  // namespace

TEST_F(FloorFixture, TriangleThroughTheNearPlaneIsClippedNotDroppedOrWrapped) {
  // One corner lies behind the eye (w < 0). The floor at camera depth z shows on row
  // 100 * (1 + 1/z); the part nearer than zn = 1 falls below the bottom row.
  Floor(1.0f, 100.0f, -5.0f, 10.0f);
  EXPECT_TRUE(Drawn(100, 199));  // just behind the near plane: still drawn
  EXPECT_TRUE(Drawn(100, 120));  // z = 5
  EXPECT_FALSE(Drawn(100, 105)); // beyond the far corner (z = 10 is row 110)
  for (int y = 0; y < 100; ++y)  // a wrapped, unclipped corner would show above the horizon
    for (int x = 0; x < kSize; ++x) ASSERT_FALSE(Drawn(x, y)) << x << "," << y;
  // Depth is z/w: 0 at the near plane. Row 199 is z = 1.0101, depth 100/99 * (1 - 1/z) = 0.0101.
  EXPECT_NEAR(t.Depth24(100, 199) / 16777215.0, 0.0101, 0.0005);

  // The near plane further out, at zn = 5 (row 120), the floor starting in front of the eye at
  // z = 1: the cut is in the picture. Its near part would fill rows 121..199 of the middle
  // columns; drawn, it stops at the cut with depth close to 0 there.
  Clear(s, t.rt, clearflag::Target | clearflag::ZBuffer, 0, 1.0f, 0);
  Floor(5.0f, 100.0f, 1.0f, 10.0f);
  EXPECT_TRUE(Drawn(100, 110));  // z = 10
  EXPECT_TRUE(Drawn(100, 119));  // z = 5.26
  for (int y = 121; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) ASSERT_FALSE(Drawn(x, y)) << x << "," << y;
  // Row 119: depth 100/95 * (1 - 5/z) = 0.0526.
  EXPECT_NEAR(t.Depth24(100, 119) / 16777215.0, 0.0526, 0.003);
}

TEST_F(FloorFixture, TriangleThroughTheFarPlaneIsClipped) {
  // Far plane at z = 50, on row 102; the floor reaches z = 200 (row 100.5).
  Floor(1.0f, 50.0f, 5.0f, 200.0f);
  EXPECT_TRUE(Drawn(100, 103));  // z = 33
  EXPECT_TRUE(Drawn(100, 115));  // z = 6.7
  EXPECT_FALSE(Drawn(100, 125)); // z = 4: before the floor starts
  EXPECT_FALSE(Drawn(100, 101)); // z = 100: beyond the far plane
  EXPECT_FALSE(Drawn(100, 100));
}

TEST_F(FloorFixture, TriangleWhollyBehindTheEyeDrawsNothing) {
  Floor(1.0f, 100.0f, -20.0f, -5.0f);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) ASSERT_FALSE(Drawn(x, y)) << x << "," << y;
}
