// IDirect3DDevice9. The object counts references, checks arguments and keeps the API's state in
// a raster::DeviceState; a Backend (Backend.h: the software rasteriser or OpenGL) draws. Its
// methods are spread over files by concern:
//   Direct3DDevice9.cpp      creation, lifetime, QueryInterface, caps and display mode
//   DeviceStates.cpp         render / stage / sampler states, FVF, streams, indices, textures
//   DeviceTransforms.cpp     transforms, viewport, material, lights
//   DeviceDraw.cpp           BeginScene/EndScene, Clear, the Draw* calls
//   DevicePresent.cpp        Present, TestCooperativeLevel, Reset and the lost-device rules
//   DeviceResources.cpp      CreateTexture/VertexBuffer/IndexBuffer, back and depth buffers
#pragma once

#include <d3d9.h>

#include <stdint.h>

#include "Backend.h"
#include "DeviceState.h"
#include "Raster.h"

namespace d3d9 {

class Direct3D9;
class Direct3DSurface9;
class Direct3DTexture9;
class Direct3DVertexBuffer9;
class Direct3DIndexBuffer9;

constexpr UINT kTextureStages = 16;  // SetTexture accepts 0..15; the rasteriser samples stage 0
constexpr UINT kStreams = 16;
constexpr UINT kTextureTransforms = 8;

class Device final : public IDirect3DDevice9 {
 public:
  // Everything is checked by Direct3D9::CreateDevice; *params are the completed parameters.
  // Null when the buffers cannot be allocated.
  static Device* Create(Direct3D9* d3d, HWND focusWindow, HWND deviceWindow, DWORD behaviorFlags,
                        const D3DPRESENT_PARAMETERS& params);

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  // Direct3DDevice9.cpp
  HRESULT STDMETHODCALLTYPE GetDirect3D(IDirect3D9** ppD3D9) override;
  HRESULT STDMETHODCALLTYPE GetDeviceCaps(D3DCAPS9* pCaps) override;
  HRESULT STDMETHODCALLTYPE GetDisplayMode(UINT iSwapChain, D3DDISPLAYMODE* pMode) override;

  // DevicePresent.cpp
  HRESULT STDMETHODCALLTYPE TestCooperativeLevel() override;
  HRESULT STDMETHODCALLTYPE Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) override;
  HRESULT STDMETHODCALLTYPE Present(const RECT* pSourceRect, const RECT* pDestRect,
                                    HWND hDestWindowOverride, const RGNDATA* pDirtyRegion) override;

  // DeviceResources.cpp
  HRESULT STDMETHODCALLTYPE GetBackBuffer(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE Type,
                                          IDirect3DSurface9** ppBackBuffer) override;
  HRESULT STDMETHODCALLTYPE CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage,
                                          D3DFORMAT Format, D3DPOOL Pool, IDirect3DTexture9** ppTexture,
                                          HANDLE* pSharedHandle) override;
  HRESULT STDMETHODCALLTYPE CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                               IDirect3DVertexBuffer9** ppVertexBuffer,
                                               HANDLE* pSharedHandle) override;
  HRESULT STDMETHODCALLTYPE CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                              IDirect3DIndexBuffer9** ppIndexBuffer,
                                              HANDLE* pSharedHandle) override;
  HRESULT STDMETHODCALLTYPE GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface) override;

  // DeviceDraw.cpp
  HRESULT STDMETHODCALLTYPE BeginScene() override;
  HRESULT STDMETHODCALLTYPE EndScene() override;
  HRESULT STDMETHODCALLTYPE Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color,
                                  float Z, DWORD Stencil) override;
  HRESULT STDMETHODCALLTYPE DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex,
                                          UINT PrimitiveCount) override;
  HRESULT STDMETHODCALLTYPE DrawIndexedPrimitive(D3DPRIMITIVETYPE PrimitiveType, INT BaseVertexIndex,
                                                 UINT MinVertexIndex, UINT NumVertices, UINT startIndex,
                                                 UINT primCount) override;
  HRESULT STDMETHODCALLTYPE DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount,
                                            const void* pVertexStreamZeroData,
                                            UINT VertexStreamZeroStride) override;
  HRESULT STDMETHODCALLTYPE DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT MinVertexIndex,
                                                   UINT NumVertices, UINT PrimitiveCount,
                                                   const void* pIndexData, D3DFORMAT IndexDataFormat,
                                                   const void* pVertexStreamZeroData,
                                                   UINT VertexStreamZeroStride) override;

  // DeviceTransforms.cpp
  HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) override;
  HRESULT STDMETHODCALLTYPE GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) override;
  HRESULT STDMETHODCALLTYPE SetViewport(const D3DVIEWPORT9* pViewport) override;
  HRESULT STDMETHODCALLTYPE GetViewport(D3DVIEWPORT9* pViewport) override;
  HRESULT STDMETHODCALLTYPE SetMaterial(const D3DMATERIAL9* pMaterial) override;
  HRESULT STDMETHODCALLTYPE GetMaterial(D3DMATERIAL9* pMaterial) override;
  HRESULT STDMETHODCALLTYPE SetLight(DWORD Index, const D3DLIGHT9* pLight) override;
  HRESULT STDMETHODCALLTYPE GetLight(DWORD Index, D3DLIGHT9* pLight) override;
  HRESULT STDMETHODCALLTYPE LightEnable(DWORD Index, BOOL Enable) override;
  HRESULT STDMETHODCALLTYPE GetLightEnable(DWORD Index, BOOL* pEnable) override;

  // DeviceStates.cpp
  HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) override;
  HRESULT STDMETHODCALLTYPE GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) override;
  HRESULT STDMETHODCALLTYPE GetTexture(DWORD Stage, IDirect3DBaseTexture9** ppTexture) override;
  HRESULT STDMETHODCALLTYPE SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture) override;
  HRESULT STDMETHODCALLTYPE GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type,
                                                 DWORD* pValue) override;
  HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type,
                                                 DWORD Value) override;
  HRESULT STDMETHODCALLTYPE GetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue) override;
  HRESULT STDMETHODCALLTYPE SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) override;
  HRESULT STDMETHODCALLTYPE SetFVF(DWORD FVF) override;
  HRESULT STDMETHODCALLTYPE GetFVF(DWORD* pFVF) override;
  HRESULT STDMETHODCALLTYPE SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData,
                                            UINT OffsetInBytes, UINT Stride) override;
  HRESULT STDMETHODCALLTYPE GetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9** ppStreamData,
                                            UINT* pOffsetInBytes, UINT* pStride) override;
  HRESULT STDMETHODCALLTYPE SetIndices(IDirect3DIndexBuffer9* pIndexData) override;
  HRESULT STDMETHODCALLTYPE GetIndices(IDirect3DIndexBuffer9** ppIndexData) override;

  // For the resources: Release without a trace line.
  ULONG ReleaseFromResource();
  // For the resources and surfaces: what draws (never null once the device exists).
  Backend* DrawBackend() const { return backend_; }
  void CountResetBlocker(int delta) { resetBlockers_ += delta; }

 private:
  enum class Cooperative { Ok, Lost, NotReset };

  Device(Direct3D9* d3d, HWND focusWindow, HWND deviceWindow, DWORD behaviorFlags,
         const D3DPRESENT_PARAMETERS& params);
  ~Device();

  // DeviceResources.cpp: the back buffer and depth buffer for params_, zeroed; false when out
  // of memory (the old ones are kept then).
  bool CreateSwapBuffers(const D3DPRESENT_PARAMETERS& params);
  void ReleaseSwapBuffers();
  // DeviceStates.cpp: every binding dropped, every state at its default.
  void UnbindAll();
  void ResetStates();
  // DevicePresent.cpp: follows the focus window's activation; Ok while drawing is allowed.
  Cooperative UpdateCooperative();
  // DeviceDraw.cpp
  raster::RenderTarget Target() const;
  // DevicePresent.cpp: TESSAROK_HOST_STATS names the device's backend once.
  void ReportBackend() const;
  HRESULT Draw(D3DPRIMITIVETYPE type, const raster::VertexStream& stream,
               const raster::IndexStream& indices, INT baseVertex, UINT startIndex, UINT primCount,
               const void* vertexKey, const void* indexKey);

  uint32_t refs_ = 1;
  Direct3D9* d3d_;
  HWND focusWindow_;
  HWND deviceWindow_;
  DWORD behaviorFlags_;
  D3DPRESENT_PARAMETERS params_;

  Backend* backend_ = nullptr;  // owned
  raster::DeviceState state_;
  D3DMATRIX textureTransforms_[kTextureTransforms];
  Direct3DSurface9* backBuffer_ = nullptr;   // private reference
  Direct3DSurface9* depthStencil_ = nullptr;  // private reference; null without auto depth

  Direct3DTexture9* textures_[kTextureStages] = {};  // private references
  struct Stream {
    Direct3DVertexBuffer9* buffer;  // private reference
    UINT offset;
    UINT stride;
  };
  Stream streams_[kStreams] = {};
  Direct3DIndexBuffer9* indices_ = nullptr;  // private reference
  DWORD fvf_ = 0;

  bool inScene_ = false;
  Cooperative cooperative_ = Cooperative::Ok;
  uint32_t seenDeactivations_ = 0;
  // Set by the DeviceLost fault: the next TestCooperativeLevel says DEVICELOST even though the
  // window is still active, as it would after a real deactivation.
  bool reportLostOnce_ = false;
  int resetBlockers_ = 0;
};

}  // namespace d3d9
