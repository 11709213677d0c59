// The vertex stage's groups of four and eight lanes against its one-vertex loop: the same bits in
// every ClipVertex and in every ScreenVertex the rasteriser reads (all of it where the outcode is
// 0, the outcode elsewhere), over a table of states and vertices chosen to hit each select that
// stands in for a scalar branch: NaN and infinite positions, w at and near 0, vertices behind the
// eye and beyond the guard band, zero, tiny, huge and NaN normals, a vertex on the light, lights
// out of range, all-zero attenuation, and runs that end inside a group. And assembly, which
// computes again the clip vertices of the triangles it clips when the vertex stage kept only
// the screen vertices: the same set-ups as from the vertex stage's own clip vertices.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Assembly.h"
#include "VertexStage.h"

using namespace raster;

namespace {

struct Case {
  const char* name;
  uint32_t fvf;
  bool lighting;
  int lights;         // 0..2: the first point, the second directional; -1: one directional
  float range;        // of the point light
  float att[3];       // of the point light
  bool normalize;
  bool colorVertex;   // diffuse from COLOR1, ambient from COLOR2, emissive from COLOR1
  uint32_t texIndex;  // TEXCOORDINDEX of stage 0
  bool singularWorld;
};

constexpr uint32_t kTex1 = 1u << fvf::TexCountShift, kTex2 = 2u << fvf::TexCountShift;
constexpr uint32_t kTex1Size1 = kTex1 | (3u << 16);  // set 0 of one float
const float kLight[3] = {1.5f, 1.0f, 2.0f};          // the point light, camera = world space

const Case kCases[] = {
    {"program", fvf::Xyz | fvf::Normal | kTex1, true, 1, 100, {1, 0, 0}, false, true, 0, false},
    {"unlit", fvf::Xyz | fvf::Normal | kTex1, false, 1, 100, {1, 0, 0}, false, true, 0, false},
    {"unlitColours", fvf::Xyz | fvf::Diffuse | fvf::Specular | kTex2, false, 0, 0, {1, 0, 0},
     false, true, 1, false},
    {"positionsOnly", fvf::Xyz, true, 2, 100, {1, 0, 0}, false, true, 0, false},
    {"onePointNoNormal", fvf::Xyz | kTex1, true, 1, 100, {1, 0, 0}, false, true, 0, false},
    {"noLights", fvf::Xyz | fvf::Normal, true, 0, 100, {1, 0, 0}, false, true, 0, false},
    {"oneDirectional", fvf::Xyz | fvf::Normal | kTex1, true, -1, 100, {1, 0, 0}, false, true, 0,
     false},
    {"twoLightsNormalized", fvf::Xyz | fvf::Normal | kTex1Size1, true, 2, 100, {1, 0.5f, 0.3f},
     true, true, 0, false},
    {"shortRange", fvf::Xyz | fvf::Normal | kTex1, true, 1, 2.5f, {0, 0, 0.7f}, false, true, 0, false},
    {"zeroAttenuation", fvf::Xyz | fvf::Normal, true, 1, 100, {0, 0, 0}, false, true, 0, false},
    {"onePointNormalized", fvf::Xyz | fvf::Normal | kTex1, true, 1, 100, {1, 0.2f, 0}, true, true,
     0, false},
    {"specularColourOnly", fvf::Xyz | fvf::Normal | fvf::Specular | kTex1, true, 1, 100, {1, 0, 0},
     false, true, 0, false},
    {"vertexColours", fvf::Xyz | fvf::Normal | fvf::Diffuse | fvf::Specular | kTex2, true, 2, 100,
     {1, 0, 0}, true, true, 1, false},
    {"colourVertexOff", fvf::Xyz | fvf::Normal | fvf::Diffuse, true, 1, 100, {1, 0, 0}, false,
     false, 0, false},
    {"ownW", fvf::Xyzw | fvf::Normal | kTex1, true, 1, 100, {1, 0, 0}, false, true, 0, false},
    {"blendWeights", (fvf::XyzB1 + 2) | fvf::Normal | kTex1, true, 2, 100, {1, 0, 0}, false, true, 0,
     false},
    {"singularWorld", fvf::Xyz | fvf::Normal | kTex1, true, 2, 100, {1, 0, 0}, true, true, 0, true},
};

// Vertex k's floats: mostly ordinary values in front of the eye, with every few vertices one
// of the awkward ones.
void FillVertex(const FvfLayout& l, uint32_t k, uint8_t* v) {
  auto put = [&](int32_t at, float f) { std::memcpy(v + at, &f, 4); };
  const float nan = std::nanf(""), inf = INFINITY;
  uint32_t h = k * 2654435761u;
  auto next = [&] {
    h ^= h >> 13, h *= 0x5bd1e995u, h ^= h >> 15;
    return float(h & 0xFFFF) / 65535.0f * 6.0f - 3.0f;
  };
  float p[4] = {next(), next(), 4 + next(), 1 + 0.1f * next()};
  switch (k % 12) {
    case 1: p[0] = nan; break;
    case 2: p[2] = 0; break;          // w = 0 (the projection's w is camera z)
    case 3: p[2] = 1e-7f; break;      // w just above 0 and below the smallest divisor
    case 4: p[2] = -2; break;         // behind the eye
    case 5: p[1] = 1e6f; break;       // beyond the guard band
    case 6: p[0] = kLight[0] / 1.5f, p[1] = kLight[1], p[2] = kLight[2]; break;  // on the light
    case 7: p[2] = inf; break;
    case 8: p[3] = 1e-7f; break;      // a tiny w of its own
    case 9: p[1] = 3e38f; break;      // only clip y overflows
    default: break;
  }
  for (int i = 0; i < 3; ++i) put(4 * i, p[i]);
  if (l.hasW) put(12, p[3]);
  if (l.normal >= 0) {
    float n[3] = {next(), next(), next()};
    switch (k % 7) {
      case 1: n[0] = n[1] = n[2] = 0; break;
      case 2: n[0] = n[1] = n[2] = 1e-30f; break;  // N.N underflows to 0
      case 3: n[0] = 1e30f; break;                 // N.N overflows
      case 5: n[2] = inf; break;
      case 4: n[1] = nan; break;
      default: break;
    }
    for (int i = 0; i < 3; ++i) put(l.normal + 4 * i, n[i]);
  }
  if (l.diffuse >= 0) put(l.diffuse, next()), v[l.diffuse + 3] = uint8_t(k * 37);
  if (l.specular >= 0) put(l.specular, next()), v[l.specular + 3] = uint8_t(k * 91);
  for (uint32_t s = 0; s < l.texCount; ++s)
    for (uint32_t i = 0; i < l.texDim[s]; ++i) put(l.texOffset[s] + 4 * int32_t(i), next());
}

void SetCaseStates(const Case& c, DeviceState* s) {
  ResetDeviceState(s, true, 64, 48);
  // A perspective projection: clip w is camera z, near 1, far 100.
  const float proj[16] = {1.5f, 0, 0, 0, 0, 2, 0, 0, 0, 0, 100.0f / 99, 1, 0, 0, -100.0f / 99, 0};
  for (int i = 0; i < 16; ++i) s->projection[i] = proj[i];
  if (c.singularWorld) s->world[10] = 0;
  else s->world[0] = 1.5f;  // a scale: normals come out of unit length
  s->renderStates[rs::Lighting] = c.lighting;
  s->renderStates[rs::NormalizeNormals] = c.normalize;
  s->renderStates[rs::ColorVertex] = c.colorVertex;
  s->renderStates[rs::DiffuseMaterialSource] = mcs::Color1;
  s->renderStates[rs::AmbientMaterialSource] = mcs::Color2;
  s->renderStates[rs::EmissiveMaterialSource] = mcs::Color1;
  s->renderStates[rs::Ambient] = 0x00203040;
  s->stageStates[0][tss::TexCoordIndex] = c.texIndex;
  const float mat[4][4] = {{0.9f, 0.8f, 0.7f, 1.25f}, {0.5f, 0.4f, 0.3f, 1}, {0.1f, 0, 0.2f, 1},
                           {0.3f, 0.3f, 0.3f, 1}};
  for (int k = 0; k < 4; ++k) {
    s->material.Diffuse[k] = mat[0][k];
    s->material.Ambient[k] = mat[1][k];
    s->material.Emissive[k] = mat[2][k];
    s->material.Specular[k] = mat[3][k];
  }
  for (int i = 0; i < std::abs(c.lights); ++i) {
    Light l{};
    l.Type = i == 0 && c.lights > 0 ? light::Point : light::Directional;
    for (int k = 0; k < 3; ++k) {
      l.Diffuse[k] = 0.7f + 0.1f * k;
      l.Ambient[k] = 0.2f;
      l.Position[k] = kLight[k];
    }
    l.Direction[0] = 0.3f, l.Direction[1] = -0.5f, l.Direction[2] = 1;
    l.Range = c.range;
    l.Attenuation0 = c.att[0], l.Attenuation1 = c.att[1], l.Attenuation2 = c.att[2];
    SetLightAt(s, uint32_t(i), l);
    EnableLightAt(s, uint32_t(i), true);
  }
}

std::string Bits(const float* f, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    uint32_t u;
    std::memcpy(&u, f + i, 4);
    s += std::to_string(u) + " ";
  }
  return s;
}

}  // namespace

TEST(VertexGroups, SameBitsAsOneVertexAtATime) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    DeviceState s;
    SetCaseStates(c, &s);
    FvfLayout l;
    ASSERT_TRUE(DecodeFvf(c.fvf, &l));
    const uint32_t stride = l.size + 4, total = 61;
    std::vector<uint8_t> data(size_t(stride) * total, 0xAB);
    for (uint32_t k = 0; k < total; ++k) FillVertex(l, k, data.data() + size_t(k) * stride);
    // Whole runs, and runs starting and ending inside a group.
    const uint32_t runs[][2] = {{0, total}, {3, 5}, {9, 1}, {17, 44}};
    // The second viewport puts screen y beyond what fixed point holds for part of the view.
    const ViewportMap maps[] = {MakeViewportMap(2, 3, 64, 48, 0.25f, 0.75f),
                                MakeViewportMap(2, 65530, 64, 48, 0, 1)};
    for (const ViewportMap& map : maps) {
      VertexStageSetup setup;
      PrepareVertexStage(s, l, map, &setup);
      ASSERT_NE(setup.groups, nullptr) << "these states should take the groups";
      for (int lanes : {4, 8}) {
        const VertexRunFn groups = ChooseVertexGroups(setup, lanes);
        if (!groups) continue;
        SCOPED_TRACE(lanes);
        for (const auto& r : runs) {
          std::vector<ClipVertex> cvA(total), cvB(total);
          std::vector<ScreenVertex> svA(total), svB(total);
          RunVertexStageScalar(setup, data.data(), stride, r[0], r[1], cvA.data(), svA.data());
          groups(setup, data.data(), stride, r[0], r[1], cvB.data(), svB.data());
          for (uint32_t k = 0; k < r[1]; ++k) {
            SCOPED_TRACE(r[0] + k);
            const ClipVertex &a = cvA[k], &b = cvB[k];
            EXPECT_EQ(Bits(a.pos, 4), Bits(b.pos, 4));
            EXPECT_EQ(Bits(a.diffuse, 4), Bits(b.diffuse, 4));
            EXPECT_EQ(Bits(a.specular, 4), Bits(b.specular, 4));
            EXPECT_EQ(Bits(a.tex, 2), Bits(b.tex, 2));
            EXPECT_EQ(a.outcode, b.outcode);
            const ScreenVertex &sa = svA[k], &sb = svB[k];
            ASSERT_EQ(sa.outcode, sb.outcode);
            if (sa.outcode != 0) continue;
            EXPECT_EQ(sa.fx, sb.fx);
            EXPECT_EQ(sa.fy, sb.fy);
            EXPECT_EQ(Bits(&sa.z, 1), Bits(&sb.z, 1));
            EXPECT_EQ(Bits(&sa.q, 1), Bits(&sb.q, 1));
            EXPECT_EQ(Bits(sa.attr, kAttrCount), Bits(sb.attr, kAttrCount));
          }
        }
      }
    }
  }
}

TEST(VertexGroups, AssemblyRecomputesTheClipVerticesOfTheTrianglesItClips) {
  for (const Case& c : kCases) {
    if (c.singularWorld) continue;  // every vertex at w = 0: no triangle to clip or draw
    SCOPED_TRACE(c.name);
    DeviceState s;
    SetCaseStates(c, &s);
    FvfLayout l;
    ASSERT_TRUE(DecodeFvf(c.fvf, &l));
    const uint32_t stride = l.size + 4, total = 61, triangles = 400;
    std::vector<uint8_t> data(size_t(stride) * total, 0xAB);
    for (uint32_t k = 0; k < total; ++k) FillVertex(l, k, data.data() + size_t(k) * stride);
    std::vector<uint16_t> indices(3 * triangles);
    for (uint32_t k = 0; k < indices.size(); ++k) indices[k] = uint16_t((k * 2654435761u >> 7) % total);
    AssemblyInput in{};
    in.primitiveType = prim::TriangleList;
    in.reader = IndexReader{reinterpret_cast<const uint8_t*>(indices.data()), 2, 0, 0};
    in.vertexCount = total;
    in.viewport = MakeViewportMap(2, 3, 64, 48, 0.25f, 0.75f);
    in.setup = SetupContext{0, 0, 66, 51, cull::None, false};
    VertexStageSetup setup;
    PrepareVertexStage(s, l, in.viewport, &setup);
    in.vertexStage = &setup;
    in.vertices = data.data();
    in.stride = stride;
    std::vector<ClipVertex> cv(total);
    std::vector<ScreenVertex> svKept(total), svAlone(total);
    RunVertexStage(setup, data.data(), stride, 0, total, cv.data(), svKept.data());
    RunVertexStage(setup, data.data(), stride, 0, total, nullptr, svAlone.data());
    uint32_t clipped = 0;
    for (uint32_t k = 0; k < indices.size(); k += 3) {
      const uint32_t o0 = cv[indices[k]].outcode, o1 = cv[indices[k + 1]].outcode,
                     o2 = cv[indices[k + 2]].outcode;
      clipped += (o0 | o1 | o2) != 0 && !((o0 | o1 | o2) & kOutBad) && !(o0 & o1 & o2);
    }
    EXPECT_GT(clipped, 20u) << "the vertices should cross the near plane and the guard band";
    for (bool flat : {false, true}) {
      SCOPED_TRACE(flat ? "flat" : "smooth");
      in.setup.flat = flat;
      SetupList kept, alone;
      in.cv = cv.data();
      in.sv = svKept.data();
      AssemblePrimitives(in, 0, triangles, false, &kept);
      in.cv = nullptr;
      in.sv = svAlone.data();
      AssemblePrimitives(in, 0, triangles, false, &alone);
      const auto &trisKept = kept.tris, &trisAlone = alone.tris;
      const auto &specKept = kept.specular, &specAlone = alone.specular;
      // Streamed past the cache, as with more threads than one, through the same fans and
      // culls: the same bytes, and the rows binning reads are the set-ups' own.
      SetupList streamed;
      AssemblePrimitives(in, 0, triangles, true, &streamed);
      ASSERT_EQ(streamed.tris.size(), trisAlone.size());
      ASSERT_EQ(streamed.specular.size(), trisAlone.size());
      ASSERT_EQ(streamed.rows.size(), trisAlone.size());
      for (size_t k = 0; k < trisAlone.size(); ++k) {
        EXPECT_EQ(std::memcmp(&streamed.tris[k], &trisAlone[k], sizeof(TriSetup)), 0) << k;
        EXPECT_EQ(std::memcmp(&streamed.specular[k], &specAlone[k], sizeof(SpecularSetup)), 0);
        EXPECT_EQ(streamed.rows[k].y0, trisAlone[k].y0);
        EXPECT_EQ(streamed.rows[k].y1, trisAlone[k].y1);
      }
      ASSERT_EQ(trisKept.size(), trisAlone.size());
      ASSERT_EQ(specKept.size(), trisKept.size());
      ASSERT_EQ(specAlone.size(), trisAlone.size());
      EXPECT_GT(trisKept.size(), 0u);
      for (size_t k = 0; k < trisKept.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(std::memcmp(&trisKept[k], &trisAlone[k], sizeof(TriSetup)), 0);
        EXPECT_EQ(std::memcmp(&specKept[k], &specAlone[k], sizeof(SpecularSetup)), 0);
      }
    }
  }
}

TEST(VertexGroups, StatesTheGroupsDoNotCoverTakeTheScalarLoop) {
  DeviceState s;
  FvfLayout l;
  const ViewportMap map = MakeViewportMap(0, 0, 64, 48, 0, 1);
  VertexStageSetup setup;
  SetCaseStates(kCases[0], &s);
  DecodeFvf(fvf::XyzRhw | kTex1, &l);
  PrepareVertexStage(s, l, map, &setup);
  EXPECT_EQ(setup.groups, nullptr) << "pretransformed";
  DecodeFvf(fvf::Xyz | fvf::Normal | kTex1, &l);
  s.renderStates[rs::SpecularEnable] = 1;
  PrepareVertexStage(s, l, map, &setup);
  EXPECT_EQ(setup.groups, nullptr) << "specular";
  s.renderStates[rs::SpecularEnable] = 0;
  s.lights[0].light.Type = light::Spot;
  PrepareVertexStage(s, l, map, &setup);
  EXPECT_EQ(setup.groups, nullptr) << "spot light";
}
