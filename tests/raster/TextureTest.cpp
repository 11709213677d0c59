// Texture stage 0: point sampling, address modes, perspective-correct coordinates and the
// colour / alpha operations.
#include <gtest/gtest.h>

#include "RasterTestUtil.h"

using namespace raster;
using rastertest::Draw;
using rastertest::Target;
using rastertest::TVertex;
using rastertest::kTVertexFvf;

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF, kBlack = 0xFF000000;

struct TextureFixture : ::testing::Test {
  Target t{8, 8, format::A8R8G8B8, false};
  DeviceState s;
  std::vector<uint32_t> texels;
  RasterTexture tex{};
  void SetUp() override { ResetDeviceState(&s, false, 8, 8); }
  void Bind(int w, int h, std::vector<uint32_t> pixels, bool alpha = true) {
    texels = std::move(pixels);
    tex = RasterTexture{texels.data(), w, h, alpha};
    s.texture0 = &tex;
  }
  // A square whose edges lie on pixel borders: pixel x's centre gets u = u0 + (x+0.5)/size*(u1-u0).
  void Square(int size, float u0, float u1, float v0, float v1, uint32_t color = kWhite) {
    const float a = -0.5f, b = size - 0.5f;
    const TVertex v[4] = {{a, a, 0, 1, color, u0, v0}, {b, a, 0, 1, color, u1, v0},
                          {a, b, 0, 1, color, u0, v1}, {b, b, 0, 1, color, u1, v1}};
    ASSERT_EQ(Draw(s, t, kTVertexFvf, v, 4, prim::TriangleStrip, 2), kOk);
  }
};

}  // namespace

TEST_F(TextureFixture, CheckerWithUvZeroToTwoByAddressMode) {
  // 2x2 checker over 8x8 pixels with uv 0..2: texel column floor(u*2) = 0,0,1,1,2,2,3,3, then the
  // address mode maps it into 0..1.
  struct Case {
    uint32_t mode;
    int column[8];
  } cases[] = {
      {taddress::Wrap, {0, 0, 1, 1, 0, 0, 1, 1}},
      {taddress::Clamp, {0, 0, 1, 1, 1, 1, 1, 1}},
      {taddress::Mirror, {0, 0, 1, 1, 1, 1, 0, 0}},
  };
  Bind(2, 2, {kWhite, kBlack, kBlack, kWhite});
  for (const Case& c : cases) {
    s.samplerStates[0][samp::AddressU] = c.mode;
    s.samplerStates[0][samp::AddressV] = c.mode;
    Square(8, 0, 2, 0, 2);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        const bool white = (c.column[x] ^ c.column[y]) == 0;
        ASSERT_EQ(t.Pixel(x, y), white ? kWhite : kBlack) << "mode " << c.mode << " " << x << "," << y;
      }
  }
}

TEST_F(TextureFixture, NonPowerOfTwoWrapsAndBorderColour) {
  Bind(3, 1, {0xFF000001, 0xFF000002, 0xFF000003});
  Square(6, 0, 2, 0, 1);  // floor(u*3) = x
  const uint32_t wrap[6] = {1, 2, 3, 1, 2, 3};
  for (int x = 0; x < 6; ++x) EXPECT_EQ(t.Pixel(x, 2) & 0xFF, wrap[x]) << x;
  s.samplerStates[0][samp::AddressU] = taddress::Border;
  s.samplerStates[0][samp::BorderColor] = 0xFF0000AA;
  Square(6, 0, 2, 0, 1);
  EXPECT_EQ(t.Pixel(2, 2) & 0xFF, 3u);
  EXPECT_EQ(t.Pixel(3, 2) & 0xFF, 0xAAu);
}

TEST_F(TextureFixture, CoordinatesArePerspectiveCorrect) {
  // A ramp texture: texel i has blue = i, so blue reads back floor(u*256). Left edge at w = 1,
  // right edge at w = 4: at the middle pixel centre (x = 3.5 of 0..7) u is not the affine 0.5.
  std::vector<uint32_t> ramp(256);
  for (int i = 0; i < 256; ++i) ramp[i] = 0xFF000000u | uint32_t(i);
  Bind(256, 1, ramp);
  const float qa = 1.0f, qb = 0.25f;
  const TVertex v[4] = {{-0.5f, -0.5f, 0, qa, kWhite, 0, 0}, {7.5f, -0.5f, 0, qb, kWhite, 1, 0},
                        {-0.5f, 7.5f, 0, qa, kWhite, 0, 0}, {7.5f, 7.5f, 0, qb, kWhite, 1, 0}};
  ASSERT_EQ(Draw(s, t, kTVertexFvf, v, 4, prim::TriangleStrip, 2), kOk);
  for (int x = 0; x < 8; ++x) {
    const double l = (x + 0.5) / 8.0;  // screen-space position between the edges
    const double u = (l * qb) / ((1 - l) * qa + l * qb);
    EXPECT_NEAR(double(t.Pixel(x, 4) & 0xFF), std::floor(u * 256), 1.0) << x;
  }
}

TEST_F(TextureFixture, DefaultStageAlpha) {
  // MODULATE colour, SELECTARG1 texture alpha: alpha is the texel's, not multiplied by diffuse.
  Bind(1, 1, {0x40808080});
  Square(4, 0, 1, 0, 1, 0x80FF8000);
  EXPECT_EQ(t.Pixel(1, 1), 0x40804000u);
  // A format without alpha reads alpha as 1.
  Bind(1, 1, {0x00808080}, false);
  Square(4, 0, 1, 0, 1, 0x80FFFFFF);
  EXPECT_EQ(t.Pixel(1, 1), 0xFF808080u);
  // No texture bound: the diffuse colour and its alpha pass through.
  s.texture0 = nullptr;
  Square(4, 0, 1, 0, 1, 0x80FF8000);
  EXPECT_EQ(t.Pixel(1, 1), 0x80FF8000u);
}

TEST_F(TextureFixture, ColourOperationsAndArguments) {
  // Texel 0x80402010 (a 0x80), diffuse 0x80808080, TFACTOR 0x20FF0000. Tolerance: exact bytes.
  struct Case {
    uint32_t op, arg1, arg2;
    uint32_t expectRgb;
  } cases[] = {
      {top::SelectArg1, ta::Texture, ta::Current, 0x402010},
      {top::SelectArg2, ta::Texture, ta::Current, 0x808080},
      {top::SelectArg1, ta::TFactor, ta::Current, 0xFF0000},
      {top::Modulate, ta::Texture, ta::Diffuse, 0x201008},
      {top::Modulate2x, ta::Texture, ta::Diffuse, 0x402010},
      {top::Add, ta::Texture, ta::Diffuse, 0xC0A090},
      {top::Add, ta::Texture, ta::TFactor, 0xFF2010},
      {top::SelectArg1, ta::Texture | ta::Complement, ta::Current, 0xBFDFEF},
      {top::SelectArg1, ta::Texture | ta::AlphaReplicate, ta::Current, 0x808080},
      {top::SelectArg1, ta::Specular, ta::Current, 0x000000},
      {top::Disable, ta::Texture, ta::Current, 0x808080},
  };
  Bind(1, 1, {0x80402010});
  s.renderStates[rs::TextureFactor] = 0x20FF0000;
  for (const Case& c : cases) {
    s.stageStates[0][tss::ColorOp] = c.op;
    s.stageStates[0][tss::ColorArg1] = c.arg1;
    s.stageStates[0][tss::ColorArg2] = c.arg2;
    Square(4, 0, 1, 0, 1, 0x80808080);
    EXPECT_EQ(t.Pixel(1, 1) & 0xFFFFFF, c.expectRgb) << "op " << c.op << " arg1 " << c.arg1;
  }
}

TEST_F(TextureFixture, AlphaBlendAndAlphaTest) {
  s.texture0 = nullptr;
  t.Fill(0xFF0000FF);
  s.renderStates[rs::AlphaBlendEnable] = 1;
  s.renderStates[rs::SrcBlend] = blend::SrcAlpha;
  s.renderStates[rs::DestBlend] = blend::InvSrcAlpha;
  Square(4, 0, 1, 0, 1, 0x40FF0000);  // a = 64/255 red over blue
  const uint32_t p = t.Pixel(1, 1);
  EXPECT_NEAR(int(rastertest::Channel(p, 16)), 64, 1);
  EXPECT_NEAR(int(rastertest::Channel(p, 0)), 191, 1);

  s.renderStates[rs::AlphaBlendEnable] = 0;
  s.renderStates[rs::AlphaTestEnable] = 1;
  s.renderStates[rs::AlphaFunc] = cmp::Greater;
  s.renderStates[rs::AlphaRef] = 0x40;
  Square(4, 0, 1, 0, 1, 0x40FFFFFF);  // 0x40 > 0x40 fails: unchanged
  EXPECT_EQ(t.Pixel(1, 1), p);
  Square(4, 0, 1, 0, 1, 0x41FFFFFF);
  EXPECT_EQ(t.Pixel(1, 1), 0x41FFFFFFu);
}
