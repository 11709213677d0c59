// Render, texture-stage and sampler states, the FVF, stream 0 and the index buffer, and the
// bound textures. Values are stored as the program passes them; the rasteriser reads them from
// state_.
#include <string.h>

#include "Direct3DDevice9.h"
#include "Direct3DIndexBuffer9.h"
#include "Direct3DTexture9.h"
#include "Direct3DVertexBuffer9.h"
#include "TraceText.h"
#include "common/Trace.h"

namespace d3d9 {
namespace {

// "tex3" / "NULL": stable names for traced resources.
std::string ResourceName(const char* kind, const DeviceChild* child) {
  // An empty binding is traced as "NULL", so unbinding calls can be told apart in the trace.
  if (!child) return "NULL";
  return kind + std::to_string(child->Serial());
}

}  // namespace

// Drops the private reference behind every binding, then clears the binding. Resources the program
// still holds live on through its own references, but after a Reset it has to bind them again.
void Device::UnbindAll() {
  for (UINT i = 0; i < kTextureStages; ++i) {
    if (textures_[i]) textures_[i]->ReleasePrivate();
    textures_[i] = nullptr;
  }
  for (UINT i = 0; i < kStreams; ++i) {
    if (streams_[i].buffer) streams_[i].buffer->ReleasePrivate();
    // A fresh Stream replaces the whole entry, so the offset and stride do not outlive the buffer
    // they belonged to.
    streams_[i] = Stream{};
  }
  if (indices_) indices_->ReleasePrivate();
  indices_ = nullptr;
  fvf_ = 0;
}

// Reads the depth flag and the back buffer size from params_, so params_ must already hold the new
// values. Reset assigns them before it calls this.
void Device::ResetStates() {
  raster::ResetDeviceState(&state_, params_.EnableAutoDepthStencil != FALSE,
                           int(params_.BackBufferWidth), int(params_.BackBufferHeight));
  // Texture transforms are kept outside state_, so the call above is not given them. Each becomes
  // the identity matrix: all zeros, then ones at m[0][0] to m[3][3].
  for (UINT i = 0; i < kTextureTransforms; ++i) {
    memset(&textureTransforms_[i], 0, sizeof(D3DMATRIX));
    for (int k = 0; k < 4; ++k) textureTransforms_[i].m[k][k] = 1.0f;
  }
}

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) {
  HRESULT hr = D3D_OK;
  // States the rasteriser does not know are kept all the same: GetRenderState gives them back.
  if (uint32_t(State) < uint32_t(raster::kRenderStateCount))
    state_.renderStates[State] = Value;
  else
    hr = D3DERR_INVALIDCALL;
  TRACE_CALL("SetRenderState(%u, %u)%s", unsigned(State), unsigned(Value), ResultText(hr).c_str());
  return hr;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) {
  // The unsigned cast turns a negative State into a huge number, so this one comparison covers
  // both ends of the array.
  if (!pValue || uint32_t(State) >= uint32_t(raster::kRenderStateCount)) return D3DERR_INVALIDCALL;
  *pValue = state_.renderStates[State];
  return D3D_OK;
}

// A binding holds a private reference, so a bound texture survives the program's last Release
// until it is replaced or unbound.
HRESULT Device::SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture) {
  HRESULT hr = [&]() -> HRESULT {
    if (Stage >= kTextureStages) return D3DERR_INVALIDCALL;
    Direct3DTexture9* texture = nullptr;
    if (pTexture) {
      // Only our own texture class, created by this very device, can be bound. Any other kind of
      // base texture fails the cast and is refused, with the old binding left in place.
      texture = dynamic_cast<Direct3DTexture9*>(pTexture);
      if (!texture || texture->OwnerDevice() != this) return D3DERR_INVALIDCALL;
    }
    // The new one first: binding the texture that is already bound must not free it.
    if (texture) texture->AddRefPrivate();
    if (textures_[Stage]) textures_[Stage]->ReleasePrivate();
    textures_[Stage] = texture;
    // Only stage 0 is passed on through state_, so this pointer must change together with
    // textures_[0]. The other stages are just recorded in textures_.
    if (Stage == 0) state_.texture0 = texture ? texture->Raster() : nullptr;
    return D3D_OK;
  }();
  // A texture that fails the cast is also printed as NULL, so read the name together with the
  // result that follows it.
  TRACE_CALL("SetTexture(%u, %s)%s", unsigned(Stage),
             ResourceName("tex", dynamic_cast<Direct3DTexture9*>(pTexture)).c_str(),
             ResultText(hr).c_str());
  return hr;
}

HRESULT Device::GetTexture(DWORD Stage, IDirect3DBaseTexture9** ppTexture) {
  if (!ppTexture) return D3DERR_INVALIDCALL;
  *ppTexture = nullptr;
  if (Stage >= kTextureStages) return D3DERR_INVALIDCALL;
  // An empty stage is not an error: the program gets D3D_OK and a null pointer.
  if (textures_[Stage]) {
    textures_[Stage]->AddRef();
    *ppTexture = textures_[Stage];
  }
  return D3D_OK;
}

HRESULT Device::SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) {
  HRESULT hr = D3D_OK;
  // The stage limit here is the rasteriser's kStageCount, while SetTexture uses kTextureStages.
  // Each guards its own array, so a change to one does not move the other.
  if (Stage < DWORD(raster::kStageCount) && uint32_t(Type) < uint32_t(raster::kStageStateCount))
    state_.stageStates[Stage][Type] = Value;
  else
    hr = D3DERR_INVALIDCALL;
  TRACE_CALL("SetTextureStageState(%u, %u, %u)%s", unsigned(Stage), unsigned(Type), unsigned(Value),
             ResultText(hr).c_str());
  return hr;
}

HRESULT Device::GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) {
  if (!pValue || Stage >= DWORD(raster::kStageCount) ||
      uint32_t(Type) >= uint32_t(raster::kStageStateCount))
    return D3DERR_INVALIDCALL;
  *pValue = state_.stageStates[Stage][Type];
  return D3D_OK;
}

HRESULT Device::SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) {
  HRESULT hr = D3D_OK;
  // Both indices must be in range before the table is written. A refused call changes nothing and
  // is still traced.
  if (Sampler < DWORD(raster::kSamplerCount) && uint32_t(Type) < uint32_t(raster::kSamplerStateCount))
    state_.samplerStates[Sampler][Type] = Value;
  else
    hr = D3DERR_INVALIDCALL;
  TRACE_CALL("SetSamplerState(%u, %u, %u)%s", unsigned(Sampler), unsigned(Type), unsigned(Value),
             ResultText(hr).c_str());
  return hr;
}

HRESULT Device::GetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue) {
  if (!pValue || Sampler >= DWORD(raster::kSamplerCount) ||
      uint32_t(Type) >= uint32_t(raster::kSamplerStateCount))
    return D3DERR_INVALIDCALL;
  *pValue = state_.samplerStates[Sampler][Type];
  return D3D_OK;
}

// The value is stored unchecked and the call cannot fail. Zero is also what UnbindAll leaves
// behind.
HRESULT Device::SetFVF(DWORD FVF) {
  fvf_ = FVF;
  TRACE_CALL("SetFVF(0x%x)", unsigned(FVF));
  return D3D_OK;
}

HRESULT Device::GetFVF(DWORD* pFVF) {
  if (!pFVF) return D3DERR_INVALIDCALL;
  *pFVF = fvf_;
  return D3D_OK;
}

HRESULT Device::SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData,
                                UINT OffsetInBytes, UINT Stride) {
  Direct3DVertexBuffer9* buffer = dynamic_cast<Direct3DVertexBuffer9*>(pStreamData);
  HRESULT hr = [&]() -> HRESULT {
    if (StreamNumber >= kStreams) return D3DERR_INVALIDCALL;
    // A null pStreamData is a valid request to unbind. A non-null one that fails the cast, or
    // belongs to another device, is refused.
    if (pStreamData && (!buffer || buffer->OwnerDevice() != this)) return D3DERR_INVALIDCALL;
    // Taken before the old reference is dropped, as in SetTexture. If the same buffer is bound
    // again and the binding holds its last reference, the count goes 1, 2, 1 and never touches 0.
    if (buffer) buffer->AddRefPrivate();
    if (streams_[StreamNumber].buffer) streams_[StreamNumber].buffer->ReleasePrivate();
    // The offset and stride are stored even when the buffer is null, and GetStreamSource returns
    // them as given.
    streams_[StreamNumber] = Stream{buffer, OffsetInBytes, Stride};
    return D3D_OK;
  }();
  TRACE_CALL("SetStreamSource(%u, %s, %u, %u)%s", StreamNumber, ResourceName("vb", buffer).c_str(),
             OffsetInBytes, Stride, ResultText(hr).c_str());
  return hr;
}

HRESULT Device::GetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9** ppStreamData,
                                UINT* pOffsetInBytes, UINT* pStride) {
  // All three output pointers are required, and none is written when the call is refused.
  if (StreamNumber >= kStreams || !ppStreamData || !pOffsetInBytes || !pStride)
    return D3DERR_INVALIDCALL;
  const Stream& s = streams_[StreamNumber];
  // The caller receives a public reference of its own and must release it. An empty stream gives
  // back null with D3D_OK.
  if (s.buffer) s.buffer->AddRef();
  *ppStreamData = s.buffer;
  *pOffsetInBytes = s.offset;
  *pStride = s.stride;
  return D3D_OK;
}

HRESULT Device::SetIndices(IDirect3DIndexBuffer9* pIndexData) {
  Direct3DIndexBuffer9* buffer = dynamic_cast<Direct3DIndexBuffer9*>(pIndexData);
  HRESULT hr = [&]() -> HRESULT {
    // Follows the rules of SetStreamSource: null unbinds, while a foreign buffer is refused and
    // leaves the current one bound.
    if (pIndexData && (!buffer || buffer->OwnerDevice() != this)) return D3DERR_INVALIDCALL;
    if (buffer) buffer->AddRefPrivate();
    if (indices_) indices_->ReleasePrivate();
    indices_ = buffer;
    return D3D_OK;
  }();
  TRACE_CALL("SetIndices(%s)%s", ResourceName("ib", buffer).c_str(), ResultText(hr).c_str());
  return hr;
}

HRESULT Device::GetIndices(IDirect3DIndexBuffer9** ppIndexData) {
  if (!ppIndexData) return D3DERR_INVALIDCALL;
  // With no index buffer bound there is nothing to reference, and the program gets null with
  // D3D_OK.
  if (indices_) indices_->AddRef();
  *ppIndexData = indices_;
  return D3D_OK;
}

}  // namespace d3d9
