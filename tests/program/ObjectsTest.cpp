// The object table, placement, drawing, and the light and material, on a real device.
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <unistd.h>

#include "ProgramTestUtil.h"
#include "graphics/Direct3D.h"
#include "host/headless/Headless.h"
#include "scene/Light.h"
#include "scene/Objects.h"

namespace {

// A quad and a triangle, three materials: one names a texture that exists, one a texture that
// does not, one none.
const char kThreeMaterials[] = R"(xof 0303txt 0032
Mesh {
 4;
 0.0;0.0;0.0;, 1.0;0.0;0.0;, 1.0;1.0;0.0;, 0.0;1.0;0.0;;
 3;
 3;0,1,2;, 3;0,2,3;, 3;0,1,3;;
 MeshMaterialList {
  3; 3; 0,1,2;;
  Material { 0.5;0.25;1.0;1.0;; 10.0; 0.1;0.2;0.3;; 0.4;0.5;0.6;; TextureFilename { "Tex\\Stone.bmp"; } }
  Material { 1.0;0.0;0.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; TextureFilename { "missing.bmp"; } }
  Material { 0.0;1.0;0.0;0.5;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }
 }
}
)";

// A 2x2 24-bit BMP.
std::string TinyBmp() {
  const unsigned char header[54] = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 2,
                                    0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0, 0x13, 0x0B, 0, 0, 0x13, 0x0B};
  // The length is given because the data contains zero bytes, at which a plain C string would end.
  std::string bmp((const char*)header, 54);
  // BMP rows are padded to a multiple of four bytes: two pixels of three bytes take 8 instead of
  // 6, so two rows take 16, and 54 + 16 gives the file size of 70 in the header.
  const unsigned char rows[16] = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0};
  bmp.append((const char*)rows, 16);
  return bmp;
}

// Makes a temporary folder the working directory, because the names given to LoadObject and those
// inside the model are relative to it. The texture lies on disk as tex/stone.bmp while the model
// spells it with capitals and backslashes, so finding it exercises the Windows-style lookup.
class ObjectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::Reset();
    char name[] = "/tmp/tessarok-objects-XXXXXX";
    // mkdtemp writes the final name over the X's, so it needs a writable array and not a string
    // literal.
    folder_ = mkdtemp(name);
    ASSERT_EQ(chdir(folder_.c_str()), 0);
    WriteTextFile(folder_ + "/Object/Model.x", kThreeMaterials);
    WriteTextFile(folder_ + "/tex/stone.bmp", TinyBmp());
    MakeFullScreenDevice();
    ASSERT_NE(pDirect3DDevice, nullptr);
  }
  void TearDown() override {
    // The device goes before its files. The deleted folder is still the working directory at that
    // point, which the next SetUp gets over by changing to an absolute path.
    ReleaseDirect3D();
    std::string cmd = "rm -rf '" + folder_ + "'";
    (void)system(cmd.c_str());
  }
  std::string folder_;
};

// An empty slot means all four table entries together: no mesh, a count of zero and no material or
// texture array.
void ExpectEmpty(int slot) {
  EXPECT_EQ(pMesh[slot], nullptr);
  EXPECT_EQ(dwNumMaterials[slot], 0u);
  EXPECT_EQ(pMeshMaterials[slot], nullptr);
  EXPECT_EQ(pMeshTextures[slot], nullptr);
}

// Compares floats exactly, so the numbers of the model file must arrive as the nearest floats,
// without any arithmetic on the way.
bool SameColour(const D3DCOLORVALUE& a, float r, float g, float b, float al) {
  return a.r == r && a.g == g && a.b == b && a.a == al;
}

TEST_F(ObjectsTest, ThreeMaterialsWithAmbientCopiedFromDiffuse) {
  // The tables are global, so the tests use different slots and one test's load can't stand in for
  // another's.
  ASSERT_EQ(LoadObject(10, "Object\\Model.x", ""), S_OK);
  ASSERT_NE(pMesh[10], nullptr);
  ASSERT_EQ(dwNumMaterials[10], 3u);
  EXPECT_EQ(pMaterialBuffer[10], nullptr) << "the material buffer does not outlive the load";
  const D3DMATERIAL9* m = pMeshMaterials[10];
  // A material in an X file has no ambient colour of its own, so the loader fills it from the
  // diffuse one, alpha included.
  for (int i = 0; i < 3; i++) EXPECT_EQ(memcmp(&m[i].Ambient, &m[i].Diffuse, sizeof(D3DCOLORVALUE)), 0);
  EXPECT_TRUE(SameColour(m[0].Diffuse, 0.5f, 0.25f, 1.0f, 1.0f));
  // The file gives only three numbers for specular and emissive; the fourth, alpha, is expected to
  // be 1.
  EXPECT_TRUE(SameColour(m[0].Specular, 0.1f, 0.2f, 0.3f, 1.0f));
  EXPECT_TRUE(SameColour(m[0].Emissive, 0.4f, 0.5f, 0.6f, 1.0f));
  EXPECT_EQ(m[0].Power, 10.0f);
  EXPECT_TRUE(SameColour(m[2].Diffuse, 0.0f, 1.0f, 0.0f, 0.5f));

  EXPECT_NE(pMeshTextures[10][0], nullptr) << "found through a backslash and another case";
  EXPECT_EQ(pMeshTextures[10][1], nullptr) << "missing file, empty fallback";
  EXPECT_EQ(pMeshTextures[10][2], nullptr) << "no texture named";
}

TEST_F(ObjectsTest, FallbackTextureServesMaterialsWithoutTheirOwn) {
  // The fallback must fill both entries that stay NULL when its name is empty: the material whose
  // file is missing and the one that names none.
  ASSERT_EQ(LoadObject(11, "Object/Model.x", "tex/stone.bmp"), S_OK);
  ASSERT_EQ(dwNumMaterials[11], 3u);
  for (int i = 0; i < 3; i++) EXPECT_NE(pMeshTextures[11][i], nullptr) << i;
}

TEST_F(ObjectsTest, TexturesResolveAgainstTheWorkingDirectoryNotTheModelFolder) {
  WriteTextFile(folder_ + "/Object/Local.bmp", TinyBmp());
  std::string model = kThreeMaterials;
  // The raw string above keeps both of its backslashes, so this ordinary literal needs four to
  // match them. The same literal gives the length to replace.
  model.replace(model.find("Tex\\\\Stone.bmp"), strlen("Tex\\\\Stone.bmp"), "Local.bmp");
  WriteTextFile(folder_ + "/Object/Local.x", model);
  ASSERT_EQ(LoadObject(12, "Object\\Local.x", ""), S_OK);
  // Local.bmp exists only beside the model, so a loader that searched the model's folder would
  // find it. The missing texture leaves a NULL entry and does not fail the load.
  EXPECT_EQ(pMeshTextures[12][0], nullptr);
}

TEST_F(ObjectsTest, FailedLoadsLeaveTheSlotEmpty) {
  EXPECT_EQ(LoadObject(13, "Object\\Missing.x", ""), E_FAIL);
  ExpectEmpty(13);
  // The mesh announces four vertices and ends after the first number.
  WriteTextFile(folder_ + "/Object/Broken.x", "xof 0303txt 0032\nMesh { 4; 0.0;");
  EXPECT_EQ(LoadObject(14, "Object\\Broken.x", ""), E_FAIL);
  ExpectEmpty(14);
  // The same model loads in other tests, so without a device only the device can be the reason for
  // this failure. TearDown's second release does nothing.
  ReleaseDirect3D();
  EXPECT_EQ(LoadObject(15, "Object\\Model.x", ""), E_FAIL) << "no device";
  ExpectEmpty(15);
  for (int slot : {3, 20, 49}) ExpectEmpty(slot);
}

TEST_F(ObjectsTest, DrawObjectSetsMaterialTextureAndDrawsEachSubsetInOrder) {
  ASSERT_EQ(LoadObject(16, "Object\\Model.x", ""), S_OK);
  // Direct3D 9 draws only between BeginScene and EndScene. The recorder starts after this call so
  // that the empty slot's trace can be compared with nothing at all.
  pDirect3DDevice->BeginScene();
  TraceRecorder trace;
  DrawObject(17);
  EXPECT_TRUE(trace.Lines().empty()) << "an empty slot makes no device call";

  DrawObject(16);
  std::vector<std::string> kinds;
  // Keeps only the lines that begin with one of the three call names, in the order they were made;
  // other traced calls don't disturb the comparison.
  for (const std::string& line : trace.Lines()) {
    for (const char* name : {"SetMaterial", "SetTexture", "DrawIndexedPrimitive"})
      if (line.compare(0, strlen(name), name) == 0) kinds.push_back(name);
  }
  // One group for each of the three materials. Two of them have no texture here, yet SetTexture is
  // still called for them, so the stone texture of the first subset doesn't stay on for the rest.
  const std::vector<std::string> expected = {"SetMaterial", "SetTexture", "DrawIndexedPrimitive",
                                             "SetMaterial", "SetTexture", "DrawIndexedPrimitive",
                                             "SetMaterial", "SetTexture", "DrawIndexedPrimitive"};
  EXPECT_EQ(kinds, expected);
  pDirect3DDevice->EndScene();
}

D3DXVECTOR3 WorldOf(float rx, float ry, float tx, float ty, float tz, float sx, float sy, float sz,
                    D3DXVECTOR3 p) {
  // The matrix is read back from the device, so this covers both how it is built and that it is
  // set as the world transform.
  SetBallMatrix(rx, ry, tx, ty, tz, sx, sy, sz);
  D3DXMATRIX world;
  pDirect3DDevice->GetTransform(D3DTS_WORLD, &world);
  D3DXVECTOR3 out;
  D3DXVec3TransformCoord(&out, &p, &world);
  return out;
}

TEST_F(ObjectsTest, BallMatrixSpinsThenScalesThenMoves) {
  SetBallMatrix(0, 0, 0, 0, 0, 5, 5, 5);
  D3DXMATRIX world;
  pDirect3DDevice->GetTransform(D3DTS_WORLD, &world);
  D3DXMATRIX five;
  D3DXMatrixScaling(&five, 5, 5, 5);
  // Exact equality holds only if zero angles and a zero move add no rounding.
  EXPECT_EQ(world, five);

  SetBallMatrix(0, 0, 0, 0, 0, 1, 1, 1);
  pDirect3DDevice->GetTransform(D3DTS_WORLD, &world);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  EXPECT_EQ(world, identity);

  // The quarter turns tell the possible orders apart. In the second case (1,0,0) turns about y to
  // (0,0,-1), scales to (0,0,-2) and moves to (1,0,-2). In the third, doubling x after the turn
  // changes nothing, while doing it first would give (0,0,-2). In the fourth, x before y takes
  // (0,1,0) to (0,0,1) and then (1,0,0); the other order would end at (0,0,1).
  const float half = (float)(M_PI / 2);
  struct Case {
    float rx, ry, tx, ty, tz, sx, sy, sz;
    D3DXVECTOR3 in, out;
  } cases[] = {
      {0, 0, 0, 0, 0, 5, 5, 5, {1, 2, 3}, {5, 10, 15}},
      {0, half, 1, 0, 0, 2, 2, 2, {1, 0, 0}, {1, 0, -2}},
      {0, half, 0, 0, 0, 2, 1, 1, {1, 0, 0}, {0, 0, -1}},
      {half, half, 0, 0, 0, 1, 1, 1, {0, 1, 0}, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    D3DXVECTOR3 got = WorldOf(c.rx, c.ry, c.tx, c.ty, c.tz, c.sx, c.sy, c.sz, c.in);
    EXPECT_NEAR(got.x, c.out.x, 1e-5);
    EXPECT_NEAR(got.y, c.out.y, 1e-5);
    EXPECT_NEAR(got.z, c.out.z, 1e-5);
  }
}

TEST_F(ObjectsTest, LightAndMaterial) {
  SetLightMaterial();
  // InitialDirect3D leaves lighting off, so SetLightMaterial has to turn it on itself.
  DWORD lighting = 0;
  pDirect3DDevice->GetRenderState(D3DRS_LIGHTING, &lighting);
  EXPECT_EQ(lighting, (DWORD)TRUE);

  D3DMATERIAL9 material;
  pDirect3DDevice->GetMaterial(&material);
  EXPECT_TRUE(SameColour(material.Diffuse, 1, 1, 1, 1));
  EXPECT_TRUE(SameColour(material.Ambient, 1, 1, 0, 0));
  EXPECT_TRUE(SameColour(material.Specular, 1, 0, 0, 1));
  EXPECT_TRUE(SameColour(material.Emissive, 0, 0, 0, 0));
  EXPECT_EQ(material.Power, 0.0f);

  D3DLIGHT9 light;
  // GetLight fails for an index that was never set, and the checks below would then read an
  // unfilled struct.
  ASSERT_EQ(pDirect3DDevice->GetLight(0, &light), D3D_OK);
  EXPECT_EQ(light.Type, D3DLIGHT_POINT);
  EXPECT_TRUE(SameColour(light.Diffuse, 1, 1, 1, 1));
  EXPECT_TRUE(SameColour(light.Specular, 0, 0, 0, 0));
  EXPECT_TRUE(SameColour(light.Ambient, 1, 1, 1, 1));
  EXPECT_EQ(light.Position.x, 2.0f);
  EXPECT_EQ(light.Position.y, 25.0f);
  EXPECT_EQ(light.Position.z, -25.0f);
  EXPECT_EQ(light.Range, 100.0f);
  // Attenuation is 1 / (a0 + a1*d + a2*d*d), so 1, 0, 0 keeps full strength at any distance up to
  // the range of 100. Falloff, Theta and Phi matter only for spotlights.
  EXPECT_EQ(light.Attenuation0, 1.0f);
  EXPECT_EQ(light.Attenuation1, 0.0f);
  EXPECT_EQ(light.Attenuation2, 0.0f);
  EXPECT_EQ(light.Falloff, 0.0f);
  EXPECT_EQ(light.Theta, 0.0f);
  EXPECT_EQ(light.Phi, 0.0f);
  // Setting a light does not switch it on; that is a separate state in Direct3D.
  BOOL enabled = FALSE;
  pDirect3DDevice->GetLightEnable(0, &enabled);
  EXPECT_TRUE(enabled);
}

}  // namespace
