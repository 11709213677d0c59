// D3DXLoadMeshFromXA on the real .x files, with the test-data folder as the working directory,
// and its error codes.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include <d3dx9.h>

#include "TestDevice.h"

using d3dxtest::TestDevice;

namespace {

// What a loaded model holds, to the extent the program looks at it.
struct Model {
  HRESULT hr = E_FAIL;
  // These four references belong to the Model and start null, so the destructor releases only what
  // the load filled in. Pass a Model by reference: a copy would release the same interfaces a
  // second time.
  ID3DXMesh* mesh = nullptr;
  ID3DXBuffer* materials = nullptr;
  ID3DXBuffer* adjacency = nullptr;
  ID3DXBuffer* effects = nullptr;
  DWORD numMaterials = 0;
  // Loading happens in the constructor and the outcome is kept in hr. Callers check hr before they
  // use an accessor, because the accessors dereference mesh and materials without a null test.
  explicit Model(const char* name, DWORD options = D3DXMESH_SYSTEMMEM) {
    hr = D3DXLoadMeshFromXA(name, options, TestDevice(), &adjacency, &materials, &effects, &numMaterials, &mesh);
    // A failed load of an unreadable file gets its own message, so an absent test file is not
    // mistaken for a parsing error. Fatal assertions cannot be used in a constructor, hence the
    // non-fatal ADD_FAILURE.
    if (FAILED(hr) && access(name, R_OK) != 0) ADD_FAILURE() << "missing test file " << name << " in " << TESSAROK_TESTDATA;
  }
  ~Model() {
    if (mesh) mesh->Release();
    if (materials) materials->Release();
    if (adjacency) adjacency->Release();
    if (effects) effects->Release();
  }
  // The array has numMaterials records and lives inside the materials buffer, so neither it nor
  // the names it points at may be used once the Model is gone.
  const D3DXMATERIAL* Materials() const { return static_cast<const D3DXMATERIAL*>(materials->GetBufferPointer()); }
  // Copies the whole index or vertex buffer out while it is locked, so tests can compare or pick
  // apart the contents after the unlock. The mesh must have loaded.
  std::vector<uint8_t> Bytes(bool indices) const {
    void* p = nullptr;
    std::vector<uint8_t> r;
    if (indices) {
      // The byte count is taken from the buffer's description because an index may be two or four
      // bytes wide. The mesh holds its own reference, so this one can be dropped before the lock.
      IDirect3DIndexBuffer9* ib = nullptr;
      D3DINDEXBUFFER_DESC d;
      mesh->GetIndexBuffer(&ib);
      ib->GetDesc(&d);
      ib->Release();
      mesh->LockIndexBuffer(D3DLOCK_READONLY, &p);
      r.assign(static_cast<uint8_t*>(p), static_cast<uint8_t*>(p) + d.Size);
      mesh->UnlockIndexBuffer();
    } else {
      mesh->LockVertexBuffer(D3DLOCK_READONLY, &p);
      r.assign(static_cast<uint8_t*>(p),
               static_cast<uint8_t*>(p) + size_t(mesh->GetNumVertices()) * mesh->GetNumBytesPerVertex());
      mesh->UnlockVertexBuffer();
    }
    return r;
  }
  // With a null table GetAttributeTable only reports the number of entries, so no array has to be
  // sized beforehand.
  DWORD TableSize() const {
    DWORD n = 0;
    mesh->GetAttributeTable(nullptr, &n);
    return n;
  }
};

class LoadMesh : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running. The bodies can therefore use bare
  // file names and the device without checking either again.
  void SetUp() override {
    ASSERT_TRUE(dir_.ok()) << "test data not found at " << TESSAROK_TESTDATA;
    ASSERT_NE(TestDevice(), nullptr);
  }
  d3dxtest::InTestData dir_;
};

// A cube has 24 vertices instead of 8 because its six sides do not share normals: 6 sides of 4
// corners, and 6 sides of 2 triangles make the 12 faces. Four backslashes in a literal below are
// two characters in the name, since the loader is expected to hand back the file's text with its
// doubled backslashes intact.
TEST_F(LoadMesh, CountsFormatsAndMaterialsOfTheTestFiles) {
  struct Case {
    const char* file;
    DWORD vertices, faces, fvf, materials;
    std::vector<const char*> textures;  // per material, null where none
  } cases[] = {
      {"test_cube_text.x", 24, 12, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, 1, {nullptr}},
      {"test_cube_binary.x", 24, 12, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, 1, {nullptr}},
      {"test_cube_compressed.x", 24, 12, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, 1, {nullptr}},
      {"tiger.x", 303, 602, D3DFVF_XYZ | D3DFVF_TEX1, 1, {"tiger.bmp"}},
      {"Dwarf.x", 15806, 5270, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, 9,
       {"Weapons.dds", "Pack.dds", "Body.dds", "Body.dds", "Body.dds", "Body.dds", "Armor.dds", "Headgear.dds",
        "DwarfHead.dds"}},
      {"kwxport_test_cubewithvcolors.x", 24, 12, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1, 3,
       {"C:\\\\code\\\\sourceforge\\\\kwxport\\\\trunkMerged\\\\test\\\\data\\\\bottom.tga",
        "C:\\\\code\\\\sourceforge\\\\kwxport\\\\trunkMerged\\\\test\\\\data\\\\top.tga",
        "C:\\\\code\\\\sourceforge\\\\kwxport\\\\trunkMerged\\\\test\\\\data\\\\updown.tga"}},
      {"heli.x", 780, 793, D3DFVF_XYZ | D3DFVF_NORMAL, 9, std::vector<const char*>(9, nullptr)},
      {"lobby_skybox.x", 24, 12, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, 6,
       {"LobbyYPos.jpg", "LobbyXPos.jpg", "LobbyXNeg.jpg", "LobbyZPos.jpg", "LobbyZNeg.jpg", "LobbyYNeg.jpg"}},
      {"BCN_Epileptic.X", 3014, 5126, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, 1, {nullptr}},
      {"teapot.x", 1178, 2256, D3DFVF_XYZ | D3DFVF_NORMAL, 1, {nullptr}},
      {"knot.x", 23232, 46464, D3DFVF_XYZ, 1, {nullptr}},
      {"earth.x", 2307, 4512, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, 1, {"earth.jpg"}},
      {"sphere.x", 2307, 4512, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, 1, {"earth\\\\earth.bmp"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.file);
    Model m(k.file);
    // Fatal, because the lines below dereference the mesh. It leaves the whole test, so the files
    // after a failing one are not tried.
    ASSERT_EQ(m.hr, D3D_OK);
    EXPECT_EQ(m.mesh->GetNumVertices(), k.vertices);
    EXPECT_EQ(m.mesh->GetNumFaces(), k.faces);
    EXPECT_EQ(m.mesh->GetFVF(), k.fvf);
    // Only the requested flag may come back, with no 32-bit flag added. The largest model here,
    // knot.x with 23232 vertices, still fits 16-bit indices.
    EXPECT_EQ(m.mesh->GetOptions(), DWORD(D3DXMESH_SYSTEMMEM));
    ASSERT_EQ(m.numMaterials, k.materials);
    // Checks the row itself: the loop indexes textures up to the material count, so a row with too
    // few names must stop here.
    ASSERT_EQ(k.textures.size(), k.materials);
    for (DWORD i = 0; i < k.materials; ++i) {
      const char* name = m.Materials()[i].pTextureFilename;
      if (k.textures[i] == nullptr) {
        EXPECT_EQ(name, nullptr) << "material " << i;
      } else {
        ASSERT_NE(name, nullptr) << "material " << i;
        EXPECT_STREQ(name, k.textures[i]);
      }
    }
    // The loader sorts by attribute: a table exists and never has more entries than materials.
    EXPECT_GE(m.TableSize(), 1u);
    EXPECT_LE(m.TableSize(), k.materials);
    // One empty effect record per material.
    ASSERT_EQ(m.effects->GetBufferSize(), k.materials * sizeof(D3DXEFFECTINSTANCE));
    const D3DXEFFECTINSTANCE* fx = static_cast<const D3DXEFFECTINSTANCE*>(m.effects->GetBufferPointer());
    EXPECT_EQ(fx[0].pEffectFilename, nullptr);
    EXPECT_EQ(fx[0].NumDefaults, 0u);
  }
}

// The buffers live where the program asked (system memory) and carry the mesh's layout.
TEST_F(LoadMesh, BuffersAreInSystemMemory) {
  Model m("tiger.x");
  ASSERT_EQ(m.hr, D3D_OK);
  IDirect3DVertexBuffer9* vb = nullptr;
  IDirect3DIndexBuffer9* ib = nullptr;
  ASSERT_EQ(m.mesh->GetVertexBuffer(&vb), D3D_OK);
  ASSERT_EQ(m.mesh->GetIndexBuffer(&ib), D3D_OK);
  D3DVERTEXBUFFER_DESC vd;
  D3DINDEXBUFFER_DESC id;
  ASSERT_EQ(vb->GetDesc(&vd), D3D_OK);
  ASSERT_EQ(ib->GetDesc(&id), D3D_OK);
  EXPECT_EQ(vd.Pool, D3DPOOL_SYSTEMMEM);
  EXPECT_EQ(id.Pool, D3DPOOL_SYSTEMMEM);
  EXPECT_EQ(id.Format, D3DFMT_INDEX16);
  // A tiger vertex is 12 bytes of position and 8 of texture coordinates, without a normal: 303 *
  // 20 = 6060 bytes. The indices take 602 faces * 3 corners * 2 bytes = 3612 bytes.
  EXPECT_EQ(vd.Size, 303u * 20);
  EXPECT_EQ(id.Size, 602u * 3 * 2);
  vb->Release();
  ib->Release();
  EXPECT_EQ(m.mesh->GetNumBytesPerVertex(), 20u);
}

// Position, normal, diffuse, texture coordinates, in that order: the FVF's own layout.
TEST_F(LoadMesh, VertexLayoutFollowsTheFvf) {
  Model m("kwxport_test_cubewithvcolors.x");
  ASSERT_EQ(m.hr, D3D_OK);
  ASSERT_EQ(m.mesh->GetNumBytesPerVertex(), 36u);
  const std::vector<uint8_t> vb = m.Bytes(false);
  // The 36-byte vertex holds position at 0, normal at 12, diffuse at 24 and texture coordinates at
  // 28. So f[0..2] is the position, f[3..5] the normal and f[6..7] the coordinates, while the
  // second vertex has its colour at 36 + 24 = 60. memcpy avoids reading floats through a byte
  // pointer.
  float f[8];
  DWORD colour[2];
  memcpy(f, vb.data(), 24);
  memcpy(&colour[0], vb.data() + 24, 4);
  memcpy(f + 6, vb.data() + 28, 8);
  memcpy(&colour[1], vb.data() + 36 + 24, 4);
  EXPECT_FLOAT_EQ(f[0], -0.492126f);
  EXPECT_FLOAT_EQ(f[1], -0.492126f);  // the frame moves the box down by half its size
  EXPECT_FLOAT_EQ(f[2], -0.492126f);
  EXPECT_NEAR(f[3] * f[3] + f[4] * f[4] + f[5] * f[5], 1.0f, 1e-5f);  // normals come unit length
  // D3DCOLOR packs alpha, red, green, blue from the high byte down, so opaque red has both upper
  // bytes full.
  EXPECT_EQ(colour[0], 0xFFFF0000u);  // the file's (1,0,0,1)
  EXPECT_EQ(colour[1], 0xFFFFFFFFu);
  EXPECT_GE(f[6], 0.0f);
  EXPECT_LE(f[6], 1.0f);
}

// Records first, then the names they point at, all inside the one buffer; ambient and the
// alphas as the loader leaves them.
TEST_F(LoadMesh, MaterialBufferLayout) {
  Model m("Dwarf.x");
  ASSERT_EQ(m.hr, D3D_OK);
  const char* base = static_cast<const char*>(m.materials->GetBufferPointer());
  size_t names = 0;
  const D3DXMATERIAL* mat = m.Materials();
  // Each name counts with its terminator. Dwarf.x suits this because all nine of its materials
  // name a texture, so strlen gets no null. Its names add up to 94 bytes, and Body.dds counts four
  // times: the pointer checks below require every record to have its own copy, even of a repeated
  // name.
  for (DWORD i = 0; i < m.numMaterials; ++i) names += strlen(mat[i].pTextureFilename) + 1;
  const size_t records = m.numMaterials * sizeof(D3DXMATERIAL);
  EXPECT_EQ(m.materials->GetBufferSize(), records + names);
  EXPECT_EQ(mat[0].pTextureFilename, base + records);
  for (DWORD i = 1; i < m.numMaterials; ++i)
    EXPECT_EQ(mat[i].pTextureFilename, mat[i - 1].pTextureFilename + strlen(mat[i - 1].pTextureFilename) + 1);
  const D3DMATERIAL9& d = mat[0].MatD3D;
  // An .x material has no ambient colour and gives specular and emissive only three components, so
  // these four values are filled in by the loader and not read from Dwarf.x.
  EXPECT_EQ(d.Ambient.r, 0.0f);
  EXPECT_EQ(d.Ambient.a, 1.0f);
  EXPECT_EQ(d.Specular.a, 1.0f);
  EXPECT_EQ(d.Emissive.a, 1.0f);

  // The default material of a file without a material list.
  Model knot("knot.x");
  ASSERT_EQ(knot.hr, D3D_OK);
  const D3DMATERIAL9& k = knot.Materials()[0].MatD3D;
  EXPECT_EQ(k.Diffuse.r, 0.5f);
  EXPECT_EQ(k.Diffuse.a, 0.0f);
  EXPECT_EQ(k.Specular.g, 0.5f);
  EXPECT_EQ(k.Specular.a, 0.0f);
  EXPECT_EQ(k.Ambient.a, 0.0f);
  EXPECT_EQ(k.Power, 0.0f);
}

// The text file serves as the reference for the other two. The comparison is of raw bytes, so the
// encodings must agree on vertex order, index order and each float's exact bits, not merely on the
// shape.
TEST_F(LoadMesh, ThreeEncodingsOfOneCubeGiveTheSameMesh) {
  Model text("test_cube_text.x"), binary("test_cube_binary.x"), compressed("test_cube_compressed.x");
  ASSERT_EQ(text.hr, D3D_OK);
  ASSERT_EQ(binary.hr, D3D_OK);
  ASSERT_EQ(compressed.hr, D3D_OK);
  EXPECT_EQ(text.Bytes(false), binary.Bytes(false));
  EXPECT_EQ(text.Bytes(false), compressed.Bytes(false));
  EXPECT_EQ(text.Bytes(true), binary.Bytes(true));
  EXPECT_EQ(text.Bytes(true), compressed.Bytes(true));
}

// The cube is closed: through the split corners every face still has three neighbours, and
// adjacency is symmetric.
TEST_F(LoadMesh, AdjacencyOfAClosedCube) {
  Model m("test_cube_text.x");
  ASSERT_EQ(m.hr, D3D_OK);
  ASSERT_EQ(m.adjacency->GetBufferSize(), 12u * 3 * sizeof(DWORD));
  const DWORD* adj = static_cast<const DWORD*>(m.adjacency->GetBufferPointer());
  for (DWORD f = 0; f < 12; ++f) {
    for (int k = 0; k < 3; ++k) {
      const DWORD g = adj[f * 3 + k];
      // An edge without a neighbour is stored as 0xFFFFFFFF, which fails this check. It has to be
      // fatal because g indexes the table two lines below: face 11, the highest allowed, reads
      // entries 33 to 35 of 36.
      ASSERT_LT(g, 12u) << "face " << f << " edge " << k;
      EXPECT_NE(g, f);
      EXPECT_TRUE(adj[g * 3] == f || adj[g * 3 + 1] == f || adj[g * 3 + 2] == f);
    }
  }
}

// The texture names as stored resolve like Windows would: case-insensitively and with
// backslashes, relative to the working directory. Absolute names do not.
TEST_F(LoadMesh, TexturesOfTheMaterialsLoad) {
  // One expected result covers all materials of a file, so a file belongs here only if each of its
  // materials names a texture and all of them should end the same way.
  struct Case {
    const char* file;
    HRESULT expected;
  } cases[] = {
      {"lobby_skybox.x", D3D_OK},  // LobbyXPos.jpg for lobbyxpos.JPG
      {"sphere.x", D3D_OK},        // earth\\earth.bmp
      {"Dwarf.x", D3D_OK},
      {"tiger.x", D3D_OK},
      {"kwxport_test_cubewithvcolors.x", D3DXERR_INVALIDDATA},  // C:\\code\\...
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.file);
    Model m(k.file);
    ASSERT_EQ(m.hr, D3D_OK);
    for (DWORD i = 0; i < m.numMaterials; ++i) {
      IDirect3DTexture9* texture = nullptr;
      EXPECT_EQ(D3DXCreateTextureFromFileA(TestDevice(), m.Materials()[i].pTextureFilename, &texture), k.expected)
          << m.Materials()[i].pTextureFilename;
      if (texture) texture->Release();
    }
  }
}

// A name for a test file that leaves the test-data folder and comes back: "../x/NAME".
std::string OutAndBack(const char* name) {
  // If the data folder were /a/data, the part from the last slash would be "/data" and the result
  // "../data/NAME". The path therefore needs a slash and must not end in one, and the name
  // resolves only while the data folder is the working directory.
  const std::string dir = TESSAROK_TESTDATA;
  return ".." + dir.substr(dir.rfind('/')) + "/" + name;
}

// A material naming its texture outside the working directory gets no texture, whatever lies
// there; the caller's own name for the same file loads it.
TEST_F(LoadMesh, TextureNamesFromTheFileStayInTheWorkingDirectory) {
  const std::string absolute = std::string(TESSAROK_TESTDATA) + "/tiger.bmp";
  for (const std::string& name : {OutAndBack("tiger.bmp"), absolute}) {
    SCOPED_TRACE(name);
    // The smallest mesh that can carry a material: one triangle whose only material names the
    // texture under test. Building it in memory lets the name depend on where the test data lies.
    const std::string x =
        "xof 0303txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\n"
        " MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; TextureFilename { \"" +
        name + "\"; } } } }\n";
    ID3DXMesh* mesh = nullptr;
    ID3DXBuffer* materials = nullptr;
    DWORD n = 0;
    ASSERT_EQ(D3DXLoadMeshFromXInMemory(x.data(), DWORD(x.size()), D3DXMESH_SYSTEMMEM, TestDevice(), nullptr,
                                        &materials, nullptr, &n, &mesh),
              D3D_OK);
    ASSERT_EQ(n, 1u);
    const D3DXMATERIAL* m = static_cast<const D3DXMATERIAL*>(materials->GetBufferPointer());
    ASSERT_NE(m[0].pTextureFilename, nullptr);
    EXPECT_EQ(std::string(m[0].pTextureFilename), name);  // kept as written
    // Starts as a non-null dummy so that the null check after the call proves that a refused load
    // clears the output.
    IDirect3DTexture9* texture = reinterpret_cast<IDirect3DTexture9*>(1);
    EXPECT_EQ(D3DXCreateTextureFromFileA(TestDevice(), m[0].pTextureFilename, &texture), D3DXERR_INVALIDDATA);
    EXPECT_EQ(texture, nullptr);
    // The characters are identical and only the address differs. A pointer into the materials
    // buffer is refused, while the same text in the caller's own string loads, so code that copies
    // a name out of the buffer takes on the choice of what may be opened.
    const std::string copy = m[0].pTextureFilename;
    EXPECT_EQ(D3DXCreateTextureFromFileA(TestDevice(), copy.c_str(), &texture), D3D_OK);
    if (texture) texture->Release();
    mesh->Release();
    materials->Release();
  }
}

// The caller chose the name: absolute, or out of the working directory and back in.
TEST_F(LoadMesh, TheCallersNameMayLeadAnywhere) {
  // The last name differs from the file in case only, so case-insensitive lookup has to work on a
  // path that climbs out of the folder as well as on a bare name.
  for (const std::string& name : {std::string(TESSAROK_TESTDATA) + "/tiger.x", OutAndBack("tiger.x"),
                                  OutAndBack("TIGER.X")}) {
    Model m(name.c_str());
    EXPECT_EQ(m.hr, D3D_OK) << name;
  }
}

TEST_F(LoadMesh, ProgramLoadSequence) {
  // As the program does: load, then its own attribute sort, then draw every subset.
  ID3DXMesh* mesh = nullptr;
  ID3DXBuffer* materials = nullptr;
  DWORD n = 0;
  ASSERT_EQ(D3DXLoadMeshFromXA("Dwarf.x", D3DXMESH_SYSTEMMEM, TestDevice(), nullptr, &materials, nullptr, &n, &mesh),
            D3D_OK);
  ASSERT_EQ(mesh->OptimizeInplace(D3DXMESHOPT_ATTRSORT, nullptr, nullptr, nullptr, nullptr), D3D_OK);
  // One entry per material is enough room, as the table has no more entries than that. After the
  // call size holds the number of entries really filled, which can be lower than n.
  std::vector<D3DXATTRIBUTERANGE> table(n);
  DWORD size = n;
  mesh->GetAttributeTable(table.data(), &size);
  DWORD faces = 0;
  for (DWORD i = 0; i < size; ++i) {
    // The running sum demands ranges that start at face 0 and follow each other without gap or
    // overlap; together with the total after the loop this means each face belongs to exactly one
    // range.
    EXPECT_EQ(table[i].FaceStart, faces);
    faces += table[i].FaceCount;
    EXPECT_LE(table[i].VertexStart + table[i].VertexCount, mesh->GetNumVertices());
  }
  EXPECT_EQ(faces, mesh->GetNumFaces());
  ASSERT_EQ(TestDevice()->BeginScene(), D3D_OK);
  // Ids run over the materials and not over the table, so an id that has no faces must also return
  // D3D_OK.
  for (DWORD i = 0; i < n; ++i) EXPECT_EQ(mesh->DrawSubset(i), D3D_OK);
  EXPECT_EQ(TestDevice()->EndScene(), D3D_OK);
  materials->Release();
  mesh->Release();
}

// The loaded mesh drawn through the device: its subset covers the middle of the picture; an id
// without faces leaves the cleared picture alone.
TEST_F(LoadMesh, DrawSubsetDrawsOnTheDevice) {
  if (!d3dxtest::UsingRealDevice()) GTEST_SKIP() << "needs the platform's device";
  IDirect3DDevice9* dev = TestDevice();
  Model m("test_cube_text.x");
  ASSERT_EQ(m.hr, D3D_OK);
  // Frame the cube from its own bounds, looking along +z.
  const std::vector<uint8_t> vb = m.Bytes(false);
  // The bounds start inside out, so the first vertex replaces both of them.
  D3DXVECTOR3 lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
  for (DWORD v = 0; v < m.mesh->GetNumVertices(); ++v) {
    float p[3];
    memcpy(p, vb.data() + size_t(v) * m.mesh->GetNumBytesPerVertex(), 12);
    lo = D3DXVECTOR3(std::min(lo.x, p[0]), std::min(lo.y, p[1]), std::min(lo.z, p[2]));
    hi = D3DXVECTOR3(std::max(hi.x, p[0]), std::max(hi.y, p[1]), std::max(hi.z, p[2]));
  }
  const D3DXVECTOR3 centre = (lo + hi) * 0.5f, extent = hi - lo;
  const float size = std::max(extent.x, std::max(extent.y, extent.z));
  // The eye stands three cube sizes in front of the centre, so the near side is 2.5 sizes away.
  // With a 45 degree field of view the half height there is 2.5 * tan(22.5) = 1.04 sizes against
  // the cube's 0.5. The cube thus covers the middle pixel and leaves the corner pixel clear, which
  // the checks below depend on.
  const D3DXVECTOR3 eye = centre - D3DXVECTOR3(0, 0, 3 * size), up(0, 1, 0);
  D3DXMATRIX world, view, proj;
  D3DXMatrixIdentity(&world);
  D3DXMatrixLookAtLH(&view, &eye, &centre, &up);
  D3DXMatrixPerspectiveFovLH(&proj, D3DX_PI / 4, 1.0f, size * 0.5f, size * 10);
  dev->SetTransform(D3DTS_WORLD, &world);
  dev->SetTransform(D3DTS_VIEW, &view);
  dev->SetTransform(D3DTS_PROJECTION, &proj);
  dev->SetRenderState(D3DRS_LIGHTING, FALSE);  // no vertex colours: white
  // Without culling the result does not depend on the winding of the triangles or on the side the
  // camera sees.
  dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  dev->SetTexture(0, nullptr);

  IDirect3DSurface9* back = nullptr;
  ASSERT_EQ(dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  D3DSURFACE_DESC desc;
  back->GetDesc(&desc);
  // Reads one pixel of the back buffer as 24-bit colour, dropping the top byte. In the 16-bit
  // format only full white is widened, 0xFFFF to 0xFFFFFF, and other values come back raw. That is
  // enough to tell white from black, but not to compare other colours.
  auto pixel = [&](UINT x, UINT y) {
    D3DLOCKED_RECT r;
    EXPECT_EQ(back->LockRect(&r, nullptr, D3DLOCK_READONLY), D3D_OK);
    const uint8_t* row = static_cast<const uint8_t*>(r.pBits) + size_t(y) * r.Pitch;
    DWORD c = 0;
    if (desc.Format == D3DFMT_R5G6B5) {
      uint16_t v;
      memcpy(&v, row + x * 2, 2);
      c = v == 0xFFFF ? 0xFFFFFF : v;
    } else {
      memcpy(&c, row + x * 4, 4);
    }
    back->UnlockRect();
    return c & 0xFFFFFF;
  };
  // The file has a single material, so id 1 has no faces and must leave black, while id 0 must
  // give white. The clear before each draw keeps one result from showing in the next.
  for (DWORD id : {1u, 0u}) {
    SCOPED_TRACE(id);
    ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
    ASSERT_EQ(dev->BeginScene(), D3D_OK);
    EXPECT_EQ(m.mesh->DrawSubset(id), D3D_OK);
    EXPECT_EQ(dev->EndScene(), D3D_OK);
    EXPECT_EQ(pixel(desc.Width / 2, desc.Height / 2), id == 0 ? 0xFFFFFFu : 0u);
    EXPECT_EQ(pixel(0, 0), 0u);
  }
  back->Release();
  // Lighting on and counter-clockwise culling are the Direct3D 9 defaults, put back for whatever
  // draws with this device next.
  dev->SetRenderState(D3DRS_LIGHTING, TRUE);
  dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
}

TEST_F(LoadMesh, OptionsChooseTheIndexSize) {
  // With 1178 vertices the teapot would fit 16-bit indices, so the wide format can only come from
  // the option. The size is 2256 * 3 * 4 = 27072 bytes.
  Model m("teapot.x", D3DXMESH_MANAGED | D3DXMESH_32BIT);
  ASSERT_EQ(m.hr, D3D_OK);
  IDirect3DIndexBuffer9* ib = nullptr;
  m.mesh->GetIndexBuffer(&ib);
  D3DINDEXBUFFER_DESC d;
  ib->GetDesc(&d);
  ib->Release();
  EXPECT_EQ(d.Format, D3DFMT_INDEX32);
  EXPECT_EQ(d.Pool, D3DPOOL_MANAGED);
  EXPECT_EQ(d.Size, 2256u * 3 * 4);
}

// Past 65535 vertices 16-bit indices cannot reach every vertex: the mesh gets 32-bit ones.
TEST_F(LoadMesh, ManyVerticesGet32BitIndices) {
  const DWORD n = 70000;
  std::string x = "xof 0303txt 0032\nMesh {\n" + std::to_string(n) + ";\n";
  // Vertices are separated by commas and the last one closes the list with a semicolon. The single
  // face then uses vertex 69999, which 16 bits would cut down to 4463.
  for (DWORD i = 0; i < n; ++i) x += std::to_string(i) + ".0;0.0;0.0;" + (i + 1 < n ? ",\n" : ";\n");
  x += "1;\n3;0,1," + std::to_string(n - 1) + ";;\n}\n";
  ID3DXMesh* mesh = nullptr;
  ASSERT_EQ(D3DXLoadMeshFromXInMemory(x.data(), DWORD(x.size()), D3DXMESH_SYSTEMMEM, TestDevice(), nullptr, nullptr,
                                      nullptr, nullptr, &mesh),
            D3D_OK);
  EXPECT_EQ(mesh->GetOptions(), DWORD(D3DXMESH_SYSTEMMEM | D3DXMESH_32BIT));
  // Only three vertices are used by the face, yet the loader must keep all 70000.
  EXPECT_EQ(mesh->GetNumVertices(), n);
  void* p = nullptr;
  ASSERT_EQ(mesh->LockIndexBuffer(D3DLOCK_READONLY, &p), D3D_OK);
  EXPECT_EQ(static_cast<const DWORD*>(p)[2], n - 1);
  mesh->UnlockIndexBuffer();
  mesh->Release();
}

TEST_F(LoadMesh, ArgumentErrors) {
  IDirect3DDevice9* dev = TestDevice();
  ID3DXMesh* mesh = nullptr;
  // Each call spoils one argument and keeps the others usable. The null adjacency, materials,
  // effects and count are no error, since those outputs are optional. mesh is shared by the calls
  // and must still be null at the end.
  EXPECT_EQ(D3DXLoadMeshFromXA(nullptr, D3DXMESH_SYSTEMMEM, dev, nullptr, nullptr, nullptr, nullptr, &mesh),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXLoadMeshFromXA("tiger.x", D3DXMESH_SYSTEMMEM, nullptr, nullptr, nullptr, nullptr, nullptr, &mesh),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXLoadMeshFromXA("tiger.x", D3DXMESH_SYSTEMMEM, dev, nullptr, nullptr, nullptr, nullptr, nullptr),
            D3DERR_INVALIDCALL);
  const char text[] = "xof 0303txt 0032\n";
  EXPECT_EQ(D3DXLoadMeshFromXInMemory(nullptr, 10, 0, dev, nullptr, nullptr, nullptr, nullptr, &mesh),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXLoadMeshFromXInMemory(text, 0, 0, dev, nullptr, nullptr, nullptr, nullptr, &mesh),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(mesh, nullptr);
}

TEST_F(LoadMesh, DataErrors) {
  IDirect3DDevice9* dev = TestDevice();
  struct Case {
    const char* name;
    HRESULT expected;
  } files[] = {
      {"no_such_model.x", D3DXERR_INVALIDDATA},
      {"../no_such_folder/tiger.x", D3DXERR_INVALIDDATA},
      {"\\\\server\\share\\tiger.x", D3DXERR_INVALIDDATA},  // no such thing here
      {"", D3DXERR_INVALIDDATA},
      {"earth", D3DXERR_INVALIDDATA},                // a folder
      {"tiger.bmp", D3DXERR_INVALIDDATA},            // not an .x file
      {"wine_tzip_object.x", E_FAIL},                // a valid file without a mesh
  };
  for (const Case& k : files) {
    // After a failed load neither pointer refers to an object, so this loop must not release or
    // dereference them.
    ID3DXMesh* mesh = reinterpret_cast<ID3DXMesh*>(1);
    ID3DXBuffer* materials = reinterpret_cast<ID3DXBuffer*>(1);
    EXPECT_EQ(D3DXLoadMeshFromXA(k.name, D3DXMESH_SYSTEMMEM, dev, nullptr, &materials, nullptr, nullptr, &mesh),
              k.expected)
        << k.name;
  }
  // E_FAIL stands for data that parses but has no mesh. The second entry has vertices 0 to 2 and a
  // face that uses 7, the third a mesh with neither vertices nor faces, which has its own code,
  // and the last lacks the "xof" signature.
  struct Memory {
    std::string bytes;
    HRESULT expected;
  } memory[] = {
      {"xof 0303txt 0032\nHeader { 1; 0; 1; }\n", E_FAIL},
      {"xof 0303txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,7;; }\n", D3DXERR_INVALIDDATA},
      {"xof 0303txt 0032\nMesh { 0;; 0;; }\n", D3DXERR_LOADEDMESHASNODATA},
      {std::string("not an x file at all"), D3DXERR_INVALIDDATA},
  };
  for (const Memory& k : memory) {
    ID3DXMesh* mesh = nullptr;
    EXPECT_EQ(D3DXLoadMeshFromXInMemory(k.bytes.data(), DWORD(k.bytes.size()), D3DXMESH_SYSTEMMEM, dev, nullptr,
                                        nullptr, nullptr, nullptr, &mesh),
              k.expected)
        << k.bytes;
    EXPECT_EQ(mesh, nullptr);
  }
}

// An empty file cannot be opened as a model.
TEST(LoadMeshFiles, EmptyFile) {
  // mkdtemp writes the final name over the X characters, so this must be a writable array and not
  // a pointer to a literal.
  char dir[] = "/tmp/d3dx9_tests_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string file = std::string(dir) + "/empty.x";
  FILE* f = fopen(file.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fclose(f);
  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof(saved)), nullptr);
  ASSERT_EQ(chdir(dir), 0);
  ID3DXMesh* mesh = nullptr;
  // The load uses the upper-case spelling of a file created in lower case. The check is non-fatal
  // so that the lines below still run on a mismatch: later tests need the old working directory,
  // and rmdir needs the file gone first.
  EXPECT_EQ(D3DXLoadMeshFromXA("EMPTY.X", D3DXMESH_SYSTEMMEM, TestDevice(), nullptr, nullptr, nullptr, nullptr, &mesh),
            D3DXERR_INVALIDDATA);
  EXPECT_EQ(chdir(saved), 0);
  unlink(file.c_str());
  rmdir(dir);
}

}  // namespace
