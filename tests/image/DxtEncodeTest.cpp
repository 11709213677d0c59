/*
 * Checks the DXT encoder by packing small generated pictures and unpacking them again with the
 * pixel library's decoder. Picture builds the input, RoundTrip encodes and decodes it, and
 * MaxChannelError measures the loss where an exact match can't be expected. Because the comparison
 * runs through the decoder, a fault in either half can fail these tests.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <vector>

#include "common/pixelformat.h"
#include "d3dx9/image/DxtEncode.h"

namespace {

using image::ArgbImage;

// Texels are stored row by row, top first. The callback is a plain function pointer, so a lambda
// passed here can't capture anything.
ArgbImage Picture(uint32_t w, uint32_t h, uint32_t (*texel)(uint32_t x, uint32_t y)) {
  ArgbImage img;
  img.width = w;
  img.height = h;
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) img.texels.push_back(texel(x, y));
  return img;
}

// The result has width times height texels with no row padding, in the same order as img.texels,
// so callers can compare index by index. SurfaceSize rounds partial blocks up, which gives the
// encoder room for whole blocks.
std::vector<uint32_t> RoundTrip(uint32_t format, const ArgbImage& img) {
  uint64_t bytes = 0;
  EXPECT_TRUE(pixel::SurfaceSize(format, img.width, img.height, &bytes));
  std::vector<uint8_t> packed(bytes);
  EXPECT_TRUE(image::EncodeDxt(format, img, packed.data()));
  uint32_t pitch = 0;
  pixel::RowPitch(format, img.width, &pitch);
  std::vector<uint32_t> out(size_t(img.width) * img.height);
  EXPECT_TRUE(pixel::DecodeSurface(format, packed.data(), pitch, img.width, img.height, out.data(),
                                   img.width * 4));
  return out;
}

// Alpha counts like the colour channels, so a picture with varying alpha is held to the same
// limit.
int MaxChannelError(uint32_t a, uint32_t b) {
  int worst = 0;
  for (int s = 0; s < 32; s += 8) {
    const int d = abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF));
    if (d > worst) worst = d;
  }
  return worst;
}

// Colours that 565 holds exactly come back exactly when a block has at most two of them.
TEST(DxtEncode, TwoExactColoursComeBackExactly) {
  // A checkerboard of magenta and green puts both colours in each of the two 4x4 blocks.
  const ArgbImage img = Picture(8, 4, [](uint32_t x, uint32_t y) {
    return ((x + y) & 1) ? pixel::Rgb565ToArgb(0xF81F) : pixel::Rgb565ToArgb(0x07E0);
  });
  for (uint32_t format : {pixel::kFmtDxt1, pixel::kFmtDxt3, pixel::kFmtDxt5}) {
    const std::vector<uint32_t> out = RoundTrip(format, img);
    for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], img.texels[i]) << "format " << format << " texel " << i;
  }
}

TEST(DxtEncode, GradientStaysClose) {
  // Alpha runs from 0 to 255, red and green rise together to 240, and blue stays at 0x40. Within a
  // block red spans 48, so four evenly spaced colours lie 16 apart and a texel can be 8 off before
  // the end points are rounded to 565. DXT1 is left out because it has no graded alpha.
  const ArgbImage img = Picture(16, 16, [](uint32_t x, uint32_t y) {
    // Colours along one line (what a block can hold), alpha along another.
    return (uint32_t(x * 16 + y) << 24) | (uint32_t((x + y) * 8) * 0x010100u) | 0x40;
  });
  for (uint32_t format : {pixel::kFmtDxt3, pixel::kFmtDxt5}) {
    const std::vector<uint32_t> out = RoundTrip(format, img);
    for (size_t i = 0; i < out.size(); ++i) {
      ASSERT_LE(MaxChannelError(out[i], img.texels[i]), 12) << "format " << format << " texel " << i;
    }
  }
}

TEST(DxtEncode, Dxt1KeepsTransparentTexelsTransparent) {
  const ArgbImage img = Picture(4, 4, [](uint32_t x, uint32_t y) {
    return x == 0 ? 0x10FFFFFFu : 0xFF203040u;  // first column nearly transparent
  });
  const std::vector<uint32_t> out = RoundTrip(pixel::kFmtDxt1, img);
  for (uint32_t y = 0; y < 4; ++y) {
    // The whole texel must be 0, not just its alpha: DXT1's transparent entry is black, so the
    // white of the input is lost.
    EXPECT_EQ(out[y * 4 + 0], 0u);
    EXPECT_EQ(out[y * 4 + 1] >> 24, 0xFFu);
    // 0x203040 has no exact 565 form. Rounded to nearest it comes back as (33, 49, 66) instead of
    // (32, 48, 64), so a small error has to be allowed.
    EXPECT_LE(MaxChannelError(out[y * 4 + 1], 0xFF203040u), 4);
  }
}

TEST(DxtEncode, PartialBlocksAndRefusedFormats) {
  // Two texels fill only part of a 4x4 block. Black and white are both exact in 565, so padding
  // the block must not disturb them.
  const ArgbImage img = Picture(2, 1, [](uint32_t x, uint32_t) { return x ? 0xFFFFFFFFu : 0xFF000000u; });
  const std::vector<uint32_t> out = RoundTrip(pixel::kFmtDxt1, img);
  EXPECT_EQ(out[0], 0xFF000000u);
  EXPECT_EQ(out[1], 0xFFFFFFFFu);
  uint8_t buf[16];
  EXPECT_FALSE(image::EncodeDxt(pixel::kFmtA8R8G8B8, img, buf));
}

}  // namespace
