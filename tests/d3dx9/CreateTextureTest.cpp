// D3DXCreateTextureFromFileA / InMemory and D3DXGetImageInfoFromFileA on the real images, and
// their error codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <d3dx9.h>

#include "TestDevice.h"

using d3dxtest::TestDevice;

namespace {

// A bottom-up 24-bit BMP of one colour.
std::vector<uint8_t> SolidBmp(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  // BMP rows are padded to a multiple of 4 bytes. For w = 3 the 9 bytes of pixels become (9 + 3) &
  // ~3 = 12.
  const int rowBytes = (w * 3 + 3) & ~3;
  // 54 is the 14-byte file header plus the 40-byte info header. A 3x5 image takes 54 + 12 * 5 =
  // 114 bytes.
  const uint32_t size = 54 + uint32_t(rowBytes) * h;
  std::vector<uint8_t> f(size, 0);
  // Writes the value lowest byte first, as BMP requires, whatever the byte order of the host.
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = uint8_t(v >> (8 * i));
  };
  f[0] = 'B';
  f[1] = 'M';
  put32(2, size);
  // Offset of the pixel data, right after both headers.
  put32(10, 54);
  put32(14, 40);
  put32(18, uint32_t(w));
  // A positive height is what marks the rows as stored bottom-up.
  put32(22, uint32_t(h));
  f[26] = 1;
  // Bits per pixel. The compression field after it stays zero, which means plain uncompressed
  // pixels.
  f[28] = 24;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The row start is taken from rowBytes, so the padding keeps its zeros. A reader that took
      // padding for pixels would produce black texels.
      uint8_t* p = &f[54 + size_t(y) * rowBytes + x * 3];
      // BMP stores blue first.
      p[0] = b;
      p[1] = g;
      p[2] = r;
    }
  return f;
}

class CreateTexture : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so the tests can use the device
    // without checking it again.
    ASSERT_TRUE(dir_.ok()) << "test data not found at " << TESSAROK_TESTDATA;
    ASSERT_NE(TestDevice(), nullptr);
  }
  d3dxtest::InTestData dir_;
};

TEST_F(CreateTexture, RealImages) {
  struct Case {
    const char* name;
    // The format expected of the texture, not of the file: palettised, JPEG and TGA images all
    // become X8R8G8B8, while DXT1 data keeps its format.
    D3DFORMAT format;
    UINT width, height, levels;
  } cases[] = {
      {"tiger.bmp", D3DFMT_X8R8G8B8, 256, 256, 9},          // palettised BMP
      {"EARTH\\Earth.BMP", D3DFMT_X8R8G8B8, 512, 256, 10},  // any case, backslash
      {"earth.jpg", D3DFMT_X8R8G8B8, 512, 256, 10},
      {"LobbyXPos.jpg", D3DFMT_X8R8G8B8, 512, 512, 10},
      {"top.tga", D3DFMT_X8R8G8B8, 256, 256, 9},
      {"Body.dds", D3DFMT_DXT1, 512, 512, 10},
      {"DwarfHead.dds", D3DFMT_DXT1, 256, 256, 9},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    IDirect3DTexture9* t = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileA(TestDevice(), k.name, &t), D3D_OK);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetLevelCount(), k.levels);
    D3DSURFACE_DESC d;
    ASSERT_EQ(t->GetLevelDesc(0, &d), D3D_OK);
    EXPECT_EQ(d.Format, k.format);
    EXPECT_EQ(d.Pool, D3DPOOL_MANAGED);
    EXPECT_EQ(d.Width, k.width);
    EXPECT_EQ(d.Height, k.height);
    // A last level of 1x1 shows that the chain is complete: for 512x256, ten levels end at 512 >>
    // 9 = 1.
    ASSERT_EQ(t->GetLevelDesc(k.levels - 1, &d), D3D_OK);
    EXPECT_EQ(d.Width, 1u);
    EXPECT_EQ(d.Height, 1u);
    t->Release();
  }
}

// 3x5 becomes 4x8 with the full chain; each row lands at the texture's own pitch.
TEST_F(CreateTexture, SizeRoundsUpAndRowsFollowThePitch) {
  // Three different channel values, so that swapped channels would show in the texel comparison.
  const std::vector<uint8_t> bmp = SolidBmp(3, 5, 0x12, 0x34, 0x56);
  IDirect3DTexture9* t = nullptr;
  ASSERT_EQ(D3DXCreateTextureFromFileInMemory(TestDevice(), bmp.data(), UINT(bmp.size()), &t), D3D_OK);
  // The longer side, 8, sets the chain: 8, 4, 2, 1.
  ASSERT_EQ(t->GetLevelCount(), 4u);
  for (UINT level = 0; level < 4; ++level) {
    D3DSURFACE_DESC d;
    ASSERT_EQ(t->GetLevelDesc(level, &d), D3D_OK);
    // The width runs out first: 4 >> 3 is 0 and must be held at 1, while 8 >> 3 is still 1.
    EXPECT_EQ(d.Width, std::max(4u >> level, 1u));
    EXPECT_EQ(d.Height, 8u >> level);
    EXPECT_EQ(d.Format, D3DFMT_X8R8G8B8);
    D3DLOCKED_RECT r;
    ASSERT_EQ(t->LockRect(level, &r, nullptr, D3DLOCK_READONLY), D3D_OK);
    for (UINT y = 0; y < d.Height; ++y)
      for (UINT x = 0; x < d.Width; ++x) {
        uint32_t texel;
        // Rows are found through r.Pitch, which may be larger than the width times 4. Copying the
        // bytes avoids reading them through a pointer of another type.
        memcpy(&texel, static_cast<const uint8_t*>(r.pBits) + size_t(y) * r.Pitch + x * 4, 4);
        // Scaling and filtering a single colour must give that colour back, so an exact match is
        // expected on every level. The unused top byte is expected to be 0xFF.
        EXPECT_EQ(texel, 0xFF123456u) << "level " << level << " at " << x << "," << y;
      }
    t->UnlockRect(level);
  }
  t->Release();
}

TEST_F(CreateTexture, Errors) {
  IDirect3DDevice9* dev = TestDevice();
  IDirect3DTexture9* t = nullptr;
  // Null arguments are the caller's error and give D3DERR_INVALIDCALL; names that lead to no
  // usable image give D3DXERR_INVALIDDATA below.
  EXPECT_EQ(D3DXCreateTextureFromFileA(nullptr, "tiger.bmp", &t), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXCreateTextureFromFileA(dev, nullptr, &t), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXCreateTextureFromFileA(dev, "tiger.bmp", nullptr), D3DERR_INVALIDCALL);
  // "earth" is here although earth.jpg loads in RealImages: a missing extension is not filled in.
  const char* invalid[] = {"", "no_such_texture.bmp", "../no_such_folder/tiger.bmp", "C:\\tiger.bmp", "earth", "tiger.x"};
  for (const char* name : invalid) {
    // Reset to a non-null value for each name, so that the null check proves this call wrote it.
    t = reinterpret_cast<IDirect3DTexture9*>(1);
    EXPECT_EQ(D3DXCreateTextureFromFileA(dev, name, &t), D3DXERR_INVALIDDATA) << name;
    EXPECT_EQ(t, nullptr) << name;
  }
  const char junk[] = "definitely not an image";
  // A size of zero counts as a bad argument, although the same bytes with their real size get as
  // far as decoding and fail there as bad data.
  EXPECT_EQ(D3DXCreateTextureFromFileInMemory(dev, junk, 0, &t), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXCreateTextureFromFileInMemory(dev, nullptr, 10, &t), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXCreateTextureFromFileInMemory(dev, junk, sizeof(junk), &t), D3DXERR_INVALIDDATA);
  // A header that promises more than the file holds.
  std::vector<uint8_t> bmp = SolidBmp(16, 16, 1, 2, 3);
  // The whole file would be 54 + 48 * 16 = 822 bytes. Cutting it to 100 keeps the headers intact
  // but leaves 46 bytes of pixels, less than one row.
  bmp.resize(100);
  EXPECT_EQ(D3DXCreateTextureFromFileInMemory(dev, bmp.data(), UINT(bmp.size()), &t), D3DXERR_INVALIDDATA);
}

TEST_F(CreateTexture, ImageInfo) {
  struct Case {
    const char* name;
    UINT width, height, mips;
    // What the file itself holds, before any conversion: tiger.bmp reports P8 here but loads as
    // X8R8G8B8. Likewise mips counts the levels stored in the file, so only the DDS has more than
    // one.
    D3DFORMAT format;
    D3DXIMAGE_FILEFORMAT file;
  } cases[] = {
      {"tiger.bmp", 256, 256, 1, D3DFMT_P8, D3DXIFF_BMP},
      {"top.tga", 256, 256, 1, D3DFMT_R8G8B8, D3DXIFF_TGA},
      {"earth.jpg", 512, 256, 1, D3DFMT_X8R8G8B8, D3DXIFF_JPG},
      {"Body.dds", 512, 512, 10, D3DFMT_DXT1, D3DXIFF_DDS},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    D3DXIMAGE_INFO info;
    ASSERT_EQ(D3DXGetImageInfoFromFileA(k.name, &info), D3D_OK);
    EXPECT_EQ(info.Width, k.width);
    EXPECT_EQ(info.Height, k.height);
    EXPECT_EQ(info.Depth, 1u);
    EXPECT_EQ(info.MipLevels, k.mips);
    EXPECT_EQ(info.Format, k.format);
    EXPECT_EQ(info.ResourceType, D3DRTYPE_TEXTURE);
    EXPECT_EQ(info.ImageFileFormat, k.file);
  }
  D3DXIMAGE_INFO info;
  EXPECT_EQ(D3DXGetImageInfoFromFileA(nullptr, &info), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXGetImageInfoFromFileA("", &info), D3DXERR_INVALIDDATA);
  EXPECT_EQ(D3DXGetImageInfoFromFileA("missing.png", &info), D3DXERR_INVALIDDATA);
  EXPECT_EQ(D3DXGetImageInfoFromFileA("tiger.x", &info), D3DXERR_INVALIDDATA);
}

}  // namespace
