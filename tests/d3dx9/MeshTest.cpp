// ID3DXMesh on a recording fake device: creation, the attribute sort, DrawSubset, adjacency.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <d3dx9.h>

#include "FakeDevice.h"
#include "MeshOps.h"

using d3dxtest::FakeDevice;

namespace {

// Drives an ID3DXMesh through its public calls and checks both what the mesh reports and what the
// fake device recorded. Make fills the fixture's mesh with a strip whose face f starts with index
// f, so after a sort that index still tells where the face came from. Tests then sort with
// OptimizeInplace and read back through Attributes, FaceOrigins and Table, or call DrawSubset and
// look at device.draws. TearDown checks that references and device resources were given back. The
// closing tests call D3DXCreateBuffer and d3dx::ComputeAdjacency directly, without a device.
struct Vertex {
  float x, y, z;
};

// A strip of n triangles over a row of points: face f uses vertices f, f+1, f+2, so faces
// touch their neighbours and every face has its own vertex span.
class MeshFixture : public ::testing::Test {
 protected:
  // Takes one attribute id per face and stores the new mesh over the old pointer, so a test that
  // calls it twice must release the first mesh itself.
  void Make(const std::vector<DWORD>& attributes, DWORD options = D3DXMESH_SYSTEMMEM) {
    const DWORD faces = DWORD(attributes.size()), vertices = faces + 2;
    ASSERT_EQ(D3DXCreateMeshFVF(faces, vertices, options, D3DFVF_XYZ, &device, &mesh), D3D_OK);
    Vertex* v = nullptr;
    ASSERT_EQ(mesh->LockVertexBuffer(0, reinterpret_cast<void**>(&v)), D3D_OK);
    // The points zigzag: (0,0), (0,1), (1,0), (1,1) and so on. No two coincide, so matching
    // corners by position joins the same faces as matching by index.
    for (DWORD i = 0; i < vertices; ++i) v[i] = {float(i / 2), float(i % 2), 0.0f};
    mesh->UnlockVertexBuffer();
    void* ib = nullptr;
    ASSERT_EQ(mesh->LockIndexBuffer(0, &ib), D3D_OK);
    for (DWORD f = 0; f < faces; ++f) {
      for (DWORD k = 0; k < 3; ++k) {
        // The cast must follow the option, because it decides whether the buffer holds 4-byte or
        // 2-byte indices. The order is not flipped on odd faces, so neighbours run along their
        // shared edge in the same direction.
        if (options & D3DXMESH_32BIT) static_cast<DWORD*>(ib)[f * 3 + k] = f + k;
        else static_cast<WORD*>(ib)[f * 3 + k] = WORD(f + k);
      }
    }
    mesh->UnlockIndexBuffer();
    DWORD* a = nullptr;
    ASSERT_EQ(mesh->LockAttributeBuffer(0, &a), D3D_OK);
    for (DWORD f = 0; f < faces; ++f) a[f] = attributes[f];
    mesh->UnlockAttributeBuffer();
  }
  std::vector<DWORD> Attributes() {
    DWORD* a = nullptr;
    // Read-only matters here: a writable lock drops the attribute table, and the sort test calls
    // this before Table().
    mesh->LockAttributeBuffer(D3DLOCK_READONLY, &a);
    std::vector<DWORD> r(a, a + mesh->GetNumFaces());
    mesh->UnlockAttributeBuffer();
    return r;
  }
  // The first index of each face, which names the face's original position in the strip.
  std::vector<DWORD> FaceOrigins() {
    // Indices are read as WORD, so this only suits meshes made without D3DXMESH_32BIT. It also
    // relies on the sort moving whole faces and leaving vertex numbers alone.
    void* ib = nullptr;
    mesh->LockIndexBuffer(D3DLOCK_READONLY, &ib);
    std::vector<DWORD> r;
    for (DWORD f = 0; f < mesh->GetNumFaces(); ++f) r.push_back(static_cast<WORD*>(ib)[f * 3]);
    mesh->UnlockIndexBuffer();
    return r;
  }
  // Asks for the count with a null array first, then fetches that many entries. An empty result
  // means that the mesh has no table.
  std::vector<D3DXATTRIBUTERANGE> Table() {
    DWORD n = 0;
    mesh->GetAttributeTable(nullptr, &n);
    std::vector<D3DXATTRIBUTERANGE> t(n);
    if (n) mesh->GetAttributeTable(t.data(), &n);
    return t;
  }
  // Runs after each fixture test, so a leaked reference or buffer fails the test that caused it. A
  // test that releases the mesh itself must set the pointer to null, or it would be released
  // twice. The device is a fixture member and keeps its own single reference, hence 1 and not 0.
  void TearDown() override {
    if (mesh) {
      EXPECT_EQ(mesh->Release(), 0u);
    }
    EXPECT_EQ(device.liveResources, 0);
    EXPECT_EQ(device.refs, 1u);
  }
  FakeDevice device;
  ID3DXMesh* mesh = nullptr;
};

TEST_F(MeshFixture, CreatesBuffersInThePoolTheOptionsName) {
  struct Case {
    DWORD options;
    D3DPOOL pool;
    D3DFORMAT indexFormat;
  } cases[] = {
      {D3DXMESH_SYSTEMMEM, D3DPOOL_SYSTEMMEM, D3DFMT_INDEX16},
      {D3DXMESH_MANAGED, D3DPOOL_MANAGED, D3DFMT_INDEX16},
      {D3DXMESH_MANAGED | D3DXMESH_32BIT, D3DPOOL_MANAGED, D3DFMT_INDEX32},
      {0, D3DPOOL_DEFAULT, D3DFMT_INDEX16},
  };
  for (const Case& k : cases) {
    ID3DXMesh* m = nullptr;
    // Position, normal and one texture coordinate pair take 12 + 12 + 8 = 32 bytes, so 6 vertices
    // need 192. The 4 faces need 12 indices: 24 bytes at 16 bits, 48 at 32 bits.
    ASSERT_EQ(D3DXCreateMeshFVF(4, 6, k.options, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, &device, &m), D3D_OK);
    EXPECT_EQ(device.lastVB->pool, k.pool);
    EXPECT_EQ(device.lastIB->pool, k.pool);
    EXPECT_EQ(device.lastIB->format, k.indexFormat);
    EXPECT_EQ(device.lastVB->bytes.size(), 6u * 32);
    EXPECT_EQ(device.lastIB->bytes.size(), 4u * 3 * (k.indexFormat == D3DFMT_INDEX32 ? 4 : 2));
    EXPECT_EQ(device.lastVB->fvf, DWORD(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1));
    EXPECT_EQ(m->GetNumBytesPerVertex(), 32u);
    EXPECT_EQ(m->GetOptions(), k.options);
    EXPECT_EQ(m->GetNumFaces(), 4u);
    EXPECT_EQ(m->GetNumVertices(), 6u);
    EXPECT_EQ(m->Release(), 0u);
  }
}

TEST_F(MeshFixture, CreationErrors) {
  // Starts as a non-null value to show that a failing call clears the output pointer.
  ID3DXMesh* m = reinterpret_cast<ID3DXMesh*>(1);
  EXPECT_EQ(D3DXCreateMeshFVF(1, 3, 0, D3DFVF_XYZ, nullptr, &m), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXCreateMeshFVF(1, 3, 0, D3DFVF_XYZ, &device, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXCreateMeshFVF(0, 3, 0, D3DFVF_XYZ, &device, &m), D3DERR_INVALIDCALL);
  EXPECT_EQ(m, nullptr);
  EXPECT_EQ(D3DXCreateMeshFVF(1, 0, 0, D3DFVF_XYZ, &device, &m), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXCreateMeshFVF(1, 3, 0, D3DFVF_NORMAL, &device, &m), D3DERR_INVALIDCALL);  // no position
  // A 16-bit index cannot reach vertex 65536 and above, so this count needs D3DXMESH_32BIT.
  EXPECT_EQ(D3DXCreateMeshFVF(1, 70000, 0, D3DFVF_XYZ, &device, &m), D3DERR_INVALIDCALL);  // 16-bit
  // 0x30000000 faces * 3 indices * 4 bytes is 0x240000000, which does not fit in 32 bits. Cut to
  // 32 bits it would be 0x40000000, a buffer too small for the mesh.
  EXPECT_EQ(D3DXCreateMeshFVF(0x30000000, 3, D3DXMESH_32BIT, D3DFVF_XYZ, &device, &m), E_OUTOFMEMORY);
  // A device failure comes back as is, and leaks nothing.
  device.failCreateIndexBuffer = D3DERR_OUTOFVIDEOMEMORY;
  EXPECT_EQ(D3DXCreateMeshFVF(1, 3, 0, D3DFVF_XYZ, &device, &m), D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(m, nullptr);
}

TEST_F(MeshFixture, AttributeSortIsStableAndBuildsTheTable) {
  Make({1, 2, 1, 2, 1, 2});
  // The filler makes an entry that the sort fails to write show up.
  std::vector<DWORD> faceRemap(6, 0xDEAD);
  ID3DXBuffer* vertexRemap = nullptr;
  ASSERT_EQ(mesh->OptimizeInplace(D3DXMESHOPT_ATTRSORT, nullptr, nullptr, faceRemap.data(), &vertexRemap), D3D_OK);
  EXPECT_EQ(FaceOrigins(), (std::vector<DWORD>{0, 2, 4, 1, 3, 5}));
  EXPECT_EQ(Attributes(), (std::vector<DWORD>{1, 1, 1, 2, 2, 2}));
  // The remap goes from new position to old face: entry 1 is 2 because old face 2 now comes
  // second. The opposite direction would give 0, 3, 1, 4, 2, 5, so this input tells the two apart.
  EXPECT_EQ(faceRemap, (std::vector<DWORD>{0, 2, 4, 1, 3, 5}));
  ASSERT_NE(vertexRemap, nullptr);
  // Six faces in a strip have 8 vertices. The sort reorders faces only, so the vertex remap is the
  // identity.
  ASSERT_EQ(vertexRemap->GetBufferSize(), 8 * sizeof(DWORD));
  const DWORD* vr = static_cast<const DWORD*>(vertexRemap->GetBufferPointer());
  for (DWORD v = 0; v < 8; ++v) EXPECT_EQ(vr[v], v);
  vertexRemap->Release();

  const std::vector<D3DXATTRIBUTERANGE> t = Table();
  ASSERT_EQ(t.size(), 2u);
  // Id 1: faces 0,2,4 use vertices 0..6; id 2: faces 1,3,5 use 1..7.
  EXPECT_EQ(t[0].AttribId, 1u);
  EXPECT_EQ(t[0].FaceStart, 0u);
  EXPECT_EQ(t[0].FaceCount, 3u);
  EXPECT_EQ(t[0].VertexStart, 0u);
  // The count covers the whole span from lowest to highest vertex used: 6 - 0 + 1 = 7. Spans of
  // different ids may overlap, as these two do.
  EXPECT_EQ(t[0].VertexCount, 7u);
  EXPECT_EQ(t[1].AttribId, 2u);
  EXPECT_EQ(t[1].FaceStart, 3u);
  EXPECT_EQ(t[1].FaceCount, 3u);
  EXPECT_EQ(t[1].VertexStart, 1u);
  EXPECT_EQ(t[1].VertexCount, 7u);
}

TEST_F(MeshFixture, AttributeSortKeepsEqualIdsInOrderWhateverTheIds) {
  // Small ids are counted, ids beyond the face count sorted the general way, and ids already
  // in order stay where they are.
  const struct Case {
    // In the second case id 5 is on faces 1 and 3, 70000 on 0 and 4, and 0xFFFFFFFF on 2, giving
    // 1, 3, 0, 4, 2. The largest id comes last, so ids must be compared as unsigned.
    std::vector<DWORD> ids, origins;
  } cases[] = {
      {{3, 0, 3, 1, 0}, {1, 4, 3, 0, 2}},
      {{70000, 5, 0xFFFFFFFFu, 5, 70000}, {1, 3, 0, 4, 2}},
      {{0, 0, 1, 4}, {0, 1, 2, 3}},
  };
  for (const Case& k : cases) {
    Make(k.ids);
    ASSERT_EQ(mesh->OptimizeInplace(D3DXMESHOPT_ATTRSORT, nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(FaceOrigins(), k.origins);
    std::vector<DWORD> sorted = k.ids;
    // Equal ids look alike, so a plain sort is enough for the expected values; the origins above
    // check the order among equals.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(Attributes(), sorted);
    // Released and cleared in each round, since Make would overwrite the pointer and TearDown
    // would release it again after the last one.
    EXPECT_EQ(mesh->Release(), 0u);
    mesh = nullptr;
  }
}

TEST_F(MeshFixture, OptimizeFlags) {
  Make({0, 0});
  EXPECT_EQ(mesh->OptimizeInplace(0, nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(mesh->OptimizeInplace(0x00000001, nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(mesh->OptimizeInplace(D3DXMESHOPT_VERTEXCACHE | D3DXMESHOPT_STRIPREORDER, nullptr, nullptr, nullptr,
                                  nullptr),
            D3DERR_INVALIDCALL);
  // The refused calls must not leave a table behind.
  EXPECT_TRUE(Table().empty());
  EXPECT_EQ(mesh->OptimizeInplace(D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_IGNOREVERTS | D3DXMESHOPT_DONOTSPLIT, nullptr,
                                  nullptr, nullptr, nullptr),
            D3D_OK);
  // Both faces have id 0, so they share one entry.
  EXPECT_EQ(Table().size(), 1u);
}

TEST_F(MeshFixture, IdsWithoutFacesGetNoTableEntryAndDrawNothing) {
  Make({3, 0, 3, 5});
  ASSERT_EQ(mesh->OptimizeInplace(D3DXMESHOPT_ATTRSORT, nullptr, nullptr, nullptr, nullptr), D3D_OK);
  const std::vector<D3DXATTRIBUTERANGE> t = Table();
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].AttribId, 0u);
  EXPECT_EQ(t[1].AttribId, 3u);
  EXPECT_EQ(t[2].AttribId, 5u);
  // Covers gaps between used ids, an id just past the highest and the largest DWORD. An absent id
  // is a success that does nothing, so it has to be found missing before any state is set on the
  // device.
  for (DWORD id : {1u, 2u, 4u, 6u, 0xFFFFFFFFu}) {
    EXPECT_EQ(mesh->DrawSubset(id), D3D_OK);
  }
  EXPECT_TRUE(device.draws.empty());
  EXPECT_EQ(device.stateCalls, 0);
}

TEST_F(MeshFixture, DrawSubsetThroughTheTable) {
  Make({1, 2, 1, 2, 1, 2});
  ASSERT_EQ(mesh->OptimizeInplace(D3DXMESHOPT_ATTRSORT, nullptr, nullptr, nullptr, nullptr), D3D_OK);
  ASSERT_EQ(mesh->DrawSubset(2), D3D_OK);
  ASSERT_EQ(device.draws.size(), 1u);
  const d3dxtest::DrawCall& d = device.draws[0];
  EXPECT_EQ(d.type, D3DPT_TRIANGLELIST);
  EXPECT_EQ(d.baseVertex, 0);
  EXPECT_EQ(d.minVertex, 1u);
  EXPECT_EQ(d.numVertices, 7u);
  // The range starts at face 3, and each face has three indices, so 3 * 3 = 9.
  EXPECT_EQ(d.startIndex, 9u);
  EXPECT_EQ(d.primCount, 3u);
  // The mesh binds its own format, stream and indices.
  EXPECT_EQ(d.fvf, DWORD(D3DFVF_XYZ));
  EXPECT_EQ(d.stride, 12u);
  EXPECT_TRUE(d.streamIsSet);
  EXPECT_TRUE(d.indicesAreSet);
  IDirect3DVertexBuffer9* vb = nullptr;
  IDirect3DIndexBuffer9* ib = nullptr;
  // Both getters add a reference, which is returned below; otherwise the final count in TearDown
  // would be wrong.
  mesh->GetVertexBuffer(&vb);
  mesh->GetIndexBuffer(&ib);
  EXPECT_EQ(device.stream0, vb);
  EXPECT_EQ(device.indices, ib);
  vb->Release();
  ib->Release();
}

// Without a table every run of the id is drawn on its own, with its own vertex span.
TEST_F(MeshFixture, DrawSubsetScansAnUnsortedMesh) {
  Make({7, 7, 4, 7, 4, 4});
  ASSERT_TRUE(Table().empty());
  ASSERT_EQ(mesh->DrawSubset(7), D3D_OK);
  ASSERT_EQ(device.draws.size(), 2u);
  // Id 7 forms two runs. Faces 0 and 1 use vertices 0..3, which makes 4; face 3 starts at index 9
  // and uses vertices 3..5, which makes 3.
  EXPECT_EQ(device.draws[0].startIndex, 0u);
  EXPECT_EQ(device.draws[0].primCount, 2u);
  EXPECT_EQ(device.draws[0].minVertex, 0u);
  EXPECT_EQ(device.draws[0].numVertices, 4u);
  EXPECT_EQ(device.draws[1].startIndex, 9u);
  EXPECT_EQ(device.draws[1].primCount, 1u);
  EXPECT_EQ(device.draws[1].minVertex, 3u);
  EXPECT_EQ(device.draws[1].numVertices, 3u);
  // Make has already locked this buffer, so zero means that each lock was matched by an unlock,
  // including one the scan may take for its vertex spans.
  EXPECT_EQ(device.lastIB->locks, 0);
}

// Changing ids through a writable lock drops the table, so draws follow the new ids.
TEST_F(MeshFixture, WritableAttributeLockDropsTheTable) {
  Make({0, 1});
  ASSERT_EQ(mesh->OptimizeInplace(D3DXMESHOPT_ATTRSORT, nullptr, nullptr, nullptr, nullptr), D3D_OK);
  DWORD* a = nullptr;
  mesh->LockAttributeBuffer(0, &a);
  a[0] = 1;
  mesh->UnlockAttributeBuffer();
  EXPECT_TRUE(Table().empty());
  ASSERT_EQ(mesh->DrawSubset(1), D3D_OK);
  ASSERT_EQ(device.draws.size(), 1u);
  // Both faces now have id 1 and form one run. The old table would have drawn just one face.
  EXPECT_EQ(device.draws[0].primCount, 2u);
}

TEST_F(MeshFixture, AdjacencyFollowsTheSort) {
  Make({1, 0, 1, 0}, D3DXMESH_SYSTEMMEM | D3DXMESH_32BIT);
  std::vector<DWORD> adj(12, 0);
  // With no input adjacency given, the mesh has to work it out itself before it reorders the rows.
  ASSERT_EQ(mesh->OptimizeInplace(D3DXMESHOPT_ATTRSORT, nullptr, adj.data(), nullptr, nullptr), D3D_OK);
  // Old strip: face f touches f-1 and f+1. New order: old 1,3,0,2 -> new 0,1,2,3.
  const DWORD newOf[4] = {2, 0, 3, 1};
  const DWORD N = 0xFFFFFFFFu;
  // Looks up a face by its old number, skips edges without a neighbour and sorts both lists, so
  // the edge slot a neighbour sits in does not matter. Old face 1 is now row 0 and must list 2 and
  // 3, the new places of old faces 0 and 2.
  auto expectNeighbours = [&](DWORD oldFace, std::vector<DWORD> oldNeighbours) {
    std::vector<DWORD> got, want;
    for (int k = 0; k < 3; ++k)
      if (adj[newOf[oldFace] * 3 + k] != N) got.push_back(adj[newOf[oldFace] * 3 + k]);
    for (DWORD o : oldNeighbours) want.push_back(newOf[o]);
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << "old face " << oldFace;
  };
  expectNeighbours(0, {1});
  expectNeighbours(1, {0, 2});
  expectNeighbours(2, {1, 3});
  expectNeighbours(3, {2});

  // Given adjacency in the same array as the output is remapped once more.
  std::vector<DWORD> again = adj;
  ASSERT_EQ(mesh->OptimizeInplace(D3DXMESHOPT_ATTRSORT, again.data(), again.data(), nullptr, nullptr), D3D_OK);
  EXPECT_EQ(again, adj);  // already sorted: the identity order
}

TEST_F(MeshFixture, BufferAccessors) {
  Make({0});
  IDirect3DDevice9* d = nullptr;
  ASSERT_EQ(mesh->GetDevice(&d), D3D_OK);
  EXPECT_EQ(d, &device);
  d->Release();
  EXPECT_EQ(mesh->GetDevice(nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(mesh->LockVertexBuffer(0, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(mesh->LockIndexBuffer(0, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(mesh->LockAttributeBuffer(0, nullptr), D3DERR_INVALIDCALL);
  void* p = nullptr;
  EXPECT_EQ(mesh->QueryInterface(IID_ID3DXMesh, &p), S_OK);
  EXPECT_EQ(p, mesh);
  // Returns the reference that the successful query added, so that TearDown's Release reaches
  // zero.
  mesh->Release();
  EXPECT_EQ(mesh->QueryInterface(IID_ID3DXBuffer, &p), E_NOINTERFACE);
  // The failed query has to clear the pointer, which still held the mesh.
  EXPECT_EQ(p, nullptr);
}

TEST(D3DXBuffer, CreateAndCount) {
  ID3DXBuffer* b = nullptr;
  ASSERT_EQ(D3DXCreateBuffer(16, &b), D3D_OK);
  EXPECT_EQ(b->GetBufferSize(), 16u);
  const unsigned char* bytes = static_cast<const unsigned char*>(b->GetBufferPointer());
  // A new buffer is expected to be zero-filled.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(bytes[i], 0);
  EXPECT_EQ(b->AddRef(), 2u);
  EXPECT_EQ(b->Release(), 1u);
  EXPECT_EQ(b->Release(), 0u);
  ASSERT_EQ(D3DXCreateBuffer(0, &b), D3D_OK);
  EXPECT_EQ(b->GetBufferSize(), 0u);
  b->Release();
  EXPECT_EQ(D3DXCreateBuffer(4, nullptr), D3DERR_INVALIDCALL);
}

// Split copies of shared corners (same position, another normal) still join their faces. The
// sliver's collapsed edge borders nothing, and of its two edges along the same points only the
// oppositely wound one pairs with face 1.
TEST(D3DXMeshOps, AdjacencyJoinsEqualPositions) {
  struct V {
    float x, y, z, nx, ny, nz;
  };
  const std::vector<V> v = {
      {0, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 1}, {0, 1, 0, 0, 0, 1},
      {1, 0, 0, 1, 0, 0}, {0, 1, 0, 1, 0, 0}, {1, 1, 0, 1, 0, 0},  // copies of 1 and 2
      {1, 1, 0, 0, 0, 1},
  };
  // Vertices 3 and 4 repeat the positions of 1 and 2, so edge 4-3 of face 1 runs against edge 1-2
  // of face 0 and they pair. In face 2, edge 5-6 has no length, 6-4 runs the same way as 5-4 of
  // face 1, and 4-5 runs against it, so only slot 8 gets face 1.
  const std::vector<WORD> idx = {0, 1, 2, 4, 3, 5, 5, 6, 4};
  std::vector<DWORD> adj(9);
  d3dx::ComputeAdjacency(reinterpret_cast<const uint8_t*>(v.data()), sizeof(V), DWORD(v.size()),
                         d3dx::IndexView{idx.data(), false}, 3, adj.data());
  const DWORD N = 0xFFFFFFFFu;
  EXPECT_EQ(adj, (std::vector<DWORD>{N, 1, N, 0, N, 2, N, N, 1}));
}

TEST(D3DXMeshOps, AdjacencyIgnoresIndicesOutOfRange) {
  const float v[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  // Index 99 is past the three vertices. Edge 2-1 still pairs with edge 1-2 of face 0, while the
  // two edges that touch 99 get no neighbour.
  const std::vector<DWORD> idx = {0, 1, 2, 2, 1, 99};
  std::vector<DWORD> adj(6);
  d3dx::ComputeAdjacency(reinterpret_cast<const uint8_t*>(v), 12, 3, d3dx::IndexView{idx.data(), true}, 2,
                         adj.data());
  EXPECT_EQ(adj[1], 1u);
  EXPECT_EQ(adj[3], 0u);
  EXPECT_EQ(adj[4], 0xFFFFFFFFu);
  EXPECT_EQ(adj[5], 0xFFFFFFFFu);
}

}  // namespace
