// Transforms, the viewport, the material and the lights: copied into state_ in the rasteriser's
// layout, which is the API's own (static_asserts below).
#include <string.h>

#include "Direct3DDevice9.h"
#include "TraceText.h"
#include "common/Trace.h"

namespace d3d9 {

// The setters and getters below copy these structures whole with memcpy, so the sizes must agree.
// Only sizes are compared here; the order of the fields has to be kept the same by hand.
static_assert(sizeof(raster::Material) == sizeof(D3DMATERIAL9), "material layouts differ");
static_assert(sizeof(raster::Light) == sizeof(D3DLIGHT9), "light layouts differ");
static_assert(sizeof(raster::Viewport) == sizeof(D3DVIEWPORT9), "viewport layouts differ");

namespace {

// Where a transform lives; null for the ones the fixed-function device does not keep.
float* TransformSlot(raster::DeviceState& state, D3DMATRIX* textureTransforms,
                     D3DTRANSFORMSTATETYPE type) {
  // Only the first world matrix has a slot. The further ones, from 257 up, fall through to null.
  switch (uint32_t(type)) {
    case D3DTS_VIEW: return state.view;
    case D3DTS_PROJECTION: return state.projection;
    case 256: return state.world;  // D3DTS_WORLD
    default: break;
  }
  // Texture transforms are numbered in one run from D3DTS_TEXTURE0, which is 16, so type 18 gives
  // textureTransforms[2].
  if (uint32_t(type) >= D3DTS_TEXTURE0 && uint32_t(type) <= D3DTS_TEXTURE7)
    return &textureTransforms[type - D3DTS_TEXTURE0].m[0][0];
  return nullptr;
}

}  // namespace

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) {
  HRESULT hr = D3D_OK;
  float* slot = TransformSlot(state_, textureTransforms_, State);
  // A type without a slot and a missing matrix are refused alike, and the stored transforms stay
  // as they were.
  if (!slot || !pMatrix)
    hr = D3DERR_INVALIDCALL;
  else
    memcpy(slot, &pMatrix->m[0][0], 16 * sizeof(float));
  TRACE_CALL("SetTransform(%u, %s)%s", unsigned(State), MatrixText(pMatrix).c_str(),
             ResultText(hr).c_str());
  return hr;
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) {
  const float* slot = TransformSlot(state_, textureTransforms_, State);
  if (!slot || !pMatrix) return D3DERR_INVALIDCALL;
  // The same 16 floats that SetTransform stored, in the same order, so a matrix comes back exactly
  // as it was set.
  memcpy(&pMatrix->m[0][0], slot, 16 * sizeof(float));
  return D3D_OK;
}

// The far edge may touch the target's edge but not pass it: on a back buffer 640 wide, X 600 with
// Width 40 is accepted and Width 41 is refused. In 32 bits, X 0xFFFFFFFF with Width 2 would wrap
// to 1 and pass.
HRESULT Device::SetViewport(const D3DVIEWPORT9* pViewport) {
  HRESULT hr = D3D_OK;
  // It must lie inside the render target (sums in 64 bits: huge values must not wrap round).
  if (!pViewport ||
      uint64_t(pViewport->X) + pViewport->Width > uint64_t(params_.BackBufferWidth) ||
      uint64_t(pViewport->Y) + pViewport->Height > uint64_t(params_.BackBufferHeight))
    hr = D3DERR_INVALIDCALL;
  else
    memcpy(&state_.viewport, pViewport, sizeof state_.viewport);
  TRACE_CALL("SetViewport(%s)%s", ViewportText(pViewport).c_str(), ResultText(hr).c_str());
  return hr;
}

HRESULT Device::GetViewport(D3DVIEWPORT9* pViewport) {
  if (!pViewport) return D3DERR_INVALIDCALL;
  memcpy(pViewport, &state_.viewport, sizeof *pViewport);
  return D3D_OK;
}

HRESULT Device::SetMaterial(const D3DMATERIAL9* pMaterial) {
  HRESULT hr = D3D_OK;
  // Only a null pointer is refused. The colours and the power are stored as given, without a range
  // check.
  if (!pMaterial)
    hr = D3DERR_INVALIDCALL;
  else
    memcpy(&state_.material, pMaterial, sizeof state_.material);
  TRACE_CALL("SetMaterial(%s)%s", MaterialText(pMaterial).c_str(), ResultText(hr).c_str());
  return hr;
}

HRESULT Device::GetMaterial(D3DMATERIAL9* pMaterial) {
  if (!pMaterial) return D3DERR_INVALIDCALL;
  memcpy(pMaterial, &state_.material, sizeof *pMaterial);
  return D3D_OK;
}

HRESULT Device::SetLight(DWORD Index, const D3DLIGHT9* pLight) {
  HRESULT hr = [&]() -> HRESULT {
    if (!pLight) return D3DERR_INVALIDCALL;
    if (pLight->Type != D3DLIGHT_POINT && pLight->Type != D3DLIGHT_SPOT &&
        pLight->Type != D3DLIGHT_DIRECTIONAL)
      return D3DERR_INVALIDCALL;
    // A directional light has no distance to attenuate over, so its three factors are not looked
    // at. For point and spot lights a single negative factor refuses the whole light.
    if (pLight->Type != D3DLIGHT_DIRECTIONAL &&
        (pLight->Attenuation0 < 0.0f || pLight->Attenuation1 < 0.0f || pLight->Attenuation2 < 0.0f))
      return D3DERR_INVALIDCALL;
    raster::Light light;
    memcpy(&light, pLight, sizeof light);
    // The range of Index is not checked here. SetLightAt decides, and its refusal becomes
    // D3DERR_INVALIDCALL.
    return raster::SetLightAt(&state_, Index, light) ? D3D_OK : D3DERR_INVALIDCALL;
  }();
  TRACE_CALL("SetLight(%u, %s)%s", unsigned(Index), LightText(pLight).c_str(), ResultText(hr).c_str());
  return hr;
}

HRESULT Device::GetLight(DWORD Index, D3DLIGHT9* pLight) {
  // The range test must come before the slot is read, or a large Index would read past the array.
  // A slot inside the range that holds no light is refused too.
  if (!pLight || Index >= DWORD(raster::kLightSlots) || !state_.lights[Index].set)
    return D3DERR_INVALIDCALL;
  memcpy(pLight, &state_.lights[Index].light, sizeof *pLight);
  return D3D_OK;
}

HRESULT Device::LightEnable(DWORD Index, BOOL Enable) {
  // Any non-zero Enable counts as on, while the trace below prints the number the program passed.
  const HRESULT hr =
      raster::EnableLightAt(&state_, Index, Enable != FALSE) ? D3D_OK : D3DERR_INVALIDCALL;
  TRACE_CALL("LightEnable(%u, %d)%s", unsigned(Index), Enable, ResultText(hr).c_str());
  return hr;
}

HRESULT Device::GetLightEnable(DWORD Index, BOOL* pEnable) {
  // Needs a slot that has been set, as GetLight does. A light that is set but switched off is a
  // success that returns FALSE.
  if (!pEnable || Index >= DWORD(raster::kLightSlots) || !state_.lights[Index].set)
    return D3DERR_INVALIDCALL;
  *pEnable = state_.lights[Index].enabled ? TRUE : FALSE;
  return D3D_OK;
}

}  // namespace d3d9
