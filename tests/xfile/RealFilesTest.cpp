// Every file of the shared test set loads as its README says.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <set>
#include <thread>

#include "XFileTestUtil.h"

using namespace xfile_test;

namespace {

struct Expect {
  const char* file;
  uint32_t meshes;
  size_t triangles, vertices, materials;
  bool normals, texCoords, colors;
};
// Test names carry the file name, not a dump of the record.
void PrintTo(const Expect& e, std::ostream* os) { *os << e.file; }


// Counts from the test set's README (vertices after splitting corners with different normals).
const Expect kFiles[] = {
    {"test_cube_text.x", 1, 12, 24, 1, true, true, false},
    {"test_cube_binary.x", 1, 12, 24, 1, true, true, false},
    {"test_cube_compressed.x", 1, 12, 24, 1, true, true, false},
    {"tiger.x", 1, 602, 303, 1, false, true, false},
    {"Dwarf.x", 6, 5270, 15806, 9, true, true, false},
    {"kwxport_test_cubewithvcolors.x", 1, 12, 24, 3, true, true, true},
    {"heli.x", 9, 793, 780, 9, true, false, false},
    {"lobby_skybox.x", 6, 12, 24, 6, true, true, false},
    {"BCN_Epileptic.X", 3, 5126, 3014, 1, true, true, false},
    {"teapot.x", 1, 2256, 1178, 1, true, false, false},
    {"knot.x", 1, 46464, 23232, 1, false, false, false},
    {"earth.x", 1, 4512, 2307, 1, true, true, false},
    {"sphere.x", 1, 4512, 2307, 1, true, true, false},
};

class XFileRealFile : public ::testing::TestWithParam<Expect> {};

TEST_P(XFileRealFile, LoadsWithTheCountsOfTheReadme) {
  const Expect& e = GetParam();
  const Loaded r = LoadFile(e.file);
  ASSERT_EQ(r.status, xfile::Status::Ok);
  const xfile::Mesh& m = r.mesh;
  EXPECT_EQ(m.meshCount, e.meshes);
  EXPECT_EQ(m.TriangleCount(), e.triangles);
  EXPECT_EQ(m.VertexCount(), e.vertices);
  EXPECT_EQ(m.materials.size(), e.materials);
  EXPECT_EQ(m.hasNormals, e.normals);
  EXPECT_EQ(m.hasTexCoords, e.texCoords);
  EXPECT_EQ(m.hasColors, e.colors);
  // The streams the wrapper copies are consistent with each other.
  EXPECT_EQ(m.attributes.size(), m.TriangleCount());
  EXPECT_EQ(m.normals.size(), e.normals ? m.VertexCount() * 3 : 0u);
  EXPECT_EQ(m.texCoords.size(), e.texCoords ? m.VertexCount() * 2 : 0u);
  EXPECT_EQ(m.colors.size(), e.colors ? m.VertexCount() : 0u);
  for (uint32_t i : m.indices) ASSERT_LT(i, m.VertexCount());
  for (uint32_t a : m.attributes) ASSERT_LT(a, m.materials.size());
  if (m.hasNormals) {
    // Every vertex a face uses has a unit normal.
    std::vector<bool> used(m.VertexCount());
    for (uint32_t i : m.indices) used[i] = true;
    for (size_t v = 0; v < m.VertexCount(); ++v) {
      if (!used[v]) continue;
      const float* n = &m.normals[v * 3];
      ASSERT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0f, 1e-4f) << "vertex " << v;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(TestSet, XFileRealFile, ::testing::ValuesIn(kFiles),
                         [](const ::testing::TestParamInfo<Expect>& info) {
                           std::string n = info.param.file;
                           for (char& c : n)
                             if (!isalnum((unsigned char)c)) c = '_';
                           return n;
                         });

std::vector<std::string> TextureNames(const xfile::Mesh& m) {
  std::vector<std::string> names;
  for (const xfile::Material& mat : m.materials)
    names.push_back(mat.hasTexture ? mat.textureName : "-");
  return names;
}

TEST(XFileRealFileMaterials, TextureNamesAreKeptExactlyAsStored) {
  EXPECT_EQ(TextureNames(LoadFile("Dwarf.x").mesh),
            (std::vector<std::string>{"Weapons.dds", "Pack.dds", "Body.dds", "Body.dds", "Body.dds",
                                      "Body.dds", "Armor.dds", "Headgear.dds", "DwarfHead.dds"}));
  EXPECT_EQ(TextureNames(LoadFile("lobby_skybox.x").mesh),
            (std::vector<std::string>{"LobbyYPos.jpg", "LobbyXPos.jpg", "LobbyXNeg.jpg",
                                      "LobbyZPos.jpg", "LobbyZNeg.jpg", "LobbyYNeg.jpg"}));
  // The doubled backslash is in the file; unescaping is not the reader's business.
  EXPECT_EQ(TextureNames(LoadFile("sphere.x").mesh),
            (std::vector<std::string>{"earth\\\\earth.bmp"}));
  EXPECT_EQ(
      TextureNames(LoadFile("kwxport_test_cubewithvcolors.x").mesh),
      (std::vector<std::string>{
          "C:\\\\code\\\\sourceforge\\\\kwxport\\\\trunkMerged\\\\test\\\\data\\\\bottom.tga",
          "C:\\\\code\\\\sourceforge\\\\kwxport\\\\trunkMerged\\\\test\\\\data\\\\top.tga",
          "C:\\\\code\\\\sourceforge\\\\kwxport\\\\trunkMerged\\\\test\\\\data\\\\updown.tga"}));
  EXPECT_EQ(TextureNames(LoadFile("tiger.x").mesh), (std::vector<std::string>{"tiger.bmp"}));
  EXPECT_EQ(TextureNames(LoadFile("heli.x").mesh), std::vector<std::string>(9, "-"));
}

TEST(XFileRealFileMaterials, MergedMeshesUseTheirOwnMaterials) {
  // Each of Dwarf's six meshes brings its own list; every one of the nine materials is used.
  const xfile::Mesh m = LoadFile("Dwarf.x").mesh;
  std::set<uint32_t> used(m.attributes.begin(), m.attributes.end());
  EXPECT_EQ(used.size(), 9u);
  // tiger's single face index applies to all faces.
  const xfile::Mesh t = LoadFile("tiger.x").mesh;
  EXPECT_EQ(std::set<uint32_t>(t.attributes.begin(), t.attributes.end()), std::set<uint32_t>{0});
}

TEST(XFileRealFileMaterials, CubeMaterialIsReadByReference) {
  const xfile::Mesh m = LoadFile("test_cube_text.x").mesh;
  ASSERT_EQ(m.materials.size(), 1u);
  const xfile::Material& mat = m.materials[0];
  EXPECT_FLOAT_EQ(mat.diffuse[0], 0.639216f);
  EXPECT_FLOAT_EQ(mat.diffuse[3], 1.0f);
  EXPECT_FLOAT_EQ(mat.power, 96.078430f);
  EXPECT_FLOAT_EQ(mat.specular[1], 0.498039f);
  EXPECT_FLOAT_EQ(mat.emissive[2], 0.0f);
  EXPECT_FALSE(mat.hasTexture);
}

TEST(XFileRealFileMaterials, FilesWithoutAListGetOneDefaultMaterial) {
  for (const char* f : {"knot.x", "BCN_Epileptic.X"}) {
    const xfile::Mesh m = LoadFile(f).mesh;
    ASSERT_EQ(m.materials.size(), 1u) << f;
    const xfile::Material& mat = m.materials[0];
    EXPECT_EQ(std::vector<float>(mat.diffuse, mat.diffuse + 4),
              (std::vector<float>{0.5f, 0.5f, 0.5f, 0.0f}));
    EXPECT_EQ(std::vector<float>(mat.specular, mat.specular + 3),
              (std::vector<float>{0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(mat.power, 0.0f);
    EXPECT_FALSE(mat.hasTexture);
    for (uint32_t a : m.attributes) ASSERT_EQ(a, 0u);
  }
}

// The text cube prints six decimals and the binary cube stores the float those decimals came
// from, so values agree to the printing precision, not bit for bit.
bool Near(const float* a, const float* b, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (std::fabs(a[i] - b[i]) > 1e-6f * std::max(1.0f, std::fabs(a[i]))) return false;
  return true;
}
bool Near(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && Near(a.data(), b.data(), a.size());
}

bool SameMesh(const xfile::Mesh& a, const xfile::Mesh& b) {
  if (a.materials.size() != b.materials.size()) return false;
  for (size_t i = 0; i < a.materials.size(); ++i) {
    const xfile::Material &x = a.materials[i], &y = b.materials[i];
    if (!Near(x.diffuse, y.diffuse, 4) || !Near(&x.power, &y.power, 1) ||
        !Near(x.specular, y.specular, 3) || !Near(x.emissive, y.emissive, 3) ||
        x.hasTexture != y.hasTexture || x.textureName != y.textureName)
      return false;
  }
  return a.hasNormals == b.hasNormals && a.hasColors == b.hasColors &&
         a.hasTexCoords == b.hasTexCoords && Near(a.positions, b.positions) &&
         Near(a.normals, b.normals) && Near(a.texCoords, b.texCoords) && a.colors == b.colors &&
         a.indices == b.indices && a.attributes == b.attributes;
}

TEST(XFileRealFileEncodings, TheThreeCubesAreIdentical) {
  const Loaded text = LoadFile("test_cube_text.x");
  const Loaded binary = LoadFile("test_cube_binary.x");
  const Loaded packed = LoadFile("test_cube_compressed.x");
  ASSERT_EQ(text.status, xfile::Status::Ok);
  EXPECT_TRUE(SameMesh(text.mesh, binary.mesh));
  EXPECT_TRUE(SameMesh(text.mesh, packed.mesh));
}

TEST(XFileRealFileEncodings, CompressedTextWithoutMeshDecompressesButHasNoMesh) {
  const std::vector<unsigned char> b = ReadFile(TestData("wine_tzip_object.x"));
  ASSERT_EQ(b.size(), 56u);
  std::vector<uint8_t> out;
  ASSERT_EQ(xfile::Decompress(b.data() + 16, b.size() - 16, &out), xfile::Status::Ok);
  const std::string body(out.begin(), out.end());
  EXPECT_EQ(out.size(), 28u);
  EXPECT_NE(body.find("Header"), std::string::npos);
  EXPECT_EQ(LoadBytes(b.data(), b.size()).status, xfile::Status::NoMesh);
}

TEST(XFileRealFileEncodings, DwarfNeedsEveryBlockAndTheDictionary) {
  const std::vector<unsigned char> b = ReadFile(TestData("Dwarf.x"));
  std::vector<uint8_t> out;
  ASSERT_EQ(xfile::Decompress(b.data() + 16, b.size() - 16, &out), xfile::Status::Ok);
  const uint32_t total = b[16] | b[17] << 8 | b[18] << 16 | uint32_t(b[19]) << 24;
  EXPECT_EQ(out.size() + 16, total);
}

// A compressed binary body is parsed while it is still being inflated. Whatever the blocks
// are, the result must be what the same body gives uncompressed: Dwarf.x as shipped, and its
// body again in 300-byte blocks, where tokens and lists straddle nearly every block.
TEST(XFileRealFileEncodings, CompressedBinaryParsesLikeThePlainBody) {
  const std::vector<unsigned char> file = ReadFile(TestData("Dwarf.x"));
  std::vector<uint8_t> body;
  ASSERT_EQ(xfile::Decompress(file.data() + 16, file.size() - 16, &body), xfile::Status::Ok);
  std::vector<unsigned char> plain(file.begin(), file.begin() + 16);
  std::memcpy(plain.data() + 8, "bin ", 4);
  plain.insert(plain.end(), body.begin(), body.end());
  const Loaded expected = LoadBytes(plain.data(), plain.size());
  ASSERT_EQ(expected.status, xfile::Status::Ok);

  const Loaded shipped = LoadBytes(file.data(), file.size());
  ASSERT_EQ(shipped.status, xfile::Status::Ok);
  EXPECT_TRUE(SameMesh(shipped.mesh, expected.mesh));
  EXPECT_EQ(shipped.mesh.positions, expected.mesh.positions);  // bit for bit, not just near

  const std::string text(body.begin(), body.end());
  const std::vector<unsigned char> small = Compress("xof 0303bzip0032", text, 300);
  const Loaded rechunked = LoadBytes(small.data(), small.size());
  ASSERT_EQ(rechunked.status, xfile::Status::Ok);
  EXPECT_TRUE(SameMesh(rechunked.mesh, expected.mesh));

  // A broken block near the end: the parser has read most of the body by then, and the load
  // still fails as a whole.
  std::vector<unsigned char> broken = small;
  for (size_t i = broken.size() - 200; i < broken.size(); ++i) broken[i] ^= 0x5A;
  EXPECT_EQ(LoadBytes(broken.data(), broken.size()).status, xfile::Status::InvalidData);

  // A bad token at the very start: the parser gives up while most blocks are still to come,
  // and the load returns without waiting for them to matter.
  std::string bad = text;
  bad[0] = char(99);
  bad[1] = 0;
  const std::vector<unsigned char> early = Compress("xof 0303bzip0032", bad, 300);
  EXPECT_EQ(LoadBytes(early.data(), early.size()).status, xfile::Status::InvalidData);
}

// Loads on several threads at once share one inflating thread while it is free and start their
// own when it is not; each gets the mesh a lone load gets.
TEST(XFileRealFileEncodings, CompressedLoadsOnManyThreadsAtOnce) {
  const std::vector<unsigned char> file = ReadFile(TestData("Dwarf.x"));
  const Loaded alone = LoadBytes(file.data(), file.size());
  ASSERT_EQ(alone.status, xfile::Status::Ok);
  std::vector<std::thread> threads;
  std::atomic<int> same{0};
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 5; ++i) {
        const Loaded r = LoadBytes(file.data(), file.size());
        if (r.status == xfile::Status::Ok && SameMesh(r.mesh, alone.mesh)) ++same;
      }
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(same.load(), 20);
}

// A process that forks after a compressed load has no inflating thread in the child; the child
// loads all the same and exits instead of waiting for a thread that is not there.
TEST(XFileRealFileEncodings, AForkedChildLoadsAndExits) {
  const std::vector<unsigned char> file = ReadFile(TestData("Dwarf.x"));
  ASSERT_EQ(LoadBytes(file.data(), file.size()).status, xfile::Status::Ok);
  // A fork copies whatever another thread holds at that instant, the sanitizers' own locks
  // included: the inflating thread the first load started settles before the fork.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EXIT(
      {
        const bool ok = LoadBytes(file.data(), file.size()).status == xfile::Status::Ok;
        exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// The mesh handed to Load may be one a previous load filled: nothing of it may show through.
TEST(XFileRealFileEncodings, ALoadIntoAUsedMeshGivesWhatAFreshOneGets) {
  const std::vector<unsigned char> dwarf = ReadFile(TestData("Dwarf.x"));
  const std::vector<unsigned char> cube = ReadFile(TestData("test_cube_binary.x"));
  const std::vector<unsigned char> tiger = ReadFile(TestData("tiger.x"));
  const Loaded freshCube = LoadBytes(cube.data(), cube.size());
  const Loaded freshTiger = LoadBytes(tiger.data(), tiger.size());
  ASSERT_EQ(freshCube.status, xfile::Status::Ok);
  ASSERT_EQ(freshTiger.status, xfile::Status::Ok);
  xfile::Mesh used;
  ASSERT_EQ(xfile::Load(dwarf.data(), dwarf.size(), &used), xfile::Status::Ok);
  ASSERT_EQ(xfile::Load(cube.data(), cube.size(), &used), xfile::Status::Ok);
  EXPECT_TRUE(SameMesh(used, freshCube.mesh));
  EXPECT_EQ(used.meshCount, freshCube.mesh.meshCount);
  ASSERT_EQ(xfile::Load(tiger.data(), tiger.size(), &used), xfile::Status::Ok);
  EXPECT_TRUE(SameMesh(used, freshTiger.mesh));
  const unsigned char junk[] = "xof 0303bin 0032\x63\x00";
  EXPECT_EQ(xfile::Load(junk, sizeof junk - 1, &used), xfile::Status::InvalidData);
  EXPECT_EQ(used.VertexCount(), 0u);
  EXPECT_TRUE(used.materials.empty());
}

}  // namespace
