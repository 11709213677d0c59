// Textures, buffers, surfaces and the references between them and the device.
#include "D3D9Fixture.h"

namespace d3d9test {
namespace {

using ResourceTest = D3D9Test;

// Drives a device through creating, locking, describing and releasing textures, buffers and
// surfaces, and compares the results with exact values. Each test first calls Create, because
// device_ and d3d_ are used straight after it. Limits are mostly probed in pairs, the last
// accepted value beside the first refused one. Ownership is read from the counts that Release
// returns, so an extra or missing reference anywhere earlier in a test shows up at its end.
TEST_F(ResourceTest, TextureLevelsAndLocks) {
  ASSERT_EQ(Create(WindowedParams()), D3D_OK);
  IDirect3DTexture9* t = nullptr;
  // A level count of 0 asks for the full chain. The longer side decides its length: 256, 128, 64,
  // 32, 16, 8, 4, 2, 1 makes nine levels, while the height reaches 1 at level 6 and stays there.
  ASSERT_EQ(device_->CreateTexture(256, 64, 0, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
  ASSERT_EQ(t->GetLevelCount(), 9u);  // 256 .. 1
  D3DSURFACE_DESC desc;
  // Level n is the top size shifted right by n: 256 >> 2 is 64 and 64 >> 2 is 16.
  ASSERT_EQ(t->GetLevelDesc(2, &desc), D3D_OK);
  EXPECT_EQ(desc.Width, 64u);
  EXPECT_EQ(desc.Height, 16u);
  EXPECT_EQ(desc.Format, D3DFMT_R5G6B5);
  EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
  // Level 8 is the last one. Its height would be 64 >> 8 = 0, so it has to be held at 1. Level 9
  // is one past the end.
  ASSERT_EQ(t->GetLevelDesc(8, &desc), D3D_OK);
  EXPECT_EQ(desc.Width, 1u);
  EXPECT_EQ(desc.Height, 1u);
  EXPECT_EQ(t->GetLevelDesc(9, &desc), D3DERR_INVALIDCALL);

  D3DLOCKED_RECT whole, part;
  ASSERT_EQ(t->LockRect(0, &whole, nullptr, 0), D3D_OK);
  // 256 texels of 2 bytes each give a pitch of 512.
  EXPECT_EQ(whole.Pitch, 512);
  EXPECT_EQ(t->LockRect(0, &part, nullptr, 0), D3DERR_INVALIDCALL) << "already locked";
  ASSERT_EQ(t->UnlockRect(0), D3D_OK);
  // The level was unlocked just above, so a second unlock has nothing to undo and is an error.
  EXPECT_EQ(t->UnlockRect(0), D3DERR_INVALIDCALL);
  // Left 3, top 2: the pointer must move down two rows of 512 bytes and right three texels of 2
  // bytes, 1030 bytes in all. The comparison with whole.pBits also needs the level's storage to
  // stay at the same address between locks.
  const RECT r = {3, 2, 10, 5};
  ASSERT_EQ(t->LockRect(0, &part, &r, 0), D3D_OK);
  EXPECT_EQ(static_cast<uint8_t*>(part.pBits) - static_cast<uint8_t*>(whole.pBits), 2 * 512 + 3 * 2);
  t->UnlockRect(0);
  // The right edge is one past the width of 256. The level is unlocked by now, so the refusal can
  // only come from the rectangle.
  const RECT outside = {0, 0, 257, 1};
  EXPECT_EQ(t->LockRect(0, &part, &outside, 0), D3DERR_INVALIDCALL);

  // A level surface shares the texture's reference count.
  IDirect3DSurface9* level = nullptr;
  ASSERT_EQ(t->GetSurfaceLevel(1, &level), D3D_OK);
  ASSERT_EQ(level->GetDesc(&desc), D3D_OK);
  EXPECT_EQ(desc.Width, 128u);
  // One reference is left because GetSurfaceLevel added to the texture's own count, and releasing
  // the surface takes that one off again.
  EXPECT_EQ(level->Release(), 1u);
  EXPECT_EQ(t->Release(), 0u);
}

TEST_F(ResourceTest, TextureCreationChecks) {
  ASSERT_EQ(Create(WindowedParams()), D3D_OK);
  // Starts as a non-null junk value, so the null check after the first refused call proves that a
  // failed create writes the out pointer.
  IDirect3DTexture9* t = reinterpret_cast<IDirect3DTexture9*>(0x1);
  EXPECT_EQ(device_->CreateTexture(0, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(t, nullptr);
  EXPECT_EQ(device_->CreateTexture(8193, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3DERR_INVALIDCALL);
  // A 4x4 chain has three levels, 4, 2 and 1, so four is the first count that is too large.
  EXPECT_EQ(device_->CreateTexture(4, 4, 4, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3DERR_INVALIDCALL)
      << "more levels than the chain has";
  // From here each call changes one thing in an otherwise acceptable 4x4 texture: a depth format,
  // a palettised format, a pool value outside the enumeration, then render target usage in the
  // managed pool.
  EXPECT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_D24S8, D3DPOOL_MANAGED, &t, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_P8, D3DPOOL_MANAGED, &t, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL(7), &t, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr),
            D3DERR_INVALIDCALL);

  // DXT1: pitch is a row of 4x4 blocks; locks start on a block.
  ASSERT_EQ(device_->CreateTexture(16, 16, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
  D3DLOCKED_RECT lr;
  ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
  // 16 texels are four blocks across, and a DXT1 block takes 8 bytes, so 4 * 8 = 32.
  EXPECT_EQ(lr.Pitch, 32);
  t->UnlockRect(0);
  // Only the left edge is off the block grid; 0, 4 and 4 are multiples of 4.
  const RECT unaligned = {1, 0, 4, 4};
  EXPECT_EQ(t->LockRect(0, &lr, &unaligned, 0), D3DERR_INVALIDCALL);
  t->Release();

  // Video memory is not lockable unless dynamic.
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &t, nullptr), D3D_OK);
  EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), D3DERR_INVALIDCALL);
  t->Release();
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &t, nullptr), D3D_OK);
  EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
  t->UnlockRect(0);
  t->Release();
}

TEST_F(ResourceTest, BufferLocksAndDescriptions) {
  ASSERT_EQ(Create(WindowedParams()), D3D_OK);
  IDirect3DVertexBuffer9* vb = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(100, D3DUSAGE_WRITEONLY, D3DFVF_XYZ, D3DPOOL_SYSTEMMEM, &vb, nullptr), D3D_OK);
  D3DVERTEXBUFFER_DESC vd;
  ASSERT_EQ(vb->GetDesc(&vd), D3D_OK);
  EXPECT_EQ(vd.Size, 100u);
  EXPECT_EQ(vd.Usage, DWORD(D3DUSAGE_WRITEONLY));
  EXPECT_EQ(vd.Pool, D3DPOOL_SYSTEMMEM);
  EXPECT_EQ(vd.FVF, DWORD(D3DFVF_XYZ));
  void* whole = nullptr;
  void* part = nullptr;
  // Size 0 locks everything from the offset on. Unlike a texture level, a buffer can be locked
  // again while it is locked.
  ASSERT_EQ(vb->Lock(0, 0, &whole, 0), D3D_OK);
  // 40 + 60 ends exactly at byte 100, so it is accepted; 61 bytes would run one past the end.
  ASSERT_EQ(vb->Lock(40, 60, &part, 0), D3D_OK);
  EXPECT_EQ(static_cast<uint8_t*>(part) - static_cast<uint8_t*>(whole), 40);
  EXPECT_EQ(vb->Lock(40, 61, &part, 0), D3DERR_INVALIDCALL);
  // part still held the pointer from the lock before, so null here shows that a refused lock
  // clears it.
  EXPECT_EQ(part, nullptr);
  // An offset past the end is refused even with size 0.
  EXPECT_EQ(vb->Lock(101, 0, &part, 0), D3DERR_INVALIDCALL);
  // Two unlocks match the two locks that succeeded; the refused ones took nothing.
  vb->Unlock();
  vb->Unlock();
  EXPECT_EQ(vb->Release(), 0u);

  IDirect3DIndexBuffer9* ib = nullptr;
  EXPECT_EQ(device_->CreateIndexBuffer(12, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &ib, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->CreateIndexBuffer(0, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr), D3DERR_INVALIDCALL);
  // A size 16 bytes short of 4 GiB is a legal argument that cannot be met, so it reports lack of
  // memory and not an invalid call.
  EXPECT_EQ(device_->CreateIndexBuffer(0xFFFFFFF0u, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr),
            D3DERR_OUTOFVIDEOMEMORY);
  ASSERT_EQ(device_->CreateIndexBuffer(12, 0, D3DFMT_INDEX32, D3DPOOL_MANAGED, &ib, nullptr), D3D_OK);
  D3DINDEXBUFFER_DESC id;
  ASSERT_EQ(ib->GetDesc(&id), D3D_OK);
  EXPECT_EQ(id.Format, D3DFMT_INDEX32);
  EXPECT_EQ(id.Size, 12u);
  EXPECT_EQ(ib->Release(), 0u);
}

TEST_F(ResourceTest, BackBufferDescribesTheSwapChain) {
  ASSERT_EQ(Create(FullScreenParams()), D3D_OK);
  IDirect3DSurface9* back = nullptr;
  // Buffers count from 0, so index 2 is the third. With index 3 refused below, the test depends on
  // FullScreenParams asking for three back buffers.
  ASSERT_EQ(device_->GetBackBuffer(0, 2, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  D3DSURFACE_DESC desc;
  ASSERT_EQ(back->GetDesc(&desc), D3D_OK);
  EXPECT_EQ(desc.Width, 1280u);
  EXPECT_EQ(desc.Height, 1024u);
  EXPECT_EQ(desc.Format, D3DFMT_R5G6B5);
  EXPECT_EQ(desc.Usage, DWORD(D3DUSAGE_RENDERTARGET));
  back->Release();
  EXPECT_EQ(device_->GetBackBuffer(0, 3, D3DBACKBUFFER_TYPE_MONO, &back), D3DERR_INVALIDCALL);
  EXPECT_EQ(back, nullptr);
  EXPECT_EQ(device_->GetBackBuffer(1, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3DERR_INVALIDCALL);
  IDirect3DSurface9* depth = nullptr;
  ASSERT_EQ(device_->GetDepthStencilSurface(&depth), D3D_OK);
  ASSERT_EQ(depth->GetDesc(&desc), D3D_OK);
  EXPECT_EQ(desc.Format, D3DFMT_D24S8);
  depth->Release();
}

TEST_F(ResourceTest, ResourcesKeepTheDeviceAliveAndBindingsDoNotLeak) {
  ASSERT_EQ(Create(WindowedParams()), D3D_OK);
  IDirect3DTexture9* texture = nullptr;
  IDirect3DVertexBuffer9* vb = nullptr;
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  ASSERT_EQ(device_->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &vb, nullptr), D3D_OK);
  // Neither binding may show in the counts below: the device's own hold on a resource is kept
  // apart from the program's references.
  device_->SetTexture(0, texture);
  device_->SetStreamSource(0, vb, 0, 16);

  // The program's order: the Direct3D object first, then the device, with resources alive.
  EXPECT_EQ(d3d_->Release(), 1u) << "the device holds the Direct3D object";
  d3d_ = nullptr;
  // The texture and the vertex buffer each hold one reference to the device, which leaves two
  // after the program's own is gone.
  EXPECT_EQ(device_->Release(), 2u) << "one reference per live resource";
  device_ = nullptr;

  IDirect3DDevice9* owner = nullptr;
  // GetDevice adds a reference, taking the count from 2 to 3; releasing owner brings it back to 2.
  // The viewport call in between shows that the device still works.
  ASSERT_EQ(texture->GetDevice(&owner), D3D_OK);
  D3DVIEWPORT9 vp;
  EXPECT_EQ(owner->GetViewport(&vp), D3D_OK);
  EXPECT_EQ(owner->Release(), 2u);
  // Still bound: the texture and buffer go with the device when the last reference is dropped.
  EXPECT_EQ(texture->Release(), 0u);
  EXPECT_EQ(vb->Release(), 0u);
}

TEST_F(ResourceTest, QueryInterfaceAnswersTheInterfacesAnObjectHas) {
  ASSERT_EQ(Create(WindowedParams()), D3D_OK);
  void* out = nullptr;
  EXPECT_EQ(device_->QueryInterface(IID_IDirect3DDevice9, &out), S_OK);
  EXPECT_EQ(out, device_);
  // A successful query adds a reference, so each one is given back at once.
  static_cast<IUnknown*>(out)->Release();
  EXPECT_EQ(device_->QueryInterface(IID_IDirect3D9, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(d3d_->QueryInterface(IID_IUnknown, &out), S_OK);
  static_cast<IUnknown*>(out)->Release();

  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  // The texture has to answer for its own interface and for every one it derives from.
  for (const IID* iid : {&IID_IUnknown, &IID_IDirect3DResource9, &IID_IDirect3DBaseTexture9, &IID_IDirect3DTexture9}) {
    ASSERT_EQ(texture->QueryInterface(*iid, &out), S_OK);
    static_cast<IUnknown*>(out)->Release();
  }
  EXPECT_EQ(texture->QueryInterface(IID_IDirect3DVertexBuffer9, &out), E_NOINTERFACE);
  // Zero shows that the four queries were balanced and that the refused one added no reference.
  EXPECT_EQ(texture->Release(), 0u);
}

}  // namespace
}  // namespace d3d9test
