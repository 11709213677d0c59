#include <gtest/gtest.h>

#include <vector>

#include "common/pixelformat.h"

namespace {

using namespace pixel;

struct SizeCase {
  uint32_t format, width, height;
  bool ok;
  uint32_t pitch;
  uint64_t bytes;
};

TEST(PixelFormatSize, PitchAndSurfaceSize) {
  const SizeCase cases[] = {
      {kFmtA8R8G8B8, 3, 2, true, 12, 24},
      {kFmtX8R8G8B8, 1, 1, true, 4, 4},
      {kFmtR8G8B8, 3, 3, true, 9, 27},
      {kFmtR5G6B5, 5, 2, true, 10, 20},
      {kFmtA4R4G4B4, 1, 7, true, 2, 14},
      {kFmtA8, 7, 3, true, 7, 21},
      {kFmtL8, 2, 2, true, 2, 4},
      {kFmtDxt1, 1, 1, true, 8, 8},      // a partial block still takes a whole block
      {kFmtDxt1, 8, 8, true, 16, 32},
      {kFmtDxt3, 5, 5, true, 32, 64},
      {kFmtDxt5, 4, 1, true, 16, 16},
      {kFmtA8R8G8B8, 0, 4, false, 0, 0},
      {kFmtA8R8G8B8, 4, 0, false, 0, 0},
      {kFmtUnknown, 4, 4, false, 0, 0},
      {kFmtP8, 4, 4, false, 0, 0},  // a source format only, never stored
      {kFmtA8R8G8B8, 0x40000000u, 1, false, 0, 0},  // pitch would not fit 32 bits
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "format " << c.format << " " << c.width << "x" << c.height);
    uint32_t pitch = 0;
    uint64_t bytes = 0;
    EXPECT_EQ(SurfaceSize(c.format, c.width, c.height, &bytes), c.ok);
    if (c.ok) {
      ASSERT_TRUE(RowPitch(c.format, c.width, &pitch));
      EXPECT_EQ(pitch, c.pitch);
      EXPECT_EQ(bytes, c.bytes);
    }
  }
}

// 8 -> 5/6 bits rounds to nearest; these are the inputs where truncation would differ.
TEST(PixelFormat565, EncodeRoundsToNearest) {
  struct Case {
    uint32_t argb;
    uint16_t expected;
  };
  const Case cases[] = {
      {0xFF000000, 0x0000},
      {0xFFFFFFFF, 0xFFFF},
      {0xFF070000, 0x0800},  // r 0x07: truncation gives 0, rounding 1
      {0xFF040000, 0x0000},  // r 4 -> 0.486 -> 0
      {0xFF050000, 0x0800},  // r 5 -> 0.608 -> 1
      {0xFFF80000, 0xF000},  // r 0xF8 -> 30.15 -> 30 (truncation: 31)
      {0xFF000300, 0x0020},  // g 3 -> 0.74 -> 1 (truncation: 0)
      {0xFF000200, 0x0000},  // g 2 -> 0.49 -> 0
      {0xFF0000F8, 0x001E},  // b like r
      {0xDEADBEEF, 0xADFD},  // alpha is dropped
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ArgbTo565(c.argb), c.expected) << std::hex << c.argb;
    uint8_t bytes[2];
    ASSERT_TRUE(EncodeRow(kFmtR5G6B5, &c.argb, bytes, 1));
    EXPECT_EQ(bytes[0] | (bytes[1] << 8), c.expected);
  }
}

// The whole-row encoder (vectorised) gives exactly what the single-texel one gives, for every
// value of every channel and for row lengths that leave a tail.
TEST(PixelFormat565, RowEncoderMatchesTexelEncoder) {
  std::vector<uint32_t> src(65536 + 5);
  for (uint32_t i = 0; i < src.size(); ++i) {
    src[i] = (((i * 5) & 0xFF) << 24) | ((i & 0xFF) << 16) | (((i >> 8) & 0xFF) << 8) | ((i * 3 + (i >> 8)) & 0xFF);
  }
  std::vector<uint8_t> dst(src.size() * 2);
  ASSERT_TRUE(EncodeRow(kFmtR5G6B5, src.data(), dst.data(), uint32_t(src.size())));
  for (uint32_t i = 0; i < src.size(); ++i) {
    ASSERT_EQ(uint16_t(dst[2 * i] | (dst[2 * i + 1] << 8)), ArgbTo565(src[i])) << i;
  }
}

// 5/6 -> 8 bits is round(v*255/31) and round(v*255/63), not bit replication.
TEST(PixelFormat565, DecodeWidensRounded) {
  struct Case {
    uint16_t v;
    uint32_t expected;
  };
  const Case cases[] = {
      {0x0000, 0xFF000000}, {0xFFFF, 0xFFFFFFFF},
      {3u << 11, 0xFF190000},  // 3*255/31 = 24.7 -> 25 (replication: 24)
      {16u << 11, 0xFF840000}, // 131.6 -> 132
      {5u << 5, 0xFF001400},   // 5*255/63 = 20.2 -> 20 (replication: 21)
      {32u << 5, 0xFF008200},  // 129.5 -> 130
      {1u, 0xFF000008},
  };
  for (const Case& c : cases) EXPECT_EQ(Rgb565ToArgb(c.v), c.expected) << std::hex << c.v;
}

// Decoding then encoding gives back every 16-bit value: the two roundings are inverse.
TEST(PixelFormat16Bit, EveryValueSurvivesADecodeEncodeRoundTrip) {
  for (uint32_t format : {kFmtR5G6B5, kFmtA1R5G5B5, kFmtA4R4G4B4, kFmtX1R5G5B5}) {
    std::vector<uint8_t> src(65536 * 2), back(65536 * 2);
    for (uint32_t v = 0; v < 65536; ++v) {
      // X1R5G5B5 always stores its X bit as 1.
      const uint32_t stored = format == kFmtX1R5G5B5 ? (v | 0x8000) : v;
      src[2 * v] = uint8_t(stored);
      src[2 * v + 1] = uint8_t(stored >> 8);
    }
    std::vector<uint32_t> argb(65536);
    ASSERT_TRUE(DecodeRow(format, src.data(), argb.data(), 65536));
    ASSERT_TRUE(EncodeRow(format, argb.data(), back.data(), 65536));
    EXPECT_EQ(src, back) << "format " << format;
  }
}

struct RowCase {
  uint32_t format;
  std::vector<uint8_t> bytes;
  uint32_t argb;
};

TEST(PixelFormatRow, DecodeOneTexelOfEachFormat) {
  const RowCase cases[] = {
      {kFmtA8R8G8B8, {0x11, 0x22, 0x33, 0x44}, 0x44332211},
      {kFmtX8R8G8B8, {0x11, 0x22, 0x33, 0x00}, 0xFF332211},  // X byte ignored
      {kFmtR8G8B8, {0x11, 0x22, 0x33}, 0xFF332211},
      {kFmtR5G6B5, {0x1F, 0xF8}, 0xFFFF00FF},
      {kFmtX1R5G5B5, {0x00, 0x7C}, 0xFFFF0000},  // X bit clear still opaque
      {kFmtA1R5G5B5, {0x00, 0x7C}, 0x00FF0000},
      {kFmtA1R5G5B5, {0x1F, 0x80}, 0xFF0000FF},
      {kFmtA4R4G4B4, {0x21, 0x8F}, 0x88FF2211},
      {kFmtL8, {0x80}, 0xFF808080},
      {kFmtA8, {0x80}, 0x80000000},  // colour reads as black
  };
  for (const RowCase& c : cases) {
    uint32_t out = 0;
    ASSERT_TRUE(DecodeRow(c.format, c.bytes.data(), &out, 1));
    EXPECT_EQ(out, c.argb) << "format " << c.format;
  }
  uint32_t out;
  const uint8_t block[8] = {};
  EXPECT_FALSE(DecodeRow(kFmtDxt1, block, &out, 1));
}

TEST(PixelFormatRow, EncodeOneTexelOfEachFormat) {
  const RowCase cases[] = {
      {kFmtA8R8G8B8, {0x11, 0x22, 0x33, 0x44}, 0x44332211},
      {kFmtX8R8G8B8, {0x11, 0x22, 0x33, 0xFF}, 0x00332211},  // X written as 0xFF
      {kFmtR8G8B8, {0x11, 0x22, 0x33}, 0x44332211},
      {kFmtX1R5G5B5, {0x00, 0xFC}, 0x00FF0000},  // X bit written as 1
      {kFmtA1R5G5B5, {0x00, 0x7C}, 0x7FFF0000},  // alpha 127 -> 0
      {kFmtA1R5G5B5, {0x00, 0xFC}, 0x80FF0000},  // alpha 128 -> 1
      {kFmtA4R4G4B4, {0x23, 0x81}, 0x88112233},  // 136 -> 8.5 -> 8, 17/34/51 -> x.49 -> 1/2/3
      {kFmtL8, {0xFF}, 0xFFFFFFFF},
      {kFmtL8, {77}, 0xFFFF0000},  // Rec.601 red weight
      {kFmtA8, {0x5A}, 0x5A123456},
  };
  for (const RowCase& c : cases) {
    std::vector<uint8_t> out(c.bytes.size());
    ASSERT_TRUE(EncodeRow(c.format, &c.argb, out.data(), 1));
    EXPECT_EQ(out, c.bytes) << "format " << c.format;
  }
}

// ---- DXT ----

TEST(PixelFormatDxt, Dxt1FourColourBlock) {
  // c0 red > c1 blue: 4-colour mode; indices 0,1,2,3 in the first row.
  const uint8_t block[8] = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0x00, 0x00, 0x00};
  uint32_t out[16];
  ASSERT_TRUE(DecodeBlock(kFmtDxt1, block, out));
  EXPECT_EQ(out[0], 0xFFFF0000u);
  EXPECT_EQ(out[1], 0xFF0000FFu);
  EXPECT_EQ(out[2], 0xFFAA0055u);  // (2*255 + 0) / 3 = 170, 255 / 3 = 85
  EXPECT_EQ(out[3], 0xFF5500AAu);
  EXPECT_EQ(out[15], 0xFFFF0000u);
}

TEST(PixelFormatDxt, Dxt1ThreeColourBlockHasTransparentBlack) {
  // c0 blue < c1 red: 3-colour mode, index 2 is the midpoint, 3 transparent black.
  const uint8_t block[8] = {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0x00, 0x00, 0x00};
  uint32_t out[16];
  ASSERT_TRUE(DecodeBlock(kFmtDxt1, block, out));
  EXPECT_EQ(out[0], 0xFF0000FFu);
  EXPECT_EQ(out[1], 0xFFFF0000u);
  EXPECT_EQ(out[2], 0xFF800080u);
  EXPECT_EQ(out[3], 0x00000000u);
}

TEST(PixelFormatDxt, Dxt3ExplicitAlphaAndAlwaysFourColours) {
  uint8_t block[16] = {};
  block[0] = 0xF0;  // texel 0 alpha 0, texel 1 alpha 15
  block[1] = 0x07;  // texel 2 alpha 7 -> 119
  // Colour half with c0 < c1, which DXT1 would read as 3-colour mode.
  const uint8_t colour[8] = {0x1F, 0x00, 0x00, 0xF8, 0xFC, 0x00, 0x00, 0x00};
  memcpy(block + 8, colour, 8);
  uint32_t out[16];
  ASSERT_TRUE(DecodeBlock(kFmtDxt3, block, out));
  EXPECT_EQ(out[0], 0x000000FFu);
  EXPECT_EQ(out[1], 0xFFAA0055u);  // index 3 is (c0 + 2 c1) / 3, not transparent black
  EXPECT_EQ(out[2] >> 24, 119u);
  EXPECT_EQ(out[3], 0x00AA0055u);
}

TEST(PixelFormatDxt, Dxt5AlphaInBothModes) {
  uint32_t out[16];
  // a0 > a1: eight values; indices 0,1,2,7 on texels 0..3.
  uint8_t block[16] = {255, 0};
  // 3-bit indices: 0, 1, 2, 7 -> bits 000 001 010 111
  const uint32_t idx = 0 | (1 << 3) | (2 << 6) | (7 << 9);
  block[2] = uint8_t(idx);
  block[3] = uint8_t(idx >> 8);
  ASSERT_TRUE(DecodeBlock(kFmtDxt5, block, out));
  EXPECT_EQ(out[0] >> 24, 255u);
  EXPECT_EQ(out[1] >> 24, 0u);
  EXPECT_EQ(out[2] >> 24, 219u);  // (6*255 + 0) / 7 = 218.6
  EXPECT_EQ(out[3] >> 24, 36u);   // 255 / 7 = 36.4
  // a0 <= a1: six values plus 0 and 255.
  const uint32_t idx2 = 2 | (5 << 3) | (6 << 6) | (7 << 9);
  uint8_t block2[16] = {0, 255, uint8_t(idx2), uint8_t(idx2 >> 8)};
  ASSERT_TRUE(DecodeBlock(kFmtDxt5, block2, out));
  EXPECT_EQ(out[0] >> 24, 51u);   // (4*0 + 255) / 5
  EXPECT_EQ(out[1] >> 24, 204u);  // (0 + 4*255) / 5
  EXPECT_EQ(out[2] >> 24, 0u);
  EXPECT_EQ(out[3] >> 24, 255u);
}

TEST(PixelFormatDxt, SurfaceSmallerThanABlockDecodesOnlyItsTexels) {
  const uint8_t block[8] = {0x00, 0xF8, 0x1F, 0x00, 0x44, 0x44, 0x44, 0x44};  // index 1 at x=1
  uint32_t out[2 * 3 + 2];
  for (uint32_t& t : out) t = 0x12345678;
  ASSERT_TRUE(DecodeSurface(kFmtDxt1, block, 8, 2, 3, out, 2 * 4));
  EXPECT_EQ(out[0], 0xFFFF0000u);
  EXPECT_EQ(out[1], 0xFF0000FFu);
  EXPECT_EQ(out[5], 0xFF0000FFu);
  EXPECT_EQ(out[6], 0x12345678u);  // nothing written past 2x3
}

}  // namespace
