// Small hand-made files, each showing one rule of the loader.
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "ImageFixtures.h"
#include "common/pixelformat.h"
#include "d3dx9/image/ImageDecode.h"

namespace {

using fixtures::BmpKind;
using fixtures::DdsFields;

// Rows are stepped by the level's pitch and not by its width. The bytes carry no alignment
// promise, hence the memcpy. It fits only levels with four bytes a texel, and nothing checks x and
// y against the level's size.
uint32_t Texel32(const image::Level& l, int x, int y) {
  uint32_t v;
  memcpy(&v, l.bytes.data() + size_t(y) * l.pitch + size_t(x) * 4, 4);
  return v;
}

bool Decode(const std::vector<uint8_t>& file, image::Texture* tex, const image::Limits& limits = {}) {
  return image::DecodeTexture(file.data(), file.size(), tex, limits);
}

// Red encodes the column and green the row, so a misplaced texel shows where it came from: (2, 4)
// gives 0x8050A033. Steps of 40 fit a byte up to coordinate 6; at 7 the 280 would spill into the
// next channel. The alpha of 0x80 is there to be lost in formats without alpha.
std::vector<uint32_t> Pattern(int w, int h) {
  std::vector<uint32_t> px;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px.push_back(0x80000000u | uint32_t(x * 40) << 16 | uint32_t(y * 40) << 8 | 0x33);
  return px;
}

// The source fields keep the file's 3x5 while the levels start at 4x8, each side raised to the
// next power of two. The 24-bit source becomes a 32-bit texture, so the expected texels have their
// alpha forced to 0xFF.
TEST(DecodeBmp, OddSizeIsRoundedUpAndCornersKept) {
  const std::vector<uint32_t> px = Pattern(3, 5);
  image::Texture tex;
  ASSERT_TRUE(Decode(fixtures::MakeBmp(3, 5, px, BmpKind::kRgb24), &tex));
  EXPECT_EQ(tex.srcWidth, 3);
  EXPECT_EQ(tex.srcHeight, 5);
  EXPECT_EQ(tex.srcFormat, pixel::kFmtR8G8B8);
  EXPECT_EQ(tex.format, pixel::kFmtX8R8G8B8);
  ASSERT_EQ(tex.levels.size(), 4u);  // 4x8, 2x4, 1x2, 1x1
  EXPECT_EQ(tex.levels[0].width, 4);
  EXPECT_EQ(tex.levels[0].height, 8);
  EXPECT_EQ(tex.levels[3].width, 1);
  EXPECT_EQ(tex.levels[3].height, 1);
  // Texel centres map onto the source, so the corner texels are the source corners.
  EXPECT_EQ(Texel32(tex.levels[0], 0, 0), px[0] | 0xFF000000u);
  // Source pixels are indexed as y * 3 + x: px[2] is the top right corner, px[12] the bottom left
  // and px[14] the bottom right.
  EXPECT_EQ(Texel32(tex.levels[0], 3, 0), px[2] | 0xFF000000u);
  EXPECT_EQ(Texel32(tex.levels[0], 0, 7), px[12] | 0xFF000000u);
  EXPECT_EQ(Texel32(tex.levels[0], 3, 7), px[14] | 0xFF000000u);
}

TEST(DecodeBmp, HundredBySixtyBecomes128By64) {
  image::Texture tex;
  ASSERT_TRUE(Decode(fixtures::MakeBmp(100, 60, std::vector<uint32_t>(6000, 0xFF102030), BmpKind::kRgb24), &tex));
  // Halving 128 down to 1 takes eight levels. The height reaches 1 one level earlier and stays
  // there.
  ASSERT_EQ(tex.levels.size(), 8u);
  EXPECT_EQ(tex.levels[0].width, 128);
  EXPECT_EQ(tex.levels[0].height, 64);
  EXPECT_EQ(tex.levels[7].width, 1);
  EXPECT_EQ(tex.levels[7].height, 1);
  // A flat colour stays flat through the resize and every box level.
  for (const image::Level& l : tex.levels) EXPECT_EQ(Texel32(l, l.width - 1, l.height - 1), 0xFF102030u);
}

// The averages in mip 1 are not weighted by alpha: the white texel has alpha 0 and still adds its
// full 255 to each colour channel.
TEST(DecodeBmp, ThirtyTwoBitAlphaOnlyWithAnAlphaMask) {
  const std::vector<uint32_t> px = {0x10FF0000, 0x8000FF00, 0xFF0000FF, 0x00FFFFFF};
  image::Texture tex;
  ASSERT_TRUE(Decode(fixtures::MakeBmp(2, 2, px, BmpKind::kBitfieldsAlpha32), &tex));
  EXPECT_EQ(tex.srcFormat, pixel::kFmtA8R8G8B8);
  EXPECT_EQ(tex.format, pixel::kFmtA8R8G8B8);
  EXPECT_EQ(Texel32(tex.levels[0], 0, 0), 0x10FF0000u);
  EXPECT_EQ(Texel32(tex.levels[0], 1, 1), 0x00FFFFFFu);
  // Mip 1: the rounded box average of all four, alpha included.
  EXPECT_EQ(Texel32(tex.levels[1], 0, 0), 0x64808080u);  // (399 + 2) / 4, (510 + 2) / 4

  // The same pixels without an alpha mask: the 0x10 in the first texel's top byte is ignored and
  // the texel reads as opaque.
  ASSERT_TRUE(Decode(fixtures::MakeBmp(2, 2, px, BmpKind::kRgb32), &tex));
  EXPECT_EQ(tex.srcFormat, pixel::kFmtX8R8G8B8);
  EXPECT_EQ(tex.format, pixel::kFmtX8R8G8B8);
  EXPECT_EQ(Texel32(tex.levels[0], 0, 0), 0xFFFF0000u);
}

// The third argument is the PNG colour type: 2 is RGB, 6 is RGBA and 3 is palette indices. Samples
// are stored red first, so {1, 2, 3, 4} becomes 0x04010203.
TEST(DecodePng, FormatFollowsColourTypeAndTransparency) {
  image::Texture tex;
  ASSERT_TRUE(Decode(fixtures::MakePng(2, 1, 2, {255, 0, 0, 0, 0, 255}), &tex));
  EXPECT_EQ(tex.srcFormat, pixel::kFmtX8R8G8B8);
  EXPECT_EQ(tex.format, pixel::kFmtX8R8G8B8);
  EXPECT_EQ(Texel32(tex.levels[0], 1, 0), 0xFF0000FFu);

  ASSERT_TRUE(Decode(fixtures::MakePng(1, 1, 6, {1, 2, 3, 4}), &tex));
  EXPECT_EQ(tex.srcFormat, pixel::kFmtA8R8G8B8);
  EXPECT_EQ(tex.format, pixel::kFmtA8R8G8B8);
  EXPECT_EQ(Texel32(tex.levels[0], 0, 0), 0x04010203u);

  const std::vector<uint8_t> palette = {10, 20, 30, 40, 50, 60};
  ASSERT_TRUE(Decode(fixtures::MakePng(2, 1, 3, {0, 1}, palette), &tex));
  EXPECT_EQ(tex.srcFormat, pixel::kFmtP8);
  EXPECT_EQ(tex.format, pixel::kFmtX8R8G8B8);
  // The transparency list is shorter than the palette. Entry 0 takes alpha 0x40, entry 1 has none
  // listed and stays opaque, and one listed alpha is enough to move the texture to a format with
  // alpha.
  ASSERT_TRUE(Decode(fixtures::MakePng(2, 1, 3, {0, 1}, palette, {0x40}), &tex));
  EXPECT_EQ(tex.format, pixel::kFmtA8R8G8B8);
  EXPECT_EQ(Texel32(tex.levels[0], 0, 0), 0x400A141Eu);
  EXPECT_EQ(Texel32(tex.levels[0], 1, 0), 0xFF28323Cu);
}

TEST(DecodePng, TruncatedFileIsRefusedAtEveryLength) {
  const std::vector<uint8_t> png = fixtures::MakePng(4, 4, 6, std::vector<uint8_t>(64, 0x7F));
  image::Texture tex;
  ASSERT_TRUE(Decode(png, &tex));
  // The cuts fall after the signature (8), inside the IHDR chunk (20), right after it (33), and
  // near the end. The closing IEND chunk takes 12 bytes, so even the mildest cut, 13 bytes, also
  // removes the last byte of what precedes it.
  for (size_t cut : {size_t(8), size_t(20), size_t(33), png.size() - 20, png.size() - 13}) {
    const std::vector<uint8_t> part(png.begin(), png.begin() + cut);
    EXPECT_FALSE(Decode(part, &tex)) << "cut at " << cut;
    // The texture held levels from the whole file decoded above, so this shows that a failed
    // decode empties it and leaves no stale image behind.
    EXPECT_TRUE(tex.levels.empty());
  }
}

TEST(DecodeTga, TrueColourWithAndWithoutAlpha) {
  const std::vector<uint32_t> px = {0x11223344, 0x55667788};
  image::Texture tex;
  ASSERT_TRUE(Decode(fixtures::MakeTga(2, 1, 32, px), &tex));
  EXPECT_EQ(tex.fileFormat, image::kFileTga);
  EXPECT_EQ(tex.format, pixel::kFmtA8R8G8B8);
  EXPECT_EQ(Texel32(tex.levels[0], 0, 0), 0x11223344u);
  // The 24-bit file has no room for the 0x55 alpha of the second pixel, which comes back as 0xFF.
  ASSERT_TRUE(Decode(fixtures::MakeTga(2, 1, 24, px), &tex));
  EXPECT_EQ(tex.srcFormat, pixel::kFmtR8G8B8);
  EXPECT_EQ(tex.format, pixel::kFmtX8R8G8B8);
  EXPECT_EQ(Texel32(tex.levels[0], 1, 0), 0xFF667788u);
}

// ---- DDS ----

std::vector<uint8_t> SolidDxt1(uint32_t blocks, uint16_t colour) {
  // Both end colours the same, every index 0; sized once and filled in place.
  std::vector<uint8_t> out(size_t(blocks) * 8, 0);
  for (size_t at = 0; at < out.size(); at += 8) {
    // The end colours are little-endian 16-bit values at bytes 0 and 2, so 0xF800 is written as 00
    // F8 00 F8. Equal ends select the three-colour mode of DXT1, where index 0 is still the opaque
    // first colour.
    out[at] = out[at + 2] = uint8_t(colour);
    out[at + 1] = out[at + 3] = uint8_t(colour >> 8);
  }
  return out;
}

DdsFields Dxt1Fields(uint32_t w, uint32_t h, uint32_t mips) {
  DdsFields s;
  s.width = w;
  s.height = h;
  s.mipCount = mips;
  s.fourCC = fixtures::FourCC("DXT1");
  return s;
}

DdsFields RgbFields(uint32_t w, uint32_t h, uint32_t bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  DdsFields s;
  s.width = w;
  s.height = h;
  // 0x40 marks an RGB layout and 0x1 says that the alpha mask is valid; the second is set only for
  // a nonzero mask, so flags and masks agree.
  s.pfFlags = 0x40 | (a ? 0x1u : 0u);
  s.bitCount = bits;
  s.masks[0] = r;
  s.masks[1] = g;
  s.masks[2] = b;
  s.masks[3] = a;
  return s;
}

TEST(DecodeDds, MissingLevelsAreMadeFromTheSmallestOne) {
  // 8x8 with only its top level: 4 blocks of pure red (0xF800).
  image::Texture tex;
  ASSERT_TRUE(Decode(fixtures::MakeDds(Dxt1Fields(8, 8, 1), SolidDxt1(4, 0xF800)), &tex));
  EXPECT_EQ(tex.format, pixel::kFmtDxt1);
  // The source count stays at what the file holds, while the texture gets the full chain of 8, 4,
  // 2 and 1.
  EXPECT_EQ(tex.srcMipLevels, 1u);
  ASSERT_EQ(tex.levels.size(), 4u);
  for (const image::Level& l : tex.levels) {
    uint32_t texels[16];
    // Levels smaller than 4x4 still occupy a whole 8-byte block, so decoding sixteen texels is
    // valid for the 2x2 and 1x1 levels too.
    ASSERT_TRUE(pixel::DecodeBlock(pixel::kFmtDxt1, l.bytes.data(), texels));
    EXPECT_EQ(texels[0], 0xFFFF0000u) << l.width;
  }
}

TEST(DecodeDds, MipCountBeyondTheFullChainIsCut) {
  image::Texture tex;
  // A 4x4 image has three levels of one block each, so the payload is exactly the full chain
  // although the header claims 20.
  ASSERT_TRUE(Decode(fixtures::MakeDds(Dxt1Fields(4, 4, 20), SolidDxt1(3, 0x07E0)), &tex));
  EXPECT_EQ(tex.srcMipLevels, 3u);
  EXPECT_EQ(tex.levels.size(), 3u);
}

TEST(DecodeDds, UncompressedFormatsKeptOrWidened) {
  struct Case {
    DdsFields fields;
    std::vector<uint8_t> texel;  // one texel, repeated over 2x2
    uint32_t srcFormat, format;
    uint32_t argb;  // level 0 texel decoded
  };
  // Texel bytes are little-endian: {0x21, 0x8F} is 0x8F21, which the 4:4:4:4 masks split into
  // alpha 8, red F, green 2 and blue 1, each doubled to give 0x88FF2211. The 24-bit case is
  // widened with opaque alpha. The last case has red in its lowest byte and is reordered, so its
  // first and third bytes trade places.
  const Case cases[] = {
      {RgbFields(2, 2, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000), {1, 2, 3, 4}, pixel::kFmtA8R8G8B8,
       pixel::kFmtA8R8G8B8, 0x04030201},
      {RgbFields(2, 2, 32, 0xFF0000, 0xFF00, 0xFF, 0), {1, 2, 3, 4}, pixel::kFmtX8R8G8B8, pixel::kFmtX8R8G8B8,
       0xFF030201},
      {RgbFields(2, 2, 16, 0xF800, 0x7E0, 0x1F, 0), {0x1F, 0xF8}, pixel::kFmtR5G6B5, pixel::kFmtR5G6B5, 0xFFFF00FF},
      {RgbFields(2, 2, 16, 0xF00, 0xF0, 0xF, 0xF000), {0x21, 0x8F}, pixel::kFmtA4R4G4B4, pixel::kFmtA4R4G4B4,
       0x88FF2211},
      {RgbFields(2, 2, 24, 0xFF0000, 0xFF00, 0xFF, 0), {1, 2, 3}, pixel::kFmtR8G8B8, pixel::kFmtX8R8G8B8,
       0xFF030201},
      {RgbFields(2, 2, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000), {1, 2, 3, 4}, 32 /* A8B8G8R8 */,
       pixel::kFmtA8R8G8B8, 0x04010203},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "src format " << c.srcFormat);
    std::vector<uint8_t> payload;
    for (int i = 0; i < 4 + 1; ++i) payload.insert(payload.end(), c.texel.begin(), c.texel.end());  // 2x2 + 1x1
    image::Texture tex;
    ASSERT_TRUE(Decode(fixtures::MakeDds(c.fields, payload), &tex));
    EXPECT_EQ(tex.srcFormat, c.srcFormat);
    EXPECT_EQ(tex.format, c.format);
    ASSERT_EQ(tex.levels.size(), 2u);
    uint32_t argb[4];
    ASSERT_TRUE(pixel::DecodeSurface(tex.format, tex.levels[0].bytes.data(), tex.levels[0].pitch, 2, 2, argb, 8));
    // The last of the four texels is checked, since reaching it depends on both the column step
    // and the pitch.
    EXPECT_EQ(argb[3], c.argb);
    ASSERT_TRUE(pixel::DecodeSurface(tex.format, tex.levels[1].bytes.data(), tex.levels[1].pitch, 1, 1, argb, 4));
    EXPECT_EQ(argb[0], c.argb);
  }
}

TEST(DecodeDds, NonPowerOfTwoIsResizedAndRechained) {
  image::Texture tex;
  // 12x4 DXT1: three blocks of blue.
  ASSERT_TRUE(Decode(fixtures::MakeDds(Dxt1Fields(12, 4, 1), SolidDxt1(3, 0x001F)), &tex));
  ASSERT_EQ(tex.levels.size(), 5u);  // 16x4, 8x2, 4x1, 2x1, 1x1
  EXPECT_EQ(tex.levels[0].width, 16);
  // Four blocks of 8 bytes cover 16x4.
  EXPECT_EQ(tex.levels[0].bytes.size(), 32u);
  uint32_t texels[16];
  // Byte 24 starts the fourth block, columns 12 to 15, which the 12-wide source does not have.
  // Blue there shows that the image was stretched and not padded.
  ASSERT_TRUE(pixel::DecodeBlock(pixel::kFmtDxt1, tex.levels[0].bytes.data() + 24, texels));
  EXPECT_EQ(texels[15], 0xFF0000FFu);
}

TEST(DecodeDds, RefusedFiles) {
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  };
  DdsFields cube = Dxt1Fields(4, 4, 1);
  // 0x200 marks a cube map and 0xFC00 its six faces. The case supplies one block for each face, so
  // it is not refused for lack of data.
  cube.caps2 = 0x200 | 0xFC00;
  DdsFields dx10 = Dxt1Fields(4, 4, 1);
  dx10.fourCC = fixtures::FourCC("DX10");
  DdsFields badHeader = Dxt1Fields(4, 4, 1);
  // A DDS header must state its own size as 124.
  badHeader.headerSize = 100;
  DdsFields zero = Dxt1Fields(0, 4, 1);
  // The case below supplies all 4096 blocks that 16384x4 needs, which leaves the dimension as the
  // reason for refusal.
  DdsFields huge = Dxt1Fields(16384, 4, 1);
  DdsFields gappy = RgbFields(2, 2, 16, 0xF0F0, 0x0F00, 0x000F, 0);  // a mask with a hole
  DdsFields wide = RgbFields(2, 2, 16, 0xFF0000, 0xFF00, 0xFF, 0);   // masks beyond 16 bits
  DdsFields palette = RgbFields(2, 2, 8, 0, 0, 0, 0);
  // 0x20 marks 8-bit palette indices; the payload has room for a 1024-byte palette and the four
  // indices.
  palette.pfFlags = 0x20;
  // The first two files promise more than they carry: 256x256 needs 4096 blocks and has one, and
  // an 8x8 chain of four levels needs 4 + 1 + 1 + 1 = 7 and has four.
  const Case cases[] = {
      {"lying size: 256x256 with one block of data", fixtures::MakeDds(Dxt1Fields(256, 256, 1), SolidDxt1(1, 0))},
      {"mip count with bytes for one level only", fixtures::MakeDds(Dxt1Fields(8, 8, 4), SolidDxt1(4, 0))},
      {"header only", fixtures::MakeDds(Dxt1Fields(4, 4, 1), {})},
      {"cut inside the header", std::vector<uint8_t>({'D', 'D', 'S', ' ', 124, 0, 0, 0})},
      {"cube map", fixtures::MakeDds(cube, SolidDxt1(6, 0))},
      {"DX10 header", fixtures::MakeDds(dx10, SolidDxt1(8, 0))},
      {"header size", fixtures::MakeDds(badHeader, SolidDxt1(1, 0))},
      {"zero width", fixtures::MakeDds(zero, SolidDxt1(1, 0))},
      {"over the size limit", fixtures::MakeDds(huge, SolidDxt1(4096, 0))},
      {"mask with a hole", fixtures::MakeDds(gappy, std::vector<uint8_t>(8, 0))},
      {"mask wider than the texel", fixtures::MakeDds(wide, std::vector<uint8_t>(8, 0))},
      {"palettised", fixtures::MakeDds(palette, std::vector<uint8_t>(1024 + 4, 0))},
  };
  for (const Case& c : cases) {
    image::Texture tex;
    EXPECT_FALSE(Decode(c.file, &tex)) << c.what;
    EXPECT_TRUE(tex.levels.empty()) << c.what;
  }
}

// ---- anything ----

TEST(DecodeAny, TypeComesFromTheBytesNotTheName) {
  // One 24-bit pixel is padded to a 4-byte row, so cutting two bytes below removes the padding and
  // one colour byte, leaving the header whole.
  const std::vector<uint8_t> bmp = fixtures::MakeBmp(1, 1, {0xFF123456}, BmpKind::kRgb24);
  image::Info info;
  ASSERT_TRUE(image::GetImageInfo(bmp.data(), bmp.size(), &info));
  EXPECT_EQ(info.fileFormat, image::kFileBmp);

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  const Case refused[] = {
      {"empty", {}},
      {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!', '!', '!', '!', '!', '!', '!'}},
      {"BM and garbage", {'B', 'M', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
      {"JPEG signature only", {0xFF, 0xD8, 0xFF, 0xE0, 0, 16}},
      {"BMP cut in the pixels", std::vector<uint8_t>(bmp.begin(), bmp.end() - 2)},
  };
  for (const Case& c : refused) {
    image::Texture tex;
    EXPECT_FALSE(image::DecodeTexture(c.bytes.data(), c.bytes.size(), &tex)) << c.what;
    // Reading the info alone is allowed to succeed, as it might for a file whose header is intact;
    // only both calls succeeding fails the test.
    EXPECT_FALSE(image::GetImageInfo(c.bytes.data(), c.bytes.size(), &info) &&
                 image::DecodeTexture(c.bytes.data(), c.bytes.size(), &tex))
        << c.what;
  }
  image::Texture tex;
  // A null pointer must be refused even when the size claims there are bytes to read.
  EXPECT_FALSE(image::DecodeTexture(nullptr, 10, &tex));
}

TEST(DecodeAny, LimitsAreCheckedBeforeDecoding) {
  const std::vector<uint8_t> bmp = fixtures::MakeBmp(100, 60, std::vector<uint32_t>(6000, 0xFF000000), BmpKind::kRgb24);
  image::Texture tex;
  image::Limits limits;
  limits.maxDimension = 100;  // the file fits, the rounded-up 128 does not
  EXPECT_FALSE(Decode(bmp, &tex, limits));
  // The limit is inclusive: a side of exactly 128 passes.
  limits.maxDimension = 128;
  EXPECT_TRUE(Decode(bmp, &tex, limits));
  // The finished chain takes 43692 bytes, 32768 of them for the top level, and would fit in 65536
  // by itself. The refusal therefore depends on the working copies being counted too.
  limits.maxBytes = 64 * 1024;  // below what a 128x64 chain needs with its working copies
  EXPECT_FALSE(Decode(bmp, &tex, limits));
  EXPECT_TRUE(tex.levels.empty());
}

}  // namespace
