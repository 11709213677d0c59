// Coverage: the top-left fill rule, pixel centres, culling, viewport confinement, strips and fans.
#include <gtest/gtest.h>

#include <cmath>

#include "RasterTestUtil.h"

using namespace raster;
using rastertest::Draw;
using rastertest::Target;
using rastertest::TVertex;
using rastertest::kTVertexFvf;

namespace {

// Untextured, unlit, no depth, nothing culled, and every draw adds its blue to the target, so a
// pixel's blue counts how often it was drawn.
struct CountingFixture : ::testing::Test {
  Target t{24, 24};
  DeviceState s;
  void SetUp() override {
    ResetDeviceState(&s, false, 24, 24);
    s.renderStates[rs::CullMode] = cull::None;
    s.renderStates[rs::AlphaBlendEnable] = 1;
    s.renderStates[rs::SrcBlend] = blend::One;
    s.renderStates[rs::DestBlend] = blend::One;
  }
  void Tri(float x0, float y0, float x1, float y1, float x2, float y2) {
    const TVertex v[3] = {{x0, y0, 0.5f, 1, 0x01, 0, 0}, {x1, y1, 0.5f, 1, 0x01, 0, 0},
                          {x2, y2, 0.5f, 1, 0x01, 0, 0}};
    ASSERT_EQ(Draw(s, t, kTVertexFvf, v, 3, prim::TriangleList, 1), kOk);
  }
  int Count(int x, int y) const { return int(t.Pixel(x, y) & 0xFF); }
};

// Where a point lies against a convex polygon: +1 strictly inside, -1 strictly outside, 0 within
// eps of an edge (the fill rule decides those).
int Side(const float (*p)[2], int n, float x, float y) {
  bool allIn = true;
  for (int i = 0; i < n; ++i) {
    const float* a = p[i];
    const float* b = p[(i + 1) % n];
    const float ex = b[0] - a[0], ey = b[1] - a[1];
    const float d = (ex * (y - a[1]) - ey * (x - a[0])) / std::sqrt(ex * ex + ey * ey);
    if (d < -1e-3f) return -1;
    if (d < 1e-3f) allIn = false;
  }
  return allIn ? 1 : 0;
}

}  // namespace

TEST_F(CountingFixture, SharedEdgesAreDrawnOnce) {
  // Clockwise quads (y down), split along a diagonal; corners on pixel centres, on pixel edges and
  // in between.
  const float quads[][4][2] = {
      {{0, 0}, {4, 0}, {4, 4}, {0, 4}},
      {{1, 1}, {9, 1}, {9, 6}, {1, 6}},
      {{2.5f, 1.5f}, {11.5f, 2.5f}, {10.5f, 9.5f}, {1.5f, 8.5f}},
      {{3.3f, 0.7f}, {17.9f, 4.1f}, {15.2f, 19.6f}, {0.4f, 13.3f}},
      {{5, 2}, {21, 5}, {20, 21}, {2, 20}},
  };
  for (const auto& q : quads) {
    SCOPED_TRACE(q[0][0]);
    t.Fill(0);
    Tri(q[0][0], q[0][1], q[1][0], q[1][1], q[2][0], q[2][1]);
    Tri(q[0][0], q[0][1], q[2][0], q[2][1], q[3][0], q[3][1]);
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x) {
        const int c = Count(x, y);
        ASSERT_LE(c, 1) << x << "," << y;
        const int side = Side(q, 4, float(x), float(y));
        if (side != 0) {
          ASSERT_EQ(c, side > 0 ? 1 : 0) << x << "," << y;
        }
      }
  }
}

TEST_F(CountingFixture, PixelCentresAreAtIntegers) {
  // A square from (0,0) to (4,4) covers pixels 0..3: its left and top edges are in, its right and
  // bottom edges out.
  Tri(0, 0, 4, 0, 4, 4);
  Tri(0, 0, 4, 4, 0, 4);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(Count(x, y), (x < 4 && y < 4) ? 1 : 0) << x << "," << y;
}

TEST_F(CountingFixture, FanAroundAPixelCentreCoversItOnce) {
  // Twelve triangles meeting at the centre of pixel (12, 12); every edge is shared.
  const float cx = 12, cy = 12, r = 9;
  const int n = 12;
  float ring[n][2];
  for (int i = 0; i < n; ++i) {
    const float a = 6.2831853f * i / n;
    ring[i][0] = cx + r * std::cos(a);
    ring[i][1] = cy + r * std::sin(a);
  }
  for (int i = 0; i < n; ++i) {
    const int j = (i + 1) % n;
    Tri(cx, cy, ring[i][0], ring[i][1], ring[j][0], ring[j][1]);
  }
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) {
      ASSERT_LE(Count(x, y), 1) << x << "," << y;
      if (Side(ring, n, float(x), float(y)) > 0) {
        ASSERT_EQ(Count(x, y), 1) << x << "," << y;
      }
    }
  EXPECT_EQ(Count(12, 12), 1);
}

TEST_F(CountingFixture, DrawingIsConfinedToTheViewportAndScissor) {
  s.viewport = Viewport{4, 6, 10, 5, 0.0f, 1.0f};
  Tri(-100, -100, 300, -100, -100, 300);
  s.viewport = Viewport{0, 0, 24, 24, 0.0f, 1.0f};
  s.renderStates[rs::ScissorTestEnable] = 1;
  s.scissor = ScissorRect{20, 20, 22, 23};
  Tri(-100, -100, 300, -100, -100, 300);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) {
      const bool inView = x >= 4 && x < 14 && y >= 6 && y < 11;
      const bool inScissor = x >= 20 && x < 22 && y >= 20 && y < 23;
      EXPECT_EQ(Count(x, y), (inView || inScissor) ? 1 : 0) << x << "," << y;
    }
}

TEST(Culling, EachModeAndWinding) {
  // (2,2) (12,2) (2,12) runs clockwise on screen (y down).
  struct Case {
    uint32_t mode;
    bool clockwise;
    bool drawn;
  } cases[] = {
      {cull::CCW, true, true},  {cull::CCW, false, false}, {cull::CW, true, false},
      {cull::CW, false, true},  {cull::None, true, true},  {cull::None, false, true},
  };
  for (const Case& c : cases) {
    Target t(16, 16);
    DeviceState s;
    ResetDeviceState(&s, false, 16, 16);
    s.renderStates[rs::CullMode] = c.mode;
    TVertex v[3] = {{2, 2, 0, 1, 0xFFFFFFFF, 0, 0}, {12, 2, 0, 1, 0xFFFFFFFF, 0, 0},
                    {2, 12, 0, 1, 0xFFFFFFFF, 0, 0}};
    if (!c.clockwise) std::swap(v[1], v[2]);
    ASSERT_EQ(Draw(s, t, kTVertexFvf, v, 3, prim::TriangleList, 1), kOk);
    EXPECT_EQ(t.Pixel(4, 4) != 0, c.drawn) << c.mode << " " << c.clockwise;
  }
}

TEST(Culling, StripsAndFansKeepTheirWinding) {
  // A clockwise strip quad and a clockwise fan: with the default CCW culling every triangle stays.
  Target t(16, 16);
  DeviceState s;
  ResetDeviceState(&s, false, 16, 16);
  const TVertex strip[4] = {{1, 1, 0, 1, 0xFFFFFFFF, 0, 0}, {7, 1, 0, 1, 0xFFFFFFFF, 0, 0},
                            {1, 7, 0, 1, 0xFFFFFFFF, 0, 0}, {7, 7, 0, 1, 0xFFFFFFFF, 0, 0}};
  ASSERT_EQ(Draw(s, t, kTVertexFvf, strip, 4, prim::TriangleStrip, 2), kOk);
  const TVertex fan[4] = {{9, 9, 0, 1, 0xFFFFFFFF, 0, 0}, {15, 9, 0, 1, 0xFFFFFFFF, 0, 0},
                          {15, 15, 0, 1, 0xFFFFFFFF, 0, 0}, {9, 15, 0, 1, 0xFFFFFFFF, 0, 0}};
  ASSERT_EQ(Draw(s, t, kTVertexFvf, fan, 4, prim::TriangleFan, 2), kOk);
  for (int y = 1; y < 7; ++y)
    for (int x = 1; x < 7; ++x) EXPECT_NE(t.Pixel(x, y), 0u) << x << "," << y;
  for (int y = 9; y < 15; ++y)
    for (int x = 9; x < 15; ++x) EXPECT_NE(t.Pixel(x, y), 0u) << x << "," << y;
}

TEST(Shading, FlatUsesTheFirstVertexGouraudInterpolates) {
  Target t(16, 16);
  DeviceState s;
  ResetDeviceState(&s, false, 16, 16);
  const TVertex v[3] = {{0, 0, 0, 1, 0xFFFF0000, 0, 0}, {16, 0, 0, 1, 0xFF00FF00, 0, 0},
                        {0, 16, 0, 1, 0xFF0000FF, 0, 0}};
  s.renderStates[rs::ShadeMode] = shade::Flat;
  ASSERT_EQ(Draw(s, t, kTVertexFvf, v, 3, prim::TriangleList, 1), kOk);
  EXPECT_EQ(t.Pixel(1, 1), 0xFFFF0000u);
  EXPECT_EQ(t.Pixel(10, 2), 0xFFFF0000u);
  s.renderStates[rs::ShadeMode] = shade::Gouraud;
  ASSERT_EQ(Draw(s, t, kTVertexFvf, v, 3, prim::TriangleList, 1), kOk);
  // At (8, 0) halfway from red to green; (0, 8) halfway from red to blue. Tolerance 1.
  const uint32_t a = t.Pixel(8, 0), b = t.Pixel(0, 8);
  EXPECT_NEAR(int(rastertest::Channel(a, 16)), 128, 1);
  EXPECT_NEAR(int(rastertest::Channel(a, 8)), 128, 1);
  EXPECT_EQ(rastertest::Channel(a, 0), 0u);
  EXPECT_NEAR(int(rastertest::Channel(b, 16)), 128, 1);
  EXPECT_NEAR(int(rastertest::Channel(b, 0)), 128, 1);
}

TEST(Shading, FlatStripTriangleTakesItsFirstVertex) {
  // Strip triangle k is drawn from vertex k's colour: (0,1,2) red, (1,3,2) green.
  Target t(16, 16);
  DeviceState s;
  ResetDeviceState(&s, false, 16, 16);
  s.renderStates[rs::ShadeMode] = shade::Flat;
  const TVertex v[4] = {{0, 0, 0, 1, 0xFFFF0000, 0, 0}, {16, 0, 0, 1, 0xFF00FF00, 0, 0},
                        {0, 16, 0, 1, 0xFF0000FF, 0, 0}, {16, 16, 0, 1, 0xFFFFFFFF, 0, 0}};
  ASSERT_EQ(Draw(s, t, kTVertexFvf, v, 4, prim::TriangleStrip, 2), kOk);
  EXPECT_EQ(t.Pixel(2, 2), 0xFFFF0000u);
  EXPECT_EQ(t.Pixel(13, 13), 0xFF00FF00u);
}

TEST(Shading, FlatDrawsQueuedAmongSmoothOnesTakeTheirOwnFirstVertex) {
  // One frame: smooth, flat, smooth, flat, drawn together at the read. Only the flat draws keep
  // clip vertices for their colours, so each must find its own among them.
  Target t(16, 16);
  DeviceState s;
  ResetDeviceState(&s, false, 16, 16);
  auto quadrant = [](float x, float y, uint32_t first, uint32_t other, TVertex* v) {
    v[0] = {x, y, 0, 1, first, 0, 0};
    v[1] = {x + 8, y, 0, 1, other, 0, 0};
    v[2] = {x, y + 8, 0, 1, other, 0, 0};
  };
  struct Case {
    float x, y;
    uint32_t shade, first, other;
  } cases[] = {{0, 0, shade::Gouraud, 0xFF202020, 0xFF404040},
               {8, 0, shade::Flat, 0xFFFF0000, 0xFF00FF00},
               {0, 8, shade::Gouraud, 0xFF606060, 0xFF808080},
               {8, 8, shade::Flat, 0xFF0000FF, 0xFFFFFFFF}};
  for (const Case& c : cases) {
    TVertex v[3];
    quadrant(c.x, c.y, c.first, c.other, v);
    s.renderStates[rs::ShadeMode] = c.shade;
    ASSERT_EQ(Draw(s, t, kTVertexFvf, v, 3, prim::TriangleList, 1), kOk);
  }
  EXPECT_EQ(t.Pixel(9, 1), 0xFFFF0000u);
  EXPECT_EQ(t.Pixel(13, 2), 0xFFFF0000u);
  EXPECT_EQ(t.Pixel(9, 9), 0xFF0000FFu);
  EXPECT_EQ(t.Pixel(10, 13), 0xFF0000FFu);
  EXPECT_NE(t.Pixel(4, 1), 0xFF202020u);  // the smooth ones still blend
}

TEST(Output, R5G6B5RoundsToNearest) {
  // Vertex colours straight to a 565 target: (uint)(c/255*31 + 0.5) per channel, no dither.
  struct Case {
    uint32_t argb;
    uint16_t expect;
  } cases[] = {{0xFF070307, 0x0821}, {0xFF040104, 0x0000}, {0xFFFCFEFC, 0xFFFF},
               {0xFF808080, 0x8410}, {0xFFDEADBE, 0xDD77}};
  for (const Case& c : cases) {
    Target t(4, 4, format::R5G6B5, false);
    DeviceState s;
    ResetDeviceState(&s, false, 4, 4);
    const TVertex v[3] = {{-1, -1, 0, 1, c.argb, 0, 0}, {9, -1, 0, 1, c.argb, 0, 0},
                          {-1, 9, 0, 1, c.argb, 0, 0}};
    ASSERT_EQ(Draw(s, t, kTVertexFvf, v, 3, prim::TriangleList, 1), kOk);
    EXPECT_EQ(t.Pixel(1, 1), c.expect) << std::hex << c.argb;
  }
}
