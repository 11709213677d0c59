// DrawIndexed on bad or awkward input: refused or skipped, never read outside what it was given.
// And the same pixels whatever the number of threads.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "RasterTestUtil.h"

using namespace raster;
using rastertest::Draw;
using rastertest::Target;
using rastertest::TVertex;
using rastertest::kTVertexFvf;

namespace {

struct InputFixture : ::testing::Test {
  Target t{8, 8};
  DeviceState s;
  // Two clockwise triangles: vertices 0-2 cover the top-left, 3-5 the bottom-right.
  std::vector<TVertex> v = {{0, 0, 0, 1, 0xFFFFFFFF, 0, 0}, {3, 0, 0, 1, 0xFFFFFFFF, 0, 0},
                            {0, 3, 0, 1, 0xFFFFFFFF, 0, 0}, {5, 5, 0, 1, 0xFFFFFFFF, 0, 0},
                            {8, 5, 0, 1, 0xFFFFFFFF, 0, 0}, {5, 8, 0, 1, 0xFFFFFFFF, 0, 0}};
  void SetUp() override { ResetDeviceState(&s, false, 8, 8); }
  bool TopLeft() const { return t.Pixel(1, 1) != 0; }
  bool BottomRight() const { return t.Pixel(6, 6) != 0; }
};

}  // namespace

TEST_F(InputFixture, UnusableStreamsAreRefused) {
  struct Case {
    uint32_t fvf, stride, indexSize, prim;
  } cases[] = {
      {0, sizeof(TVertex), 2, prim::TriangleList},                       // no position
      {fvf::Normal, sizeof(TVertex), 2, prim::TriangleList},             // no position
      {(kTVertexFvf & ~0xF00u) | 0x900, sizeof(TVertex), 2, prim::TriangleList},  // 9 sets
      {kTVertexFvf, sizeof(TVertex) - 4, 2, prim::TriangleList},         // stride too small
      {kTVertexFvf, sizeof(TVertex), 3, prim::TriangleList},             // index size
      {kTVertexFvf, sizeof(TVertex), 2, 0},                              // primitive type
      {kTVertexFvf, sizeof(TVertex), 2, 7},
  };
  const uint16_t idx[3] = {0, 1, 2};
  for (const Case& c : cases) {
    const VertexStream vs{v.data(), c.stride, c.fvf, 6};
    const IndexStream is{idx, c.indexSize, 3};
    EXPECT_EQ(DrawIndexed(s, t.rt, vs, c.prim, is, 0, 0, 1), kInvalidCall) << std::hex << c.fvf;
  }
  EXPECT_FALSE(TopLeft());
}

TEST_F(InputFixture, OutOfRangeIndicesSkipOnlyTheirTriangle) {
  const uint16_t idx[6] = {0, 1, 99, 3, 4, 5};
  ASSERT_EQ(Draw(s, t, kTVertexFvf, v.data(), 6, prim::TriangleList, 2, idx, 6), kOk);
  EXPECT_FALSE(TopLeft());
  EXPECT_TRUE(BottomRight());
  // A base vertex index that moves the indices out of range, either way.
  t.Fill(0);
  const VertexStream vs{v.data(), sizeof(TVertex), kTVertexFvf, 6};
  const uint16_t first[3] = {0, 1, 2};
  EXPECT_EQ(DrawIndexed(s, t.rt, vs, prim::TriangleList, IndexStream{first, 2, 3}, -1, 0, 1), kOk);
  EXPECT_EQ(DrawIndexed(s, t.rt, vs, prim::TriangleList, IndexStream{first, 2, 3}, 4, 0, 1), kOk);
  EXPECT_FALSE(TopLeft());
  EXPECT_EQ(DrawIndexed(s, t.rt, vs, prim::TriangleList, IndexStream{first, 2, 3}, 3, 0, 1), kOk);
  EXPECT_TRUE(BottomRight());
}

TEST_F(InputFixture, SparseIndicesReadOnlyTheVerticesTheyName) {
  // The two triangles far apart in one buffer, unusable vertices between them: only the vertices
  // the entries name go through the vertex stage, and a draw must not see what the previous one
  // left in the same places.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<TVertex> sparse(40, TVertex{nan, nan, nan, nan, 0xFFFFFFFF, 0, 0});
  for (int k = 0; k < 3; ++k) {
    sparse[k] = v[k];
    sparse[30 + k] = v[3 + k];
  }
  const uint16_t second[3] = {30, 31, 32};
  const uint16_t both[6] = {0, 1, 2, 30, 31, 32};
  ASSERT_EQ(Draw(s, t, kTVertexFvf, sparse.data(), 40, prim::TriangleList, 1, second, 3), kOk);
  EXPECT_TRUE(BottomRight());
  EXPECT_FALSE(TopLeft());
  t.Fill(0);
  ASSERT_EQ(Draw(s, t, kTVertexFvf, sparse.data(), 40, prim::TriangleList, 2, both, 6), kOk);
  EXPECT_TRUE(TopLeft());
  EXPECT_TRUE(BottomRight());
  // 32-bit indices with a base vertex: the same two triangles.
  t.Fill(0);
  const VertexStream vs{sparse.data(), sizeof(TVertex), kTVertexFvf, 40};
  const uint32_t back[6] = {5, 6, 7, 35, 36, 37};
  ASSERT_EQ(DrawIndexed(s, t.rt, vs, prim::TriangleList, IndexStream{back, 4, 6}, -5, 0, 2), kOk);
  EXPECT_TRUE(TopLeft());
  EXPECT_TRUE(BottomRight());
  // A stream that says it holds far more vertices than the draw names: only those are read.
  t.Fill(0);
  const VertexStream huge{sparse.data(), sizeof(TVertex), kTVertexFvf, 1u << 24};
  ASSERT_EQ(DrawIndexed(s, t.rt, huge, prim::TriangleList, IndexStream{second, 2, 3}, 0, 0, 1), kOk);
  EXPECT_TRUE(BottomRight());
  EXPECT_FALSE(TopLeft());
  t.Fill(0);
  ASSERT_EQ(DrawIndexed(s, t.rt, huge, prim::TriangleList, IndexStream{both, 2, 6}, 0, 0, 2), kOk);
  EXPECT_TRUE(TopLeft());
  EXPECT_TRUE(BottomRight());
}

TEST_F(InputFixture, CountsBeyondTheBuffersStopAtTheirEnd) {
  // The index buffer holds one triangle; the draw asks for a billion.
  const std::vector<uint16_t> idx = {3, 4, 5};
  ASSERT_EQ(Draw(s, t, kTVertexFvf, v.data(), 6, prim::TriangleList, 1000000000u, idx.data(), 3), kOk);
  EXPECT_TRUE(BottomRight());
  // Start index past the end, and 32-bit indices.
  const uint32_t idx32[3] = {0, 1, 2};
  const VertexStream vs{v.data(), sizeof(TVertex), kTVertexFvf, 6};
  EXPECT_EQ(DrawIndexed(s, t.rt, vs, prim::TriangleList, IndexStream{idx32, 4, 3}, 0, 5, 1), kOk);
  EXPECT_FALSE(TopLeft());
  EXPECT_EQ(DrawIndexed(s, t.rt, vs, prim::TriangleList, IndexStream{idx32, 4, 3}, 0, 0, 1), kOk);
  EXPECT_TRUE(TopLeft());
  // Non-indexed: as many triangles as the vertices allow, from the start vertex on.
  t.Fill(0);
  EXPECT_EQ(DrawIndexed(s, t.rt, vs, prim::TriangleList, IndexStream{}, 0, 3, 4000000000u), kOk);
  EXPECT_TRUE(BottomRight());
  EXPECT_FALSE(TopLeft());
  EXPECT_EQ(DrawIndexed(s, t.rt, vs, prim::TriangleStrip, IndexStream{}, 0, 6, 5), kOk);
  EXPECT_EQ(DrawIndexed(s, t.rt, vs, prim::TriangleList, IndexStream{}, -7, 0, 1), kOk);
  EXPECT_FALSE(TopLeft());
}

TEST_F(InputFixture, NonFinitePositionsAndPointsDrawNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  v[1].x = nan;
  v[4].y = inf;
  ASSERT_EQ(Draw(s, t, kTVertexFvf, v.data(), 6, prim::TriangleList, 2), kOk);
  EXPECT_FALSE(TopLeft());
  EXPECT_FALSE(BottomRight());
  // The same through the transform path.
  struct P {
    float x, y, z;
  } p[3] = {{nan, 0, 0.5f}, {1, 0, 0.5f}, {0, 1, 0.5f}};
  const VertexStream vs{p, sizeof(P), fvf::Xyz, 3};
  EXPECT_EQ(DrawIndexed(s, t.rt, vs, prim::TriangleList, IndexStream{}, 0, 0, 1), kOk);
  // Points and lines are accepted and not drawn.
  v[1].x = 3;
  v[4].y = 5;
  EXPECT_EQ(Draw(s, t, kTVertexFvf, v.data(), 6, prim::PointList, 6), kOk);
  EXPECT_EQ(Draw(s, t, kTVertexFvf, v.data(), 6, prim::LineList, 3), kOk);
  Flush();
  for (uint32_t c : t.color) ASSERT_EQ(c, 0u);
}

namespace {

// A few thousand overlapping lit, textured, depth-tested triangles in perspective, several
// crossing the near plane. With a spread, each triangle's corners lie within +-spread of a
// point instead: a few pixels wide, many missing every pixel centre or straddling two bands.
// With a height too, they are slivers that tall, crossing the screen and the guard band.
struct RandomScene {
  std::vector<rastertest::LVertex> verts;
  std::vector<uint32_t> texels;
  RasterTexture tex{};
  DeviceState s;

  RandomScene(int texWidth, int texHeight, float spread = 0, float height = 0) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-6, 6), depth(-1, 12), near(-spread, spread);
    verts.resize(6000);
    for (auto& p : verts)
      p = {pos(rng), pos(rng), depth(rng), pos(rng), pos(rng), -1, uint32_t(rng()), pos(rng), pos(rng)};
    if (spread > 0)
      for (size_t k = 0; k < verts.size(); ++k) {
        const rastertest::LVertex& centre = verts[k - k % 3];
        verts[k].x = centre.x + near(rng);
        verts[k].y = centre.y + (height > 0 ? height * float(int(k % 3) - 1) : near(rng));
        verts[k].z = centre.z + near(rng);
      }
    texels.resize(size_t(texWidth) * texHeight);
    for (uint32_t& t : texels) t = uint32_t(rng());
    tex = RasterTexture{texels.data(), texWidth, texHeight, false};
    ResetDeviceState(&s, true, 320, 200);
    rastertest::PerspectiveFovLH(s.projection, 1.0f, 1.6f, 0.5f, 50.0f);
    s.texture0 = &tex;
    s.renderStates[rs::CullMode] = cull::None;
    s.material.Diffuse[0] = s.material.Diffuse[1] = s.material.Diffuse[2] = 1;
    s.material.Diffuse[3] = 0.5f;
    s.material.Specular[1] = 1;
    s.material.Power = 4;
    Light l{};
    l.Type = light::Point;
    l.Diffuse[0] = l.Diffuse[1] = l.Diffuse[2] = 1;
    l.Specular[0] = l.Specular[1] = l.Specular[2] = 1;
    l.Position[2] = -1;
    l.Range = 100;
    l.Attenuation0 = 1;
    SetLightAt(&s, 0, l);
    EnableLightAt(&s, 0, true);
  }
  // Colour then depth of the whole target.
  std::vector<uint32_t> Render(uint32_t fmt) {
    Target t(320, 200, fmt);
    Clear(s, t.rt, clearflag::Target | clearflag::ZBuffer, 0xFF102030, 1.0f, 0);
    EXPECT_EQ(Draw(s, t, rastertest::kLVertexFvf, verts.data(), uint32_t(verts.size()),
                   prim::TriangleList, uint32_t(verts.size() / 3)),
              kOk);
    return t.ColorThenDepth();
  }
};

}  // namespace

TEST(PixelPaths, FastSpansMatchTheGeneralOneBitForBit) {
  // An alpha test that always passes changes nothing but sends every pixel down the general path.
  struct Case {
    int texW, texH;
    uint32_t fmt, address, shade;
    bool textured;
    float spread, height;
  } cases[] = {
      {64, 64, format::R5G6B5, taddress::Wrap, shade::Gouraud, true, 0, 0},
      {64, 32, format::A8R8G8B8, taddress::Wrap, shade::Gouraud, true, 0, 0},
      {48, 20, format::X8R8G8B8, taddress::Wrap, shade::Gouraud, true, 0, 0},
      {512, 256, format::R5G6B5, taddress::Wrap, shade::Gouraud, true, 0, 0},  // fetched a row ahead
      {256, 512, format::A8R8G8B8, taddress::Wrap, shade::Flat, true, 0, 0},
      {64, 64, format::R5G6B5, taddress::Mirror, shade::Gouraud, true, 0, 0},
      {64, 64, format::A8R8G8B8, taddress::Clamp, shade::Flat, true, 0, 0},
      {64, 64, format::R5G6B5, taddress::Wrap, shade::Gouraud, false, 0, 0},
      {64, 64, format::A8R8G8B8, taddress::Wrap, shade::Flat, false, 0, 0},
      {64, 64, format::R5G6B5, taddress::Wrap, shade::Gouraud, true, 0.1f, 0},
      {64, 64, format::A8R8G8B8, taddress::Clamp, shade::Flat, true, 0.1f, 0},
      {64, 64, format::R5G6B5, taddress::Wrap, shade::Gouraud, true, 0.05f, 200},
  };
  for (const Case& c : cases) {
    RandomScene scene(c.texW, c.texH, c.spread, c.height);
    scene.s.samplerStates[0][samp::AddressU] = c.address;
    scene.s.samplerStates[0][samp::AddressV] = c.address;
    scene.s.renderStates[rs::ShadeMode] = c.shade;
    if (!c.textured) scene.s.texture0 = nullptr;
    const std::vector<uint32_t> fast = scene.Render(c.fmt);
    scene.s.renderStates[rs::AlphaTestEnable] = 1;
    scene.s.renderStates[rs::AlphaFunc] = cmp::Always;
    const std::vector<uint32_t> general = scene.Render(c.fmt);
    size_t differ = 0;
    for (size_t i = 0; i < fast.size(); ++i) differ += fast[i] != general[i];
    EXPECT_EQ(differ, 0u) << "case " << (&c - cases);
  }
}

TEST(Threads, SamePixelsWithAnyThreadCount) {
  // Drawn with 1, 3 and 8 threads, through the fast span and (specular on) the general one.
  for (bool specular : {false, true}) {
    RandomScene scene(64, 64);
    scene.s.renderStates[rs::SpecularEnable] = specular;
    std::vector<uint32_t> first;
    for (int threads : {1, 3, 8}) {
      SetThreadCount(threads);
      const std::vector<uint32_t> all = scene.Render(format::R5G6B5);
      if (first.empty()) {
        first = all;
        size_t drawn = 0;
        for (size_t i = 0; i < all.size() / 2; ++i) drawn += all[all.size() / 2 + i] != 0xFFFFFF00u;
        EXPECT_GT(drawn, all.size() / 4);  // more than half the target has depth written
      } else {
        EXPECT_TRUE(all == first) << threads << " threads, specular " << specular;
      }
    }
  }
  SetThreadCount(0);
}

TEST(Queue, LaterChangesToStatesVerticesAndIndicesDoNotReachQueuedDraws) {
  // The same calls drawn once with a flush after each and once queued to the end, while the
  // vertices, indices, transforms, material and texture are changed between the calls.
  auto render = [](bool flushEach) {
    RandomScene scene(64, 64);
    std::vector<uint32_t> otherTexels(32 * 16, 0xFF20C040u);
    const RasterTexture other{otherTexels.data(), 32, 16, false};
    std::vector<rastertest::LVertex> v(scene.verts.begin(), scene.verts.begin() + 3000);
    std::vector<uint16_t> idx(3000);
    for (size_t i = 0; i < idx.size(); ++i) idx[i] = uint16_t(idx.size() - 1 - i);
    Target t(320, 200, format::R5G6B5);
    DeviceState& s = scene.s;
    auto draw = [&] {
      const VertexStream vs{v.data(), sizeof(v[0]), rastertest::kLVertexFvf, uint32_t(v.size())};
      EXPECT_EQ(DrawIndexed(s, t.rt, vs, prim::TriangleList, IndexStream{idx.data(), 2, 3000}, 0,
                            0, 1000),
                kOk);
      if (flushEach) Flush();
    };
    Clear(s, t.rt, clearflag::Target | clearflag::ZBuffer, 0xFF102030, 1.0f, 0);
    draw();
    std::copy(scene.verts.begin() + 3000, scene.verts.end(), v.begin());
    for (size_t i = 0; i < idx.size(); ++i) idx[i] = uint16_t((i * 7) % idx.size());
    s.world[12] = 0.5f;
    s.material.Diffuse[1] = 0.25f;
    s.texture0 = &other;
    const RasterRect box{40, 30, 200, 120};
    ClearRects(s, t.rt, &box, 1, clearflag::ZBuffer, 0, 0.5f, 0);
    draw();
    s.renderStates[rs::ShadeMode] = shade::Flat;
    s.world[13] = -0.5f;
    draw();
    return t.ColorThenDepth();
  };
  for (int threads : {1, 4}) {
    SetThreadCount(threads);
    EXPECT_TRUE(render(false) == render(true)) << threads << " threads";
  }
  SetThreadCount(0);
}

TEST(Hostile, RandomBytesStatesAndMatricesNeverCrash) {
  // Garbage everywhere: vertex bytes, FVFs, indices, transforms, viewport and the states that
  // steer the pipeline. Every call returns one of its two answers and writes nothing outside
  // the target: colour and depth sit inside a frame of guard pixels (the pitch spans the frame),
  // which must keep their pattern. The sanitizers watch the reads.
  std::mt19937 rng(12345);
  std::vector<uint8_t> bytes(4096);
  std::vector<uint16_t> idx(300);
  const uint32_t fvfs[] = {kTVertexFvf, rastertest::kLVertexFvf, rastertest::kNVertexFvf,
                           fvf::Xyz, fvf::Xyzw | fvf::Specular | 0x200, 0x00E | fvf::Diffuse};
  std::uniform_real_distribution<float> wide(-1e4f, 1e4f);
  auto R = [&](uint32_t n) { return uint32_t(rng() % n); };
  for (int round = 0; round < 200; ++round) {
    for (uint8_t& b : bytes) b = uint8_t(rng());
    for (uint16_t& i : idx) i = uint16_t(R(64));
    constexpr int kW = 37, kH = 23, kGuard = 4, kFullW = kW + 2 * kGuard, kFullH = kH + 2 * kGuard;
    constexpr uint32_t kPattern = 0xA5C3A5C3u;
    const uint32_t fmt = round % 2 ? format::R5G6B5 : format::A8R8G8B8;
    const int bytesPerPixel = fmt == format::R5G6B5 ? 2 : 4;
    std::vector<uint32_t> color(size_t(kFullW) * kFullH, kPattern), depth(size_t(kFullW) * kFullH, kPattern);
    RenderTarget rt{};
    rt.color = reinterpret_cast<uint8_t*>(color.data()) + (size_t(kGuard) * kFullW + kGuard) * bytesPerPixel;
    rt.width = kW;
    rt.height = kH;
    rt.pitch = kFullW * bytesPerPixel;
    rt.format = fmt;
    rt.depth = depth.data() + size_t(kGuard) * kFullW + kGuard;
    rt.depthWidth = kW;
    rt.depthHeight = kH;
    rt.depthPitch = kFullW * 4;
    DeviceState s;
    ResetDeviceState(&s, true, kW, kH);
    for (float* m : {s.world, s.view, s.projection})
      for (int k = 0; k < 16; ++k) m[k] = (R(4) == 0) ? wide(rng) : m[k] + wide(rng) * 1e-3f;
    s.viewport = Viewport{R(40), R(30), R(60), R(40), 0.0f, 1.0f};
    const uint32_t picks[][2] = {{rs::CullMode, 1 + R(3)},      {rs::ZFunc, R(10)},
                                 {rs::ShadeMode, 1 + R(2)},     {rs::SpecularEnable, R(2)},
                                 {rs::AlphaBlendEnable, R(2)},  {rs::SrcBlend, R(12)},
                                 {rs::DestBlend, R(12)},        {rs::NormalizeNormals, R(2)},
                                 {rs::Lighting, R(2)},          {rs::AlphaTestEnable, R(2)}};
    for (const auto& p : picks) s.renderStates[p[0]] = p[1];
    s.stageStates[0][tss::ColorOp] = 1 + R(26);
    s.stageStates[0][tss::ColorArg1] = R(0x40);
    s.samplerStates[0][samp::AddressU] = R(6);
    std::vector<uint32_t> texels(5 * 3, 0xFF808080u);
    const RasterTexture tex{texels.data(), 5, 3, R(2) == 0};
    if (R(2)) s.texture0 = &tex;
    Light l{};
    l.Type = 1 + R(3);
    l.Range = wide(rng);
    l.Attenuation0 = float(R(2));
    l.Theta = wide(rng);
    l.Phi = wide(rng);
    l.Falloff = wide(rng);
    SetLightAt(&s, R(8), l);
    EnableLightAt(&s, R(8), true);
    const uint32_t fvf = fvfs[R(6)];
    const uint32_t stride = 16 + R(48);
    const VertexStream vs{bytes.data(), stride, fvf, uint32_t(bytes.size() / stride)};
    const IndexStream is{R(2) ? idx.data() : nullptr, 2, uint32_t(idx.size())};
    const int32_t result = DrawIndexed(s, rt, vs, 4 + R(3), is, int32_t(R(9)) - 4, R(20), R(120));
    ASSERT_TRUE(result == kOk || result == kInvalidCall) << "round " << round << ": " << result;
    Flush();  // the draw is only queued; and before the texels go
    // The guard frame, pixel by pixel: byte offsets in the colour buffer, elements in the depth one.
    const uint8_t* colourBytes = reinterpret_cast<const uint8_t*>(color.data());
    for (int y = 0; y < kFullH; ++y)
      for (int x = 0; x < kFullW; ++x) {
        if (x >= kGuard && x < kGuard + kW && y >= kGuard && y < kGuard + kH) continue;
        uint32_t c = 0;
        memcpy(&c, colourBytes + (size_t(y) * kFullW + x) * bytesPerPixel, size_t(bytesPerPixel));
        const uint32_t expected = bytesPerPixel == 2 ? (kPattern & 0xFFFF) : kPattern;
        ASSERT_EQ(c, expected) << "round " << round << ": colour written at " << x - kGuard << "," << y - kGuard;
        ASSERT_EQ(depth[size_t(y) * kFullW + x], kPattern)
            << "round " << round << ": depth written at " << x - kGuard << "," << y - kGuard;
      }
  }
}
