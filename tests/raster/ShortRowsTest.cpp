// Rows of one to four pixels, which the fast spans draw two to a lane group: the same pixels and
// depths as the general span, bit for bit, over small and thin triangles, at the target's edges
// and on depth ties. A wrong lane mask writes a pixel the general span leaves alone (or misses
// one); a wrong row value changes a depth or a colour.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "RasterTestUtil.h"

using namespace raster;
using rastertest::Draw;
using rastertest::Target;
using rastertest::TVertex;
using rastertest::kTVertexFvf;

namespace {

// An odd-sized target (rows end in the middle of a four-pixel part) spanning several bands.
constexpr int kW = 37, kH = 29;

// Screen-space triangles, each within (w, h) of a random point (some overhanging the target),
// with a random depth, 1/w, colour and texture coordinates per vertex. Every triangle is drawn
// twice, the second time with its depths unchanged and other colours, so every covered pixel is
// a depth tie as well.
std::vector<TVertex> SmallTriangles(uint32_t seed, float w, float h, int count) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> at(-3.0f, 40.0f), unit(0.0f, 1.0f), rhw(0.2f, 2.0f),
      uv(-2.0f, 3.0f);
  std::vector<TVertex> v;
  for (int i = 0; i < count; ++i) {
    const float cx = at(rng), cy = at(rng) * (kH + 6) / 43.0f - 3.0f;
    TVertex tri[3];
    for (TVertex& p : tri)
      p = {cx + w * (unit(rng) - 0.5f), cy + h * (unit(rng) - 0.5f), unit(rng), rhw(rng),
           uint32_t(rng()), uv(rng), uv(rng)};
    for (const TVertex& p : tri) v.push_back(p);
    for (TVertex p : tri) {
      p.color = uint32_t(rng());
      v.push_back(p);
    }
  }
  return v;
}

// Colour, then depth, of the whole target after drawing v over a cleared target.
std::vector<uint32_t> Render(const DeviceState& s, uint32_t fmt, const std::vector<TVertex>& v) {
  Target t(kW, kH, fmt);
  Clear(s, t.rt, clearflag::Target | clearflag::ZBuffer, 0xFF336699, 0.75f, 0x5A);
  EXPECT_EQ(Draw(s, t, kTVertexFvf, v.data(), uint32_t(v.size()), prim::TriangleList,
                 uint32_t(v.size() / 3)),
            kOk);
  return t.ColorThenDepth();
}

}  // namespace

TEST(ShortRows, PairedRowsMatchTheGeneralSpan) {
  std::vector<uint32_t> texels(64 * 32);
  std::mt19937 rng(3);
  for (uint32_t& t : texels) t = uint32_t(rng());
  const RasterTexture small{texels.data(), 64, 32, false};
  std::vector<uint32_t> big(512 * 256);  // fetched a row ahead
  for (uint32_t& t : big) t = uint32_t(rng());
  const RasterTexture large{big.data(), 512, 256, false};

  // Shapes: slivers one to two pixels wide, rows up to four, a little wider (rows of five and
  // more mixed in), and tall thin slivers across several bands.
  struct Shape {
    float w, h;
  } shapes[] = {{1.5f, 3.0f}, {2.5f, 5.0f}, {4.5f, 4.0f}, {6.0f, 2.5f}, {3.0f, 20.0f}};
  struct Case {
    uint32_t fmt;
    const RasterTexture* tex;
    uint32_t shade, zFunc, address;
    int threads;
  } cases[] = {
      {format::R5G6B5, &small, shade::Gouraud, cmp::LessEqual, taddress::Wrap, 1},
      {format::R5G6B5, &large, shade::Gouraud, cmp::LessEqual, taddress::Wrap, 1},
      {format::R5G6B5, &small, shade::Gouraud, cmp::Less, taddress::Wrap, 3},
      {format::R5G6B5, nullptr, shade::Gouraud, cmp::Greater, taddress::Wrap, 1},
      {format::A8R8G8B8, &small, shade::Flat, cmp::GreaterEqual, taddress::Wrap, 1},
      {format::X8R8G8B8, &large, shade::Gouraud, cmp::LessEqual, taddress::Wrap, 3},
      {format::A8R8G8B8, nullptr, shade::Gouraud, cmp::NotEqual, taddress::Wrap, 1},
      {format::R5G6B5, &small, shade::Gouraud, cmp::Always, taddress::Mirror, 1},
      {format::A8R8G8B8, &small, shade::Gouraud, cmp::LessEqual, taddress::Clamp, 1},
  };
  for (const Case& c : cases) {
    DeviceState s;
    ResetDeviceState(&s, true, kW, kH);
    s.renderStates[rs::CullMode] = cull::None;
    s.renderStates[rs::ShadeMode] = c.shade;
    s.renderStates[rs::ZFunc] = c.zFunc;
    s.samplerStates[0][samp::AddressU] = c.address;
    s.samplerStates[0][samp::AddressV] = c.address;
    s.texture0 = c.tex;
    SetThreadCount(c.threads);
    for (const Shape& shape : shapes) {
      const std::vector<TVertex> v = SmallTriangles(11, shape.w, shape.h, 400);
      s.renderStates[rs::AlphaTestEnable] = 0;
      const std::vector<uint32_t> fast = Render(s, c.fmt, v);
      // An alpha test that always passes changes nothing but sends every pixel down the
      // general path.
      s.renderStates[rs::AlphaTestEnable] = 1;
      s.renderStates[rs::AlphaFunc] = cmp::Always;
      const std::vector<uint32_t> general = Render(s, c.fmt, v);
      size_t differ = 0, drawn = 0;
      for (size_t i = 0; i < fast.size(); ++i) differ += fast[i] != general[i];
      for (size_t i = fast.size() / 2; i < fast.size(); ++i) drawn += general[i] != 0xBFFFFF5Au;
      EXPECT_EQ(differ, 0u) << "case " << (&c - cases) << ", shape " << (&shape - shapes);
      EXPECT_GT(drawn, size_t(kW * kH / 8))
          << "case " << (&c - cases) << ", shape " << (&shape - shapes);
    }
  }
  SetThreadCount(0);
}
