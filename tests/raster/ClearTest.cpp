/*
 * Checks what clears leave in the colour and depth-stencil memory: rounding to 16-bit colour, the
 * cut to viewport and rectangles, which parts a flag touches, and the order of many clears. The
 * clearing tests reset a DeviceState to the target's size, narrow its viewport where needed,
 * clear, and compare single pixels. Clears are queued, so Flush has to come before depth memory is
 * read directly.
 */
#include <gtest/gtest.h>

#include "Output.h"
#include "RasterTestUtil.h"

using namespace raster;
using rastertest::Target;

TEST(Clear, RoundsTo565Nearest) {
  // Truncation would give 0 for 0x07 and 0x1F for 0xFB..; rounding gives 1 and 0x1F / 0x3F.
  struct Case { uint32_t argb; uint16_t expect; } cases[] = {
      {0x00070000, 1 << 11}, {0x00000300, 1 << 5}, {0x00000001, 0}, {0x00000004, 0},
      {0x00000005, 1}, {0xFFFFFFFF, 0xFFFF}, {0x00DEADBE, 0xDD77}, {0xDEADBEEF, 0xADFD}, {0x00808080, 0x8410},
  };
  // 0x00DEADBE traced: red 222 gives 26.99 and rounds to 27, green 173 gives 42.74 and rounds to
  // 43, blue 190 gives 23.1 and rounds to 23, packed as 0xDD77. Blue 4 gives 0.486 and becomes 0,
  // blue 5 gives 0.608 and becomes 1.
  for (const Case& c : cases) EXPECT_EQ(Pack565(c.argb), c.expect) << std::hex << c.argb;
  // And the formula (uint)(c/255*31 + 0.5) for every channel value.
  for (uint32_t v = 0; v < 256; ++v) {
    EXPECT_EQ(To5(v), uint32_t(double(v) / 255.0 * 31.0 + 0.5)) << v;
    EXPECT_EQ(To6(v), uint32_t(double(v) / 255.0 * 63.0 + 0.5)) << v;
  }
}

TEST(Clear, FillsOnlyTheViewport) {
  for (uint32_t fmt : {format::X8R8G8B8, format::R5G6B5}) {
    Target t(8, 6, fmt);
    DeviceState s;
    ResetDeviceState(&s, true, 8, 6);
    Clear(s, t.rt, clearflag::Target | clearflag::ZBuffer, 0xFF0000FF, 1.0f, 0);
    // Position 2,1 and size 3 by 2: columns 2 to 4 and rows 1 to 2.
    s.viewport = Viewport{2, 1, 3, 2, 0.0f, 1.0f};
    Clear(s, t.rt, clearflag::Target | clearflag::ZBuffer | clearflag::Stencil, 0xFFFF0000, 0.5f, 7);
    const uint32_t red = fmt == format::R5G6B5 ? 0xF800 : 0xFFFF0000;
    const uint32_t blue = fmt == format::R5G6B5 ? 0x001F : 0xFF0000FF;
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) {
        const bool in = x >= 2 && x < 5 && y >= 1 && y < 3;
        EXPECT_EQ(t.Pixel(x, y), in ? red : blue) << x << "," << y;
        // Depth fills the upper 24 bits and stencil the low 8. The first clear has no stencil
        // flag, so outside the viewport the low byte is 0.
        EXPECT_EQ(t.depth[y * 8 + x], in ? (DepthTo24(0.5f) << 8 | 7) : 0xFFFFFF00u);
      }
  }
}

TEST(Clear, StencilAndDepthSeparately) {
  Target t(2, 1);
  DeviceState s;
  ResetDeviceState(&s, true, 2, 1);
  // 0x1AB is wider than the 8 stencil bits; its ninth bit must not reach the depth stored above
  // them.
  Clear(s, t.rt, clearflag::ZBuffer | clearflag::Stencil, 0, 0.25f, 0x1AB);
  // Depth 0 is passed without its flag, so the stored 0.25 has to survive.
  Clear(s, t.rt, clearflag::Stencil, 0, 0.0f, 3);
  Flush();
  EXPECT_EQ(t.depth[0], (DepthTo24(0.25f) << 8) | 3);
  Clear(s, t.rt, clearflag::ZBuffer, 0, 2.0f, 0);  // clamped to far
  Flush();
  EXPECT_EQ(t.depth[1], 0xFFFFFF03u);
}

TEST(Clear, RectsAreCutToViewportAndTarget) {
  Target t(4, 4, format::X8R8G8B8, false);
  DeviceState s;
  ResetDeviceState(&s, false, 4, 4);
  s.viewport = Viewport{1, 0, 3, 4, 0.0f, 1.0f};
  // Right and bottom are exclusive. The first rectangle reaches columns 0 and 1 of row 0, and the
  // viewport, starting at column 1, leaves only (1,0). The second is cut to the corner pixel
  // (3,3).
  const RasterRect rects[] = {{-10, -10, 2, 1}, {3, 3, 100, 100}};
  ClearRects(s, t.rt, rects, 2, clearflag::Target | clearflag::ZBuffer, 0x11223344, 1.0f, 0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      const bool in = (x == 1 && y == 0) || (x == 3 && y == 3);
      EXPECT_EQ(t.Pixel(x, y), in ? 0x11223344u : 0u) << x << "," << y;
    }
}

TEST(Clear, MoreClearsThanTheQueueHoldsLandInOrder) {
  // Tens of thousands of one-pixel clears, more than one queue or batch takes, then half of
  // them again in another colour: the queue draws itself as it fills and keeps the order.
  constexpr int kW = 300, kCount = 70000;
  // The target has 75000 pixels, so the last 5000 are never cleared and must stay 0.
  Target t(kW, 250, format::X8R8G8B8, false);
  DeviceState s;
  ResetDeviceState(&s, false, kW, 250);
  std::vector<RasterRect> rects;
  for (int i = 0; i < kCount; ++i) rects.push_back({i % kW, i / kW, i % kW + 1, i / kW + 1});
  for (const RasterRect& r : rects) ClearRects(s, t.rt, &r, 1, clearflag::Target, 0xFFAA0000u, 1.0f, 0);
  // One call with 35000 rectangles, against one call for each rectangle before it; it must land on
  // top of the earlier colour.
  ClearRects(s, t.rt, rects.data(), kCount / 2, clearflag::Target, 0xFF00BB00u, 1.0f, 0);
  for (int i = 0; i < kW * 250; i += 7)
    ASSERT_EQ(t.Pixel(i % kW, i / kW), i < kCount / 2 ? 0xFF00BB00u : i < kCount ? 0xFFAA0000u : 0u) << i;
}
