// Scenes, Clear, and the wiring of the Draw calls to the rasteriser: transforms, FVF, textures
// and states have to reach it (the rasteriser's own tests cover the pipeline in depth).
#include "D3D9Fixture.h"
#include "d3d9/Direct3DSurface9.h"
#include "raster/Raster.h"

namespace d3d9test {
namespace {

using ClearTest = D3D9Test;
using DrawTest = D3D9Test;

// Expected pixels carry no alpha: a triangle drawn with 0xFFFF0000 has to compare equal to
// 0xFF0000.
constexpr uint32_t kBlack = 0x000000u;
constexpr uint32_t kRed = 0xFF0000u;

// The viewport starts at 8 and is 16 wide, so it covers pixels 8 to 23. Both of its corners must
// turn red, while 7 and 24, one step outside, keep the black of the first clear.
TEST_F(ClearTest, NoRectsClearsTheViewportOnly) {
  ASSERT_EQ(Create(WindowedParams()), D3D_OK);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
  D3DVIEWPORT9 vp = {8, 8, 16, 16, 0.0f, 1.0f};
  ASSERT_EQ(device_->SetViewport(&vp), D3D_OK);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00FF0000, 1.0f, 0), D3D_OK);
  EXPECT_EQ(BackPixel(8, 8), kRed);
  EXPECT_EQ(BackPixel(23, 23), kRed);
  EXPECT_EQ(BackPixel(7, 8), kBlack);
  EXPECT_EQ(BackPixel(24, 23), kBlack);
}

TEST_F(ClearTest, RectsAreCutToTheViewport) {
  ASSERT_EQ(Create(WindowedParams()), D3D_OK);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
  D3DVIEWPORT9 vp = {8, 8, 16, 16, 0.0f, 1.0f};
  ASSERT_EQ(device_->SetViewport(&vp), D3D_OK);
  // The right and bottom edges are exclusive: the rectangle covers 0 to 11 and the viewport 8 to
  // 23, so only 8 to 11 is cleared. Pixel 4 is outside the viewport and pixel 12 outside the
  // rectangle.
  const D3DRECT rect = {0, 0, 12, 12};
  ASSERT_EQ(device_->Clear(1, &rect, D3DCLEAR_TARGET, 0x00FF0000, 1.0f, 0), D3D_OK);
  EXPECT_EQ(BackPixel(10, 10), kRed);
  EXPECT_EQ(BackPixel(4, 4), kBlack);
  EXPECT_EQ(BackPixel(12, 12), kBlack);
  // A count without an array is an error, not a request to clear the whole viewport.
  EXPECT_EQ(device_->Clear(1, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3DERR_INVALIDCALL);
}

TEST_F(ClearTest, StencilBitsAreKeptUnlessStencilIsCleared) {
  ASSERT_EQ(Create(WindowedParams()), D3D_OK);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 0x5A), D3D_OK);
  // The stencil value 0x11 comes without the stencil flag and must be ignored. Depth changes from
  // 1.0 to 0.0, which proves that this clear did write the buffer.
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.0f, 0x11), D3D_OK);
  IDirect3DSurface9* depth = nullptr;
  ASSERT_EQ(device_->GetDepthStencilSurface(&depth), D3D_OK);
  // Depth buffers are not lockable through the API; read the words the rasteriser wrote.
  auto* surface = dynamic_cast<d3d9::Direct3DSurface9*>(depth);
  ASSERT_NE(surface, nullptr);
  raster::Flush();  // the read goes behind the API, which would have flushed
  // Depth fills the upper 24 bits and stencil the lower 8, so the word should go from 0xFFFFFF5A
  // to 0x0000005A. A clear that wrote whole words would leave 0x11 in the low byte. Any word would
  // do, as both clears cover the full surface.
  const uint32_t word = reinterpret_cast<const uint32_t*>(surface->Bits())[5];
  EXPECT_EQ(word & 0xFFu, 0x5Au);
  EXPECT_EQ(word >> 8, 0u);
  D3DLOCKED_RECT lr;
  EXPECT_EQ(depth->LockRect(&lr, nullptr, 0), D3DERR_INVALIDCALL);
  // GetDepthStencilSurface added a reference, which the test has to give back.
  depth->Release();
}

TEST_F(ClearTest, DepthAndStencilNeedABufferThatHasThem) {
  D3DPRESENT_PARAMETERS pp = WindowedParams();
  pp.EnableAutoDepthStencil = FALSE;
  ASSERT_EQ(Create(pp), D3D_OK);
  // The colour part alone would be valid, but one flag that cannot be met refuses the whole call.
  EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
  // The first device is released by hand so that Create can make a second one, with another depth
  // format, in the same test.
  device_->Release();
  device_ = nullptr;

  pp.EnableAutoDepthStencil = TRUE;
  pp.AutoDepthStencilFormat = D3DFMT_D16;
  ASSERT_EQ(Create(pp), D3D_OK);
  EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
  // D16 spends all its bits on depth, so the depth clear works and the stencil clear does not.
  EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0), D3DERR_INVALIDCALL);
}

TEST_F(ClearTest, ColourRoundsToNearestIn565) {
  D3DPRESENT_PARAMETERS pp = FullScreenParams();
  pp.BackBufferWidth = 640;
  pp.BackBufferHeight = 480;
  ASSERT_EQ(Create(pp), D3D_OK);
  struct Case {
    D3DCOLOR colour;
    uint16_t expected;
  };
  // 0x006464C8: r 100*31/255 = 12.16 -> 12, g 100*63/255 = 24.71 -> 25, b 200*31/255 = 24.31 -> 24.
  // 0x00070707: truncation would give 0; rounding gives r 1, g 2, b 1.
  const Case cases[] = {{0x006464C8, 0x6338}, {0x00070707, 0x0841}, {0xDEADBEEF, 0xADFD},
                        {0xFFFFFFFF, 0xFFFF}, {0x00000000, 0x0000}};
  // The expected words are r << 11 | g << 5 | b. For 0xDEADBEEF the alpha 0xDE is dropped, r
  // 173*31/255 = 21.03 gives 21, g 190*63/255 = 46.94 gives 47 and b 239*31/255 = 29.05 gives 29,
  // which packs to 0xADFD. On this 16-bit target BackPixel is compared with the packed word, not
  // with an expanded colour.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colour);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, c.colour, 1.0f, 0), D3D_OK);
    EXPECT_EQ(BackPixel(320, 240), c.expected);
  }
}

// Walks the open/closed state of a scene: an end without a begin and a begin inside an open scene
// are both refused, and the refused begin leaves the first scene open for the EndScene that
// follows.
TEST_F(ClearTest, ScenesDoNotNest) {
  ASSERT_EQ(Create(WindowedParams()), D3D_OK);
  EXPECT_EQ(device_->EndScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->BeginScene(), D3D_OK);
  EXPECT_EQ(device_->BeginScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->EndScene(), D3D_OK);
  EXPECT_EQ(device_->EndScene(), D3DERR_INVALIDCALL);
  // The fault hits one BeginScene call. That failed call must not open a scene, so the EndScene
  // after it is refused; the next BeginScene finds the fault spent and succeeds.
  headless::SetFault("BeginScene", 1);
  EXPECT_EQ(device_->BeginScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->EndScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->BeginScene(), D3D_OK);
  EXPECT_EQ(device_->EndScene(), D3D_OK);
}

// Laid out as D3DFVF_XYZRHW | D3DFVF_DIFFUSE expects, 20 bytes without padding. The device reads
// raw bytes by the FVF, so the order of the fields must not change.
struct ScreenVertex {
  float x, y, z, rhw;
  D3DCOLOR colour;
};
// Matches D3DFVF_XYZRHW | D3DFVF_TEX1, 24 bytes; it has no diffuse colour, which the untextured
// draw relies on.
struct TexturedVertex {
  float x, y, z, rhw;
  float u, v;
};
// Matches D3DFVF_XYZ | D3DFVF_DIFFUSE, 16 bytes. Having no rhw, these vertices go through the
// world, view and projection transforms.
struct Vertex {
  float x, y, z;
  D3DCOLOR colour;
};

// A triangle over the top-left of the 64x48 target, clockwise on screen (a front face).
const ScreenVertex kTopLeft[3] = {
    {0, 0, 0.5f, 1, 0xFFFF0000}, {40, 0, 0.5f, 1, 0xFFFF0000}, {0, 30, 0.5f, 1, 0xFFFF0000}};

TEST_F(DrawTest, PreTransformedTriangleReachesTheBackBuffer) {
  ASSERT_EQ(Create(WindowedParams()), D3D_OK);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE), D3D_OK);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, kTopLeft, sizeof(ScreenVertex)), D3D_OK);
  ASSERT_EQ(device_->EndScene(), D3D_OK);
  // The slanted edge runs from (40,0) to (0,30). For (5,5), 5/40 + 5/30 = 0.29 is below 1, so it
  // lies inside; (60,40) gives 2.83 and lies far outside.
  EXPECT_EQ(BackPixel(5, 5), kRed);
  EXPECT_EQ(BackPixel(60, 40), kBlack);
}

TEST_F(DrawTest, CullModeReachesTheRasteriser) {
  ASSERT_EQ(Create(WindowedParams()), D3D_OK);
  // Swapping the last two vertices keeps the same area but turns the winding counter-clockwise, so
  // only the cull mode decides whether (5,5) is painted.
  const ScreenVertex reversed[3] = {kTopLeft[0], kTopLeft[2], kTopLeft[1]};
  ASSERT_EQ(device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE), D3D_OK);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, reversed, sizeof(ScreenVertex)), D3D_OK);
  EXPECT_EQ(BackPixel(5, 5), kBlack) << "counter-clockwise is culled by default";
  ASSERT_EQ(device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, reversed, sizeof(ScreenVertex)), D3D_OK);
  EXPECT_EQ(BackPixel(5, 5), kRed);
}

TEST_F(DrawTest, WorldTransformMovesAVertexBufferTriangle) {
  ASSERT_EQ(Create(WindowedParams()), D3D_OK);
  // Clip space with identity view and projection: the top-left quadrant of the target.
  const Vertex tri[3] = {{-1, 1, 0.5f, 0xFFFF0000}, {0, 1, 0.5f, 0xFFFF0000}, {-1, 0, 0.5f, 0xFFFF0000}};
  IDirect3DVertexBuffer9* vb = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(sizeof tri, D3DUSAGE_WRITEONLY, D3DFVF_XYZ | D3DFVF_DIFFUSE,
                                        D3DPOOL_MANAGED, &vb, nullptr), D3D_OK);
  void* data = nullptr;
  ASSERT_EQ(vb->Lock(0, 0, &data, 0), D3D_OK);
  memcpy(data, tri, sizeof tri);
  ASSERT_EQ(vb->Unlock(), D3D_OK);
  IDirect3DIndexBuffer9* ib = nullptr;
  // Six bytes hold exactly three 16-bit indices, which lets the range check further down fail by a
  // single index.
  ASSERT_EQ(device_->CreateIndexBuffer(6, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr), D3D_OK);
  ASSERT_EQ(ib->Lock(0, 0, &data, 0), D3D_OK);
  const uint16_t indices[3] = {0, 1, 2};
  memcpy(data, indices, sizeof indices);
  ASSERT_EQ(ib->Unlock(), D3D_OK);

  // Lighting is on by default and these vertices have no normals; with it off their own diffuse
  // colour reaches the pixels.
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device_->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
  device_->SetStreamSource(0, vb, 0, sizeof(Vertex));
  device_->SetIndices(ib);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 1), D3D_OK);
  EXPECT_EQ(BackPixel(4, 4), kRed);
  EXPECT_EQ(BackPixel(60, 44), kBlack);

  // Row vectors: the translation sits in the fourth row.
  D3DMATRIX move = {};
  move._11 = move._22 = move._33 = move._44 = 1.0f;
  // Moving by (1,-1) in clip space shifts the triangle by 32 pixels right and 24 down. Its corner
  // lands on (32,24), so (36,28) is now inside and (4,4) is empty. The clear before the redraw
  // removes the first image, which would otherwise hide a missing move.
  move._41 = 1.0f;
  move._42 = -1.0f;
  ASSERT_EQ(device_->SetTransform(D3DTS_WORLD, &move), D3D_OK);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 1), D3D_OK);
  EXPECT_EQ(BackPixel(4, 4), kBlack);
  EXPECT_EQ(BackPixel(36, 28), kRed);

  // Ranges past the buffers are refused before anything is read.
  EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 1, 1), D3DERR_INVALIDCALL);
  // A triangle from vertex 1 needs vertices 1 to 3, but the buffer ends at vertex 2. The indexed
  // call above fails in the same way on its fourth index, while the call below fits exactly.
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 1, 1), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
  vb->Release();
  ib->Release();
}

// The texture is bound once and refilled while it stays bound, so the second colour can appear
// only if the device notices the unlock without a new SetTexture.
TEST_F(DrawTest, BoundTextureIsSampledAndRefreshedAfterALock) {
  ASSERT_EQ(Create(WindowedParams()), D3D_OK);
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device_->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  auto fill = [&](uint32_t argb) {
    D3DLOCKED_RECT lr;
    ASSERT_EQ(texture->LockRect(0, &lr, nullptr, 0), D3D_OK);
    // Rows are Pitch bytes apart, which may be more than the 8 bytes of two texels. All texels get
    // one colour, so filtering cannot affect the result.
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x)
        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch)[x] = argb;
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
  };
  // A strip of two triangles, 0-1-2 and 1-2-3, that covers the whole target, so the centre pixel
  // is always painted.
  const TexturedVertex quad[4] = {
      {0, 0, 0.5f, 1, 0, 0}, {64, 0, 0.5f, 1, 1, 0}, {0, 48, 0.5f, 1, 0, 1}, {64, 48, 0.5f, 1, 1, 1}};
  device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
  auto draw = [&]() {
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(TexturedVertex)), D3D_OK);
  };
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  // The test makes no Clear, so the depth test is turned off to keep the depth buffer's contents
  // from deciding what is drawn.
  device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);

  fill(0xFF00FF00);
  ASSERT_EQ(device_->SetTexture(0, texture), D3D_OK);
  draw();
  EXPECT_EQ(BackPixel(32, 24), 0x00FF00u);
  fill(0xFF0000FF);
  draw();
  EXPECT_EQ(BackPixel(32, 24), 0x0000FFu);
  // Without a texture stage 0 passes the diffuse colour through: white without one.
  ASSERT_EQ(device_->SetTexture(0, nullptr), D3D_OK);
  draw();
  EXPECT_EQ(BackPixel(32, 24), 0xFFFFFFu);
  texture->Release();
}

// The software rasteriser queues draws until the frame's end and reads vertex and index
// buffers where they are: a draw must still draw what its buffers held when it was made, however
// the program rewrites or frees them before the frame is shown, and the program's own memory
// (the *UP calls) is good for the call only.
TEST_F(DrawTest, AQueuedDrawDrawsWhatItsStreamsHeldWhenItWasMade) {
  const ScreenVertex bottomRight[3] = {
      {63, 47, 0.5f, 1, 0xFF00FF00}, {30, 47, 0.5f, 1, 0xFF00FF00}, {63, 20, 0.5f, 1, 0xFF00FF00}};
  // What is altered after the draw call: the vertex buffer, the index buffer, the life of both
  // buffers, or the program's own arrays.
  enum Change { kVertices, kIndices, kRelease, kUserMemory };
  for (Change change : {kVertices, kIndices, kRelease, kUserMemory}) {
    SCOPED_TRACE(change);
    ASSERT_EQ(Create(WindowedParams()), D3D_OK);
    ScreenVertex vertices[6];
    memcpy(vertices, kTopLeft, sizeof kTopLeft);
    // Vertices 0 to 2 are the red top-left triangle and 3 to 5 the green bottom-right one. Indices
    // 3, 4, 5 therefore pick the other triangle without any change to the vertices.
    memcpy(vertices + 3, bottomRight, sizeof bottomRight);
    uint16_t indices[3] = {0, 1, 2};
    IDirect3DVertexBuffer9* vb = nullptr;
    IDirect3DIndexBuffer9* ib = nullptr;
    auto fill = [](auto* buffer, const void* from, UINT size) {
      void* data = nullptr;
      ASSERT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
      memcpy(data, from, size);
      ASSERT_EQ(buffer->Unlock(), D3D_OK);
    };
    // The buffer is made with FVF 0, so the vertex layout comes from SetFVF alone.
    ASSERT_EQ(device_->CreateVertexBuffer(sizeof vertices, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED,
                                          &vb, nullptr), D3D_OK);
    ASSERT_EQ(device_->CreateIndexBuffer(sizeof indices, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                         D3DPOOL_MANAGED, &ib, nullptr), D3D_OK);
    fill(vb, vertices, sizeof vertices);
    fill(ib, indices, sizeof indices);
    device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetStreamSource(0, vb, 0, sizeof(ScreenVertex));
    device_->SetIndices(ib);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    if (change == kUserMemory)
      ASSERT_EQ(device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 6, 1, indices,
                                                D3DFMT_INDEX16, vertices, sizeof(ScreenVertex)),
                D3D_OK);
    else
      ASSERT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 6, 0, 1), D3D_OK);
    ASSERT_EQ(device_->EndScene(), D3D_OK);

    // What the draw read, now the bottom-right triangle.
    memcpy(vertices, bottomRight, sizeof bottomRight);
    // Both arrays now describe only the green triangle. For kUserMemory this rewrite is the whole
    // change, since that draw was given the arrays themselves; the other cases have to copy them
    // into buffers first.
    indices[0] = 3, indices[1] = 4, indices[2] = 5;
    if (change == kVertices) fill(vb, vertices, sizeof vertices);
    if (change == kIndices) fill(ib, indices, sizeof indices);
    if (change == kRelease) {
      // Unbound and released, their memory goes; new buffers may take its place.
      device_->SetStreamSource(0, nullptr, 0, 0);
      device_->SetIndices(nullptr);
      // With the bindings gone this drops the last reference the program can see. The new buffers
      // of equal size are filled with the green data, so a draw that still pointed at the old
      // memory could pick it up.
      vb->Release();
      ib->Release();
      ASSERT_EQ(device_->CreateVertexBuffer(sizeof vertices, 0, 0, D3DPOOL_MANAGED, &vb, nullptr), D3D_OK);
      ASSERT_EQ(device_->CreateIndexBuffer(sizeof indices, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr), D3D_OK);
      fill(vb, vertices, sizeof vertices);
      fill(ib, indices, sizeof indices);
    }
    // Locking the back buffer draws the queue, as Present would.
    EXPECT_EQ(BackPixel(5, 5), kRed);
    // (58,44) lies inside the green triangle: 5/33 + 3/27 = 0.26. Green here would mean that the
    // draw used data written after it was made.
    EXPECT_EQ(BackPixel(58, 44), kBlack);
    vb->Release();
    ib->Release();
    // Each round gets a new device, so no queued draw or binding carries over to the next kind of
    // change.
    device_->Release();
    device_ = nullptr;
  }
}

TEST_F(DrawTest, DrawsCheckTheirStreamsAndFormat) {
  ASSERT_EQ(Create(WindowedParams()), D3D_OK);
  device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL) << "no stream";
  EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, nullptr, sizeof(ScreenVertex)), D3DERR_INVALIDCALL);
  // The FVF needs 20 bytes a vertex, so a stride of 16 would make neighbouring vertices overlap.
  EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, kTopLeft, 16), D3DERR_INVALIDCALL) << "stride below FVF";
  // The primitive types run from 1 to 6, so 9 names none of them.
  EXPECT_EQ(device_->DrawPrimitiveUP(D3DPRIMITIVETYPE(9), 1, kTopLeft, sizeof(ScreenVertex)), D3DERR_INVALIDCALL);
  // The list would need 3 * 0x7FFFFFFF = 0x17FFFFFFD vertices, which wraps to 0x7FFFFFFD in 32
  // bits; the count has to be refused before such a product is used.
  EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 0x7FFFFFFF, kTopLeft, sizeof(ScreenVertex)),
            D3DERR_INVALIDCALL);
  const uint16_t indices[3] = {0, 1, 2};
  // This valid call is the control: the next one differs only in its index format, so that alone
  // explains the refusal.
  EXPECT_EQ(device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, indices, D3DFMT_INDEX16, kTopLeft,
                                            sizeof(ScreenVertex)), D3D_OK);
  EXPECT_EQ(device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, indices, D3DFMT_A8R8G8B8, kTopLeft,
                                            sizeof(ScreenVertex)), D3DERR_INVALIDCALL);
  device_->SetFVF(0);
  EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, kTopLeft, sizeof(ScreenVertex)), D3DERR_INVALIDCALL)
      << "no position";

  // A draw from user memory unbinds stream 0, as the runtime does.
  IDirect3DVertexBuffer9* vb = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &vb, nullptr), D3D_OK);
  device_->SetStreamSource(0, vb, 0, sizeof(ScreenVertex));
  device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, kTopLeft, sizeof(ScreenVertex)), D3D_OK);
  // The outputs start with other values, so a null result shows that GetStreamSource really wrote
  // it.
  IDirect3DVertexBuffer9* bound = vb;
  UINT offset = 1, stride = 1;
  ASSERT_EQ(device_->GetStreamSource(0, &bound, &offset, &stride), D3D_OK);
  EXPECT_EQ(bound, nullptr);
  // A count of 0 shows that the device kept no hidden reference after the user-memory draw unbound
  // the buffer.
  EXPECT_EQ(vb->Release(), 0u);
}

}  // namespace
}  // namespace d3d9test
