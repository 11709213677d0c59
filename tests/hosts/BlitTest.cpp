// The SDL host's frame conversion, checked without a display.
#include <gtest/gtest.h>

#include <vector>

#include "common/pixelformat.h"
#include "host/sdl/Blit.h"

namespace {

TEST(Blit, WideningMatchesRoundingForEveryValue) {
  std::vector<uint16_t> all(65536);
  for (uint32_t v = 0; v < 65536; ++v) all[v] = uint16_t(v);
  std::vector<uint32_t> out(65536);
  blit::Widen565Row(all.data(), out.data(), 65536);
  for (uint32_t v = 0; v < 65536; ++v) ASSERT_EQ(pixel::Rgb565ToArgb(uint16_t(v)), out[v]) << v;
}

TEST(Blit, SameSizeHonoursBothPitches) {
  // 2x2 frame in rows of 3 pixels; the window has rows of 4 pixels.
  const uint16_t src[6] = {0xF800, 0x07E0, 0xAAAA, 0x001F, 0xFFFF, 0xAAAA};
  std::vector<uint32_t> dst(8, 0x12345678);
  host::Frame frame{src, 2, 2, 6, host::PixelFormat::R5G6B5};
  ASSERT_TRUE(blit::Blit(frame, dst.data(), 16, 2, 2, blit::Target::XRGB8888));
  EXPECT_EQ((std::vector<uint32_t>{0xFFFF0000, 0xFF00FF00, 0x12345678, 0x12345678, 0xFF0000FF,
                                   0xFFFFFFFF, 0x12345678, 0x12345678}),
            dst);
}

TEST(Blit, TallFramesGoOverInBandsWithNothingMissedOrOverwritten) {
  // 70 rows: several bands of rows and a short last one, every pixel its own value, padding
  // on both sides that must stay as it was.
  const int w = 37, h = 70, srcPitch = 40, dstPitch = 44;
  std::vector<uint16_t> src(size_t(srcPitch) * h, 0x1234);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) src[size_t(y) * srcPitch + x] = uint16_t(y * 613 + x * 37);
  std::vector<uint32_t> dst(size_t(dstPitch) * h, 0x12345678);
  host::Frame frame{src.data(), w, h, srcPitch * 2, host::PixelFormat::R5G6B5};
  ASSERT_TRUE(blit::Blit(frame, dst.data(), dstPitch * 4, w, h, blit::Target::XRGB8888));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < dstPitch; ++x) {
      const uint32_t want =
          x < w ? pixel::Rgb565ToArgb(src[size_t(y) * srcPitch + x]) : 0x12345678u;
      ASSERT_EQ(dst[size_t(y) * dstPitch + x], want) << x << "," << y;
    }
}

TEST(Blit, ScalesByNearestPixelCentre) {
  const uint32_t src[4] = {1, 2, 3, 4};  // 2x2
  host::Frame frame{src, 2, 2, 8, host::PixelFormat::X8R8G8B8};
  std::vector<uint32_t> up(4 * 3);
  ASSERT_TRUE(blit::Blit(frame, up.data(), 16, 4, 3, blit::Target::XRGB8888));
  // The middle row's centre (1.5 of 3) falls on the boundary between the source rows and takes
  // the lower one.
  EXPECT_EQ((std::vector<uint32_t>{1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4}), up);

  const uint32_t wide[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};  // 3x3 down to 1x1: the centre
  host::Frame big{wide, 3, 3, 12, host::PixelFormat::X8R8G8B8};
  uint32_t one = 0;
  ASSERT_TRUE(blit::Blit(big, &one, 4, 1, 1, blit::Target::XRGB8888));
  EXPECT_EQ(5u, one);
}

TEST(Blit, SixteenBitWindows) {
  const uint16_t src16[2] = {0x1234, 0xFEDC};
  uint16_t dst[4] = {};
  host::Frame frame{src16, 2, 1, 4, host::PixelFormat::R5G6B5};
  ASSERT_TRUE(blit::Blit(frame, dst, 8, 4, 1, blit::Target::RGB565));
  EXPECT_EQ(0x1234, dst[0]);
  EXPECT_EQ(0x1234, dst[1]);
  EXPECT_EQ(0xFEDC, dst[3]);

  const uint32_t src32[1] = {0x006464C8};
  host::Frame argb{src32, 1, 1, 4, host::PixelFormat::X8R8G8B8};
  ASSERT_TRUE(blit::Blit(argb, dst, 2, 1, 1, blit::Target::RGB565));
  EXPECT_EQ(uint16_t(12 << 11 | 25 << 5 | 24), dst[0]);
}

TEST(Blit, RefusesBadSizesWithoutWriting) {
  uint32_t pixel = 7;
  uint32_t dst = 0xCAFE;
  const struct {
    host::Frame frame;
    int dstPitch, dstW, dstH;
  } cases[] = {
      {{nullptr, 1, 1, 4, host::PixelFormat::X8R8G8B8}, 4, 1, 1},
      {{&pixel, 0, 1, 4, host::PixelFormat::X8R8G8B8}, 4, 1, 1},
      {{&pixel, 1, 1, 3, host::PixelFormat::X8R8G8B8}, 4, 1, 1},
      {{&pixel, 1, 1, 1, host::PixelFormat::R5G6B5}, 4, 1, 1},
      {{&pixel, 1, 1, 4, host::PixelFormat::X8R8G8B8}, 3, 1, 1},
      {{&pixel, 1, 1, 4, host::PixelFormat::X8R8G8B8}, 4, 0, 1},
      {{&pixel, 1, 1, 4, host::PixelFormat::X8R8G8B8}, 4, 1, -1},
      {{&pixel, 1, 1 << 20, 4, host::PixelFormat::X8R8G8B8}, 4, 1, 1},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(blit::Blit(c.frame, &dst, c.dstPitch, c.dstW, c.dstH, blit::Target::XRGB8888));
    EXPECT_EQ(0xCAFEu, dst);
  }
}

}  // namespace

#include "host/sdl/Pacing.h"

namespace {

TEST(Pacing, NextRetraceIsOnTheGridAndStrictlyLater) {
  const struct {
    double origin, now, period, expected;
  } cases[] = {
      {10.0, 10.0, 0.25, 10.25},    // just presented at a retrace: wait a whole period
      {10.0, 10.1, 0.25, 10.25},
      {10.0, 10.25, 0.25, 10.5},    // exactly on one: the next
      {10.0, 11.3, 0.25, 11.5},     // late frames skip the missed retraces
      {10.0, 9.0, 0.25, 10.0},      // a clock before the origin waits for the origin
      {10.0, 12.0, 0.0, 10.0},      // no period: nothing sensible to wait for
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(c.expected, pacing::NextRetrace(c.origin, c.now, c.period)) << c.now;
}

// A display that does not say its rate is paced at 60 Hz, the rate the adapter reports for it.
TEST(Pacing, ADisplayWithoutARateIsTakenAt60Hz) {
  EXPECT_DOUBLE_EQ(pacing::RetracePeriod(0), 1.0 / 60);
  EXPECT_DOUBLE_EQ(pacing::RetracePeriod(-1), 1.0 / 60);
  EXPECT_DOUBLE_EQ(pacing::RetracePeriod(75), 1.0 / 75);
}

}  // namespace
