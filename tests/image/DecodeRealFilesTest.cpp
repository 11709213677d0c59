// The texture files shipped with the real models decode to the size, format and chain D3DX
// gives them.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "common/pixelformat.h"
#include "common/winpath.h"
#include "d3dx9/image/ImageDecode.h"

namespace {

// A missing file fails the test without stopping it: EXPECT is used because gtest's ASSERT macros
// can't return from a function that yields a value. Callers therefore have to cope with an empty
// vector. The read is capped at 64 MiB.
std::vector<uint8_t> ReadTestFile(const std::string& name) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(ReadWholeFile(std::string(TESSAROK_TESTDATA) + "/" + name, 64u << 20, &bytes)) << name;
  return bytes;
}

// Reads one texel of the top level as a 32-bit value. It assumes four bytes per texel and does no
// range check, so use it only on 32-bit textures with x and y inside level 0. On a little-endian
// machine the result reads as 0xAARRGGBB.
uint32_t Texel(const image::Texture& t, int x, int y) {
  const image::Level& l = t.levels[0];
  uint32_t v;
  memcpy(&v, l.bytes.data() + size_t(y) * l.pitch + size_t(x) * 4, 4);
  return v;
}

// srcFormat and srcMipLevels describe what the file holds; format and levels describe the decoded
// texture. For tiger.bmp a palettised source with 1 level becomes X8R8G8B8 with 9 levels.
struct RealCase {
  const char* name;
  uint32_t fileFormat;
  uint32_t srcFormat;
  uint32_t format;
  int width, height;
  uint32_t srcMipLevels;
  size_t levels;
};
// Test names carry the file name, not a dump of the record.
void PrintTo(const RealCase& c, std::ostream* os) { *os << c.name; }


class RealFiles : public testing::TestWithParam<RealCase> {};

TEST_P(RealFiles, DecodeToTheExpectedTexture) {
  const RealCase& c = GetParam();
  const std::vector<uint8_t> bytes = ReadTestFile(c.name);
  // ReadTestFile only records a failed read, so the test has to stop here before it parses an
  // empty buffer.
  ASSERT_FALSE(bytes.empty());

  // The header query and the full decode are checked against the same record, so the two must
  // agree on size and source format.
  image::Info info;
  ASSERT_TRUE(image::GetImageInfo(bytes.data(), bytes.size(), &info));
  EXPECT_EQ(info.fileFormat, c.fileFormat);
  EXPECT_EQ(info.format, c.srcFormat);
  EXPECT_EQ(int(info.width), c.width);
  EXPECT_EQ(int(info.height), c.height);
  EXPECT_EQ(info.mipLevels, c.srcMipLevels);

  image::Texture tex;
  ASSERT_TRUE(image::DecodeTexture(bytes.data(), bytes.size(), &tex));
  EXPECT_EQ(tex.format, c.format);
  EXPECT_EQ(tex.srcFormat, c.srcFormat);
  EXPECT_EQ(tex.srcWidth, c.width);
  EXPECT_EQ(tex.srcHeight, c.height);
  ASSERT_EQ(tex.levels.size(), c.levels);
  for (size_t i = 0; i < tex.levels.size(); ++i) {
    const image::Level& l = tex.levels[i];
    // Each side halves on its own and stops at 1. For 512x256, level 8 is 2x1, and at level 9 the
    // height shifts to 0 and is raised to 1, giving 1x1.
    const int w = (c.width >> i) ? (c.width >> i) : 1, h = (c.height >> i) ? (c.height >> i) : 1;
    EXPECT_EQ(l.width, w);
    EXPECT_EQ(l.height, h);
    uint64_t size = 0;
    // The expected size comes from the format, not from width times height: a 1x1 DXT1 level still
    // takes a full 8-byte block.
    ASSERT_TRUE(pixel::SurfaceSize(c.format, uint32_t(w), uint32_t(h), &size));
    EXPECT_EQ(l.bytes.size(), size);
  }
  // Texels are stored as B, G, R, X, so the unused byte is at offset 3 of every four. It must be
  // 0xFF on each level, generated ones included.
  if (c.format == pixel::kFmtX8R8G8B8) {
    for (const image::Level& l : tex.levels)
      for (size_t i = 3; i < l.bytes.size(); i += 4) ASSERT_EQ(l.bytes[i], 0xFF) << "X byte";
  }
}

// The last two numbers are the levels in the file and the levels after decoding. A full chain has
// one level per halving of the longer side plus the first: 256 gives 9, 512 gives 10. The DDS
// files already carry full chains, so both numbers match there; a new row must keep to this.
INSTANTIATE_TEST_SUITE_P(
    Testdata, RealFiles,
    testing::Values(
        RealCase{"tiger.bmp", image::kFileBmp, pixel::kFmtP8, pixel::kFmtX8R8G8B8, 256, 256, 1, 9},
        RealCase{"earth/earth.bmp", image::kFileBmp, pixel::kFmtR8G8B8, pixel::kFmtX8R8G8B8, 512, 256, 1, 10},
        RealCase{"earth.jpg", image::kFileJpg, pixel::kFmtX8R8G8B8, pixel::kFmtX8R8G8B8, 512, 256, 1, 10},
        RealCase{"lobbyxneg.JPG", image::kFileJpg, pixel::kFmtX8R8G8B8, pixel::kFmtX8R8G8B8, 512, 512, 1, 10},
        RealCase{"lobbyxpos.JPG", image::kFileJpg, pixel::kFmtX8R8G8B8, pixel::kFmtX8R8G8B8, 512, 512, 1, 10},
        RealCase{"lobbyyneg.JPG", image::kFileJpg, pixel::kFmtX8R8G8B8, pixel::kFmtX8R8G8B8, 512, 512, 1, 10},
        RealCase{"lobbyypos.JPG", image::kFileJpg, pixel::kFmtX8R8G8B8, pixel::kFmtX8R8G8B8, 512, 512, 1, 10},
        RealCase{"lobbyzneg.JPG", image::kFileJpg, pixel::kFmtX8R8G8B8, pixel::kFmtX8R8G8B8, 512, 512, 1, 10},
        RealCase{"lobbyzpos.JPG", image::kFileJpg, pixel::kFmtX8R8G8B8, pixel::kFmtX8R8G8B8, 512, 512, 1, 10},
        RealCase{"top.tga", image::kFileTga, pixel::kFmtR8G8B8, pixel::kFmtX8R8G8B8, 256, 256, 1, 9},
        RealCase{"bottom.tga", image::kFileTga, pixel::kFmtR8G8B8, pixel::kFmtX8R8G8B8, 256, 256, 1, 9},
        RealCase{"updown.tga", image::kFileTga, pixel::kFmtR8G8B8, pixel::kFmtX8R8G8B8, 256, 256, 1, 9},
        RealCase{"Armor.dds", image::kFileDds, pixel::kFmtDxt1, pixel::kFmtDxt1, 512, 512, 10, 10},
        RealCase{"Body.dds", image::kFileDds, pixel::kFmtDxt1, pixel::kFmtDxt1, 512, 512, 10, 10},
        RealCase{"Weapons.dds", image::kFileDds, pixel::kFmtDxt1, pixel::kFmtDxt1, 512, 512, 10, 10},
        RealCase{"DwarfHead.dds", image::kFileDds, pixel::kFmtDxt1, pixel::kFmtDxt1, 256, 256, 9, 9},
        RealCase{"Headgear.dds", image::kFileDds, pixel::kFmtDxt1, pixel::kFmtDxt1, 256, 256, 9, 9},
        RealCase{"Pack.dds", image::kFileDds, pixel::kFmtDxt1, pixel::kFmtDxt1, 256, 256, 9, 9}),
    [](const testing::TestParamInfo<RealCase>& info) {
      // gtest accepts only letters, digits and underscores here, and names must be unique within
      // the suite. "earth/earth.bmp" becomes earth_earth_bmp. The cast keeps a negative char from
      // reaching isalnum, where it would be undefined.
      std::string n;
      for (const char* p = info.param.name; *p; ++p) n += isalnum(uint8_t(*p)) ? *p : '_';
      return n;
    });

// A bottom-up BMP comes out top row first: colours as an image viewer shows them.
TEST(RealFilesPixels, EarthBmpIsTheRightWayUp) {
  const std::vector<uint8_t> bytes = ReadTestFile("earth/earth.bmp");
  image::Texture tex;
  ASSERT_TRUE(image::DecodeTexture(bytes.data(), bytes.size(), &tex));
  // The image is 256 rows high, so these are the first texels of the top and bottom rows. They
  // differ, so a flipped decode fails on both.
  EXPECT_EQ(Texel(tex, 0, 0), 0xFF19219Fu);    // (25, 33, 159)
  EXPECT_EQ(Texel(tex, 0, 255), 0xFF9A9D98u);  // (154, 157, 152)
}

// The file's own DXT levels are used unchanged.
TEST(RealFilesPixels, DdsLevelsAreTheFileBytes) {
  const std::vector<uint8_t> bytes = ReadTestFile("Headgear.dds");
  image::Texture tex;
  ASSERT_TRUE(image::DecodeTexture(bytes.data(), bytes.size(), &tex));
  // The DDS header ends here: 4 bytes of magic plus 124 of header.
  size_t offset = 128;
  for (const image::Level& l : tex.levels) {
    // Has to come before memcmp, which would otherwise read past the end of the file data.
    ASSERT_LE(offset + l.bytes.size(), bytes.size());
    EXPECT_EQ(memcmp(l.bytes.data(), bytes.data() + offset, l.bytes.size()), 0);
    offset += l.bytes.size();
  }
  // The levels must use up the file exactly. A 256x256 DXT1 chain is 43704 bytes, so with the
  // header the file has 43832.
  EXPECT_EQ(offset, bytes.size());
}

}  // namespace
