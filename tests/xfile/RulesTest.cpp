// Small fixtures, each showing one rule of how the merged mesh is built.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>

#include "XFileTestUtil.h"

using namespace xfile_test;

namespace {

const std::string kText = "xof 0303txt 0032\n";

// One triangle at the origin, offset along x so meshes can be told apart.
std::string Triangle(float x, const std::string& children = "") {
  const std::string a = std::to_string(x), b = std::to_string(x + 1);
  return "Mesh {\n 3;\n " + a + ";0;0;,\n " + b + ";0;0;,\n " + a + ";1;0;;\n 1;\n 3;0,1,2;;\n" +
         children + "}\n";
}

std::string Translation(float x, float y, float z) {
  return "FrameTransformMatrix {\n 1,0,0,0, 0,1,0,0, 0,0,1,0, " + std::to_string(x) + "," +
         std::to_string(y) + "," + std::to_string(z) + ",1;;\n}\n";
}

std::string ListOf(int nMaterials, const std::string& ids, const std::string& materials) {
  return "MeshMaterialList {\n " + std::to_string(nMaterials) + ";\n " + ids + "\n" + materials +
         "}\n";
}

std::string MaterialObject(const std::string& name, float red, const std::string& texture = "") {
  std::string s = "Material " + name + " {\n " + std::to_string(red) +
                  ";0;0;1;;\n 5;\n 0.5;0.5;0.5;;\n 0;0;0;;\n";
  if (!texture.empty()) s += " TextureFilename { \"" + texture + "\"; }\n";
  return s + "}\n";
}

xfile::Mesh MustLoad(const std::string& s) {
  Loaded r = LoadText(s);
  EXPECT_EQ(r.status, xfile::Status::Ok);
  return r.mesh;
}

TEST(XFileFrameTransforms, ApplyOnlyToWhatFollowsAndAccumulate) {
  // Mesh1; +2 z; Mesh2; +3 z; Mesh3 gives z offsets 0, 2, 5.
  const xfile::Mesh m = MustLoad(kText + "Frame {\n" + Triangle(0) + Translation(0, 0, 2) +
                                 Triangle(0) + Translation(0, 0, 3) + Triangle(0) + "}\n");
  ASSERT_EQ(m.VertexCount(), 9u);
  EXPECT_FLOAT_EQ(m.positions[0 * 9 + 2], 0.0f);
  EXPECT_FLOAT_EQ(m.positions[1 * 9 + 2], 2.0f);
  EXPECT_FLOAT_EQ(m.positions[2 * 9 + 2], 5.0f);
}

TEST(XFileFrameTransforms, NestedFramesApplyLocalThenParent) {
  // Child turns (1,0,0) into (0,1,0) by a quarter turn about z; the parent then moves it by
  // +10 x. The other order would give (0,11,0).
  const std::string quarterTurn =
      "FrameTransformMatrix { 0,1,0,0, -1,0,0,0, 0,0,1,0, 0,0,0,1;; }\n";
  const xfile::Mesh m =
      MustLoad(kText + "Frame Outer {\n" + Translation(10, 0, 0) + "Frame Inner {\n" + quarterTurn +
               Triangle(0) + "}\n}\n" + Triangle(0));
  ASSERT_EQ(m.VertexCount(), 6u);
  EXPECT_FLOAT_EQ(m.positions[3], 10.0f);  // vertex 1 = (1,0,0)
  EXPECT_FLOAT_EQ(m.positions[4], 1.0f);
  // A top-level mesh after the frame is untouched.
  EXPECT_FLOAT_EQ(m.positions[12], 1.0f);
  EXPECT_FLOAT_EQ(m.positions[13], 0.0f);
}

TEST(XFileFrameTransforms, NormalsTakeTheRotationAndStayUnitLength) {
  const std::string scaledTurn = "FrameTransformMatrix { 0,5,0,0, -5,0,0,0, 0,0,5,0, 7,8,9,1;; }\n";
  const std::string normals = "MeshNormals { 1; 1;0;0;; 1; 3;0,0,0;; }\n";
  const xfile::Mesh m = MustLoad(kText + "Frame {\n" + scaledTurn + Triangle(0, normals) + "}\n");
  ASSERT_TRUE(m.hasNormals);
  EXPECT_NEAR(m.normals[0], 0.0f, 1e-6f);
  EXPECT_NEAR(m.normals[1], 1.0f, 1e-6f);
  EXPECT_NEAR(m.normals[2], 0.0f, 1e-6f);
}

TEST(XFileFrameTransforms, FrameCanReferenceAnEarlierMesh) {
  const xfile::Mesh m =
      MustLoad(kText + "Mesh Shared {\n 3; 0;0;0;, 1;0;0;, 0;1;0;;\n 1; 3;0,1,2;;\n}\n" +
               "Frame {\n" + Translation(0, 0, 4) + "{ Shared }\n}\n");
  ASSERT_EQ(m.meshCount, 2u);
  EXPECT_FLOAT_EQ(m.positions[2], 0.0f);
  EXPECT_FLOAT_EQ(m.positions[9 + 2], 4.0f);
}

// A box of 8 corners, 6 quads, one normal per side: every corner is used by three sides, so
// each vertex keeps its first normal and gets two copies, numbered 8..23 in order of need.
const char* kBox =
    "Mesh {\n 8;\n"
    " 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;, 0;0;1;, 1;0;1;, 1;1;1;, 0;1;1;;\n"
    " 6;\n 4;0,3,2,1;, 4;4,5,6,7;, 4;0,1,5,4;, 4;2,3,7,6;, 4;0,4,7,3;, 4;1,2,6,5;;\n"
    " MeshNormals {\n  6;\n  0;0;-1;, 0;0;1;, 0;-1;0;, 0;1;0;, -1;0;0;, 1;0;0;;\n"
    "  6;\n  4;0,0,0,0;, 4;1,1,1,1;, 4;2,2,2,2;, 4;3,3,3,3;, 4;4,4,4,4;, 4;5,5,5,5;;\n }\n}\n";

TEST(XFileNormalSplitting, BoxOfEightCornersBecomesTwentyFour) {
  const xfile::Mesh m = MustLoad(kText + kBox);
  ASSERT_EQ(m.VertexCount(), 24u);
  ASSERT_EQ(m.TriangleCount(), 12u);
  // The -z side came first: vertices 0..3 keep its normal.
  for (int v = 0; v < 4; ++v) EXPECT_EQ(m.normals[v * 3 + 2], -1.0f) << v;
  // The +z side claims 4..7 first; the third side (-y) needs copies of 0 and 1: 8 and 9.
  for (int v = 4; v < 8; ++v) EXPECT_EQ(m.normals[v * 3 + 2], 1.0f) << v;
  const uint32_t thirdSide[6] = {8, 9, 10, 8, 10, 11};
  EXPECT_TRUE(std::equal(thirdSide, thirdSide + 6, m.indices.begin() + 12));
  EXPECT_EQ(std::vector<float>(m.positions.begin() + 8 * 3, m.positions.begin() + 10 * 3),
            (std::vector<float>{0, 0, 0, 1, 0, 0}));
  // Every corner of every triangle carries the normal of its side.
  const float sideNormal[6][3] = {{0, 0, -1}, {0, 0, 1},  {0, -1, 0},
                                  {0, 1, 0},  {-1, 0, 0}, {1, 0, 0}};
  for (size_t t = 0; t < 12; ++t)
    for (int k = 0; k < 3; ++k)
      for (int c = 0; c < 3; ++c)
        ASSERT_EQ(m.normals[m.indices[t * 3 + k] * 3 + c], sideNormal[t / 2][c]);
}

TEST(XFileNormalSplitting, EqualNormalValuesShareAVertexAndUnusedVerticesKeepZero) {
  // Two normal entries with the same value do not split; vertex 3 is used by no face.
  const xfile::Mesh m =
      MustLoad(kText +
               "Mesh {\n 4; 0;0;0;, 1;0;0;, 0;1;0;, 5;5;5;;\n 2; 3;0,1,2;, 3;0,2,1;;\n"
               " MeshNormals { 2; 0;0;2;, 0;0;2;; 2; 3;0,0,0;, 3;1,1,1;; }\n}\n");
  ASSERT_EQ(m.VertexCount(), 4u);
  EXPECT_EQ(m.normals[2], 1.0f);  // normalised
  EXPECT_EQ(std::vector<float>(m.normals.begin() + 9, m.normals.end()),
            (std::vector<float>{0, 0, 0}));
}

TEST(XFileNormalSplitting, ACopyIsSharedByLaterCornersOfEqualValue) {
  // Normal entries 1 and 2 are equal, as are 0 and 3: the second face makes copies, the third
  // reuses them, the fourth goes back to the vertices' own normal.
  const xfile::Mesh m = MustLoad(
      kText +
      "Mesh {\n 3; 0;0;0;, 1;0;0;, 0;1;0;;\n 4; 3;0,1,2;, 3;0,1,2;, 3;0,1,2;, 3;0,1,2;;\n"
      " MeshNormals { 4; 0;0;1;, 1;0;0;, 1;0;0;, 0;0;1;;\n"
      "  4; 3;0,0,0;, 3;1,1,1;, 3;2,2,2;, 3;3,3,3;; }\n}\n");
  ASSERT_EQ(m.VertexCount(), 6u);
  EXPECT_EQ(m.indices, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 3, 4, 5, 0, 1, 2}));
  EXPECT_EQ(std::vector<float>(m.normals.begin() + 9, m.normals.begin() + 12),
            (std::vector<float>{1, 0, 0}));
}

TEST(XFileFaces, PolygonsBecomeFansFromTheFirstCorner) {
  const xfile::Mesh m = MustLoad(
      kText +
      "Mesh {\n 5; 0;0;0;, 1;0;0;, 2;1;0;, 1;2;0;, 0;1;0;;\n 2; 5;0,1,2,3,4;, 4;0,1,3,2;;\n}\n");
  EXPECT_EQ(m.indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 1, 3, 0, 3, 2}));
}

TEST(XFileMaterials, ShortListRepeatsTheLastIndex) {
  const std::string mats = MaterialObject("A", 0.1f) + MaterialObject("B", 0.2f);
  const std::string quad =
      "Mesh {\n 4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;;\n 3; 3;0,1,2;, 4;0,1,2,3;, 3;0,2,3;;\n";
  struct Case {
    std::string ids;
    std::vector<uint32_t> attributes;  // per triangle: the quad gives two
  } cases[] = {
      {"1; 1;", {1, 1, 1, 1}},
      {"2; 0, 1;", {0, 1, 1, 1}},
      {"3; 1, 0, 1;", {1, 0, 0, 1}},
      {"4; 0, 0, 1, 1;", {0, 0, 0, 1}},  // one id too many: ignored
  };
  for (const Case& c : cases) {
    const xfile::Mesh m = MustLoad(kText + quad + ListOf(2, c.ids, mats) + "}\n");
    EXPECT_EQ(m.attributes, c.attributes) << c.ids;
    EXPECT_EQ(m.materials.size(), 2u);
  }
}

TEST(XFileMaterials, ReadFromObjectAndKeptInFileOrderAcrossMeshes) {
  const xfile::Mesh m =
      MustLoad(kText + MaterialObject("Shared", 0.25f, "dir\\\\wood.bmp") +
               Triangle(0, ListOf(2, "2; 1, 1;", "{ Shared }\n" + MaterialObject("Own", 0.75f))) +
               Triangle(5) +  // no list: a default material of its own
               Triangle(9, ListOf(1, "1; 0;", "{Shared}")));
  ASSERT_EQ(m.materials.size(), 4u);
  EXPECT_EQ(m.attributes, (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_FLOAT_EQ(m.materials[0].diffuse[0], 0.25f);
  EXPECT_FLOAT_EQ(m.materials[0].power, 5.0f);
  EXPECT_TRUE(m.materials[0].hasTexture);
  EXPECT_EQ(m.materials[0].textureName, "dir\\\\wood.bmp");
  EXPECT_FLOAT_EQ(m.materials[1].diffuse[0], 0.75f);
  EXPECT_FALSE(m.materials[1].hasTexture);
  EXPECT_FLOAT_EQ(m.materials[2].diffuse[0], 0.5f);  // the default
  EXPECT_FLOAT_EQ(m.materials[2].diffuse[3], 0.0f);
  EXPECT_FLOAT_EQ(m.materials[3].diffuse[0], 0.25f);
}

TEST(XFileMaterials, NamesMayStartWithDigits) {
  // What 3ds Max exporters write: "01_-_Default", and bare numbers.
  const xfile::Mesh m = MustLoad(
      kText + MaterialObject("1", 0.25f) + MaterialObject("01_-_Default", 0.5f) + "Frame 2 {\n" +
      Triangle(0, ListOf(2, "2; 0, 1;", "{ 1 }\n{ 01_-_Default }\n")) + "}\n");
  ASSERT_EQ(m.materials.size(), 2u);
  EXPECT_FLOAT_EQ(m.materials[0].diffuse[0], 0.25f);
  EXPECT_FLOAT_EQ(m.materials[1].diffuse[0], 0.5f);
}

TEST(XFileMaterials, NoListAnywhereGivesOneDefault) {
  const xfile::Mesh m = MustLoad(kText + Triangle(0) + "Frame {" + Triangle(1) + "}");
  ASSERT_EQ(m.materials.size(), 1u);
  EXPECT_EQ(m.attributes, (std::vector<uint32_t>{0, 0}));
}

TEST(XFileVertexAttributes, ColoursRoundHalfUpAndMissingOnesAreWhiteWithZeroAlpha) {
  const xfile::Mesh m = MustLoad(kText + Triangle(0,
                                                  "MeshVertexColors { 2;\n"
                                                  " 0; 0.5; 0.1; 0.7; 0.3;;,\n"
                                                  " 2; 1.5; -1; 1.#QNAN0; 0.5;;\n }\n"));
  ASSERT_TRUE(m.hasColors);
  EXPECT_EQ(m.colors, (std::vector<uint32_t>{0x4D801AB3u, 0x00FFFFFFu, 0x80FF0000u}));
}

TEST(XFileVertexAttributes, MergedStreamsFillMeshesThatLackThem) {
  const xfile::Mesh m = MustLoad(kText + Triangle(0) +
                                 Triangle(1, "MeshTextureCoords { 3; 0.25;0.5;, 1;0;, 0;1;; }\n"));
  ASSERT_TRUE(m.hasTexCoords);
  EXPECT_FALSE(m.hasNormals);
  EXPECT_EQ(m.texCoords, (std::vector<float>{0, 0, 0, 0, 0, 0, 0.25f, 0.5f, 1, 0, 0, 1}));
}

TEST(XFileSyntax, WhatExportersWriteIsAccepted) {
  // CRLF, both comment styles, separators doubled or missing, GUIDs, unknown objects with
  // children, templates with restrictions, 64-bit float header in text.
  const std::string s =
      "xof 0302txt 0064\r\n"
      "template Odd {\r\n <11111111-2222-3333-4444-555555555555>\r\n DWORD n;\r\n array FLOAT "
      "v[n];\r\n [...]\r\n}\r\n"
      "# a comment\r\n"
      "Odd thing { 2; 1.0, 2.0;; Nested { \"text\"; Deeper { 1; } } }\r\n"
      "Mesh mesh-guard <01234567-89ab-cdef-0123-456789abcdef> {\r\n"
      " 3; // count\r\n"
      " 0.0;0.0;0.0;, 1e0;0;0;, 0 ; 1.5E+0 ; -0 ;;\r\n"
      " 1;\r\n 3;0,1,2;;;\r\n"
      " VertexDuplicationIndices { 3; 3; 0, 1, 2; }\r\n"
      "}\r\n";
  const xfile::Mesh m = MustLoad(s);
  ASSERT_EQ(m.VertexCount(), 3u);
  EXPECT_FLOAT_EQ(m.positions[3], 1.0f);
  EXPECT_FLOAT_EQ(m.positions[7], 1.5f);
}

TEST(XFileSyntax, NumbersRoundAsAFullConversionDoes) {
  // The lexer's short cut for plain decimals must give the float from_chars gives, across
  // digit counts on both sides of its 24-bit and 10-decimal limits.
  uint32_t seed = 7;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  std::vector<std::string> words;
  for (int i = 0; i < 3000; ++i) {
    std::string w = (next() & 1) ? "-" : "";
    const int whole = int(next() % 9), frac = int(next() % 13);
    for (int k = 0; k < whole; ++k) w += char('0' + next() % 10);
    if (whole == 0 || frac > 0) w += ".";
    for (int k = 0; k < frac; ++k) w += char('0' + next() % 10);
    if (w == "-." || w == ".") w = "0.5";
    if (i % 7 == 0) w += "e" + std::to_string(int(next() % 20) - 10);
    words.push_back(w);
  }
  std::string s = kText + "Mesh {\n " + std::to_string(words.size() / 3) + ";\n";
  for (size_t i = 0; i + 2 < words.size(); i += 3)
    s += words[i] + ";" + words[i + 1] + ";" + words[i + 2] + ";,\n";
  s += "1; 3;0,1,2;;\n}\n";
  const xfile::Mesh m = MustLoad(s);
  ASSERT_EQ(m.positions.size(), words.size() / 3 * 3);
  for (size_t i = 0; i < m.positions.size(); ++i) {
    const std::string& w = words[i];
    const bool negative = w[0] == '-';
    float expect = 0;
    std::from_chars(w.data() + (negative ? 1 : 0), w.data() + w.size(), expect);
    if (negative) expect = -expect;
    ASSERT_EQ(m.positions[i], expect) << w;
  }
}

std::vector<unsigned char> BinaryTriangle(bool doubles) {
  std::vector<unsigned char> b;
  const char* header = doubles ? "xof 0303bin 0064" : "xof 0303bin 0032";
  b.insert(b.end(), header, header + 16);
  auto token = [&](int t) { PutU16(&b, t); };
  auto name = [&](const char* s) {
    token(1);
    PutU32(&b, uint32_t(std::strlen(s)));
    b.insert(b.end(), s, s + std::strlen(s));
  };
  auto ints = [&](std::vector<uint32_t> v) {
    token(6);
    PutU32(&b, uint32_t(v.size()));
    for (uint32_t x : v) PutU32(&b, x);
  };
  auto floats = [&](std::vector<double> v) {
    token(7);
    PutU32(&b, uint32_t(v.size()));
    for (double x : v) {
      unsigned char raw[8];
      if (doubles) {
        std::memcpy(raw, &x, 8);
        b.insert(b.end(), raw, raw + 8);
      } else {
        const float f = float(x);
        std::memcpy(raw, &f, 4);
        b.insert(b.end(), raw, raw + 4);
      }
    }
  };
  name("Mesh");
  token(10);
  ints({3});
  floats({0, 0, 0, 1, 0, 0, 0, 2.5, 0});
  ints({1, 3, 0, 1, 2});
  token(6);  // an empty list on the way is harmless
  PutU32(&b, 0);
  name("MeshMaterialList");
  token(10);
  ints({1, 1, 0});
  name("Material");
  token(10);
  floats({1, 0.5, 0.25, 1, 8, 0, 0, 0, 0, 0, 0});
  name("TextureFilename");
  token(10);
  token(2);
  PutU32(&b, 5);
  b.insert(b.end(), {'a', '.', 'b', 'm', 'p'});
  token(20);
  token(11);
  token(11);
  token(11);
  token(11);
  return b;
}

TEST(XFileSyntax, BinaryWithFourAndEightByteFloats) {
  for (bool doubles : {false, true}) {
    const std::vector<unsigned char> b = BinaryTriangle(doubles);
    const Loaded r = LoadBytes(b.data(), b.size());
    ASSERT_EQ(r.status, xfile::Status::Ok) << doubles;
    EXPECT_FLOAT_EQ(r.mesh.positions[7], 2.5f);
    ASSERT_EQ(r.mesh.materials.size(), 1u);
    EXPECT_FLOAT_EQ(r.mesh.materials[0].diffuse[2], 0.25f);
    EXPECT_FLOAT_EQ(r.mesh.materials[0].power, 8.0f);
    EXPECT_EQ(r.mesh.materials[0].textureName, "a.bmp");
  }
}

TEST(XFileCompression, BlocksChainTheirDictionary) {
  // 64 KB of text in 4 KB blocks: later blocks copy from earlier ones, so each needs the
  // previous output as its dictionary.
  std::string body;
  body += "Mesh {\n 3; 0;0;0;, 1;0;0;, 0;1;0;;\n 1; 3;0,1,2;;\n";
  while (body.size() < 65536) body += " Unknown { 1; 2; 3; \"filler text that repeats\"; }\n";
  body += "}\n";
  const std::vector<unsigned char> file = Compress("xof 0303tzip0032", body, 4096);
  std::vector<uint8_t> out;
  ASSERT_EQ(xfile::Decompress(file.data() + 16, file.size() - 16, &out), xfile::Status::Ok);
  EXPECT_EQ(std::string(out.begin(), out.end()), body);
  const Loaded r = LoadBytes(file.data(), file.size());
  ASSERT_EQ(r.status, xfile::Status::Ok);
  EXPECT_EQ(r.mesh.TriangleCount(), 1u);
}

}  // namespace
