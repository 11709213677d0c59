// Defaults of every state the device keeps, in one place (they are also what Reset restores).
#include "DeviceState.h"

#include <cstring>

#include "RasterConstants.h"

namespace raster {

namespace {

// Entries 0, 5, 10 and 15 are the diagonal of a 4x4 matrix, so the result is the same for row or
// column storage.
void Identity(float* m) {
  for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

// Writes only the states listed; ResetDeviceState has zeroed the array before, so the others stay
// 0.
void SetRenderStateDefaults(uint32_t* r, bool autoDepthStencil) {
  // Depth testing starts on only when the device has an automatic depth-stencil buffer.
  r[rs::ZEnable] = autoDepthStencil ? zb::True : zb::False;
  r[rs::FillMode] = fill::Solid;
  r[rs::ShadeMode] = shade::Gouraud;
  r[rs::ZWriteEnable] = 1;
  r[rs::AlphaTestEnable] = 0;
  r[rs::LastPixel] = 1;
  r[rs::SrcBlend] = blend::One;
  r[rs::DestBlend] = blend::Zero;
  r[rs::CullMode] = cull::CCW;
  r[rs::ZFunc] = cmp::LessEqual;
  r[rs::AlphaRef] = 0;
  r[rs::AlphaFunc] = cmp::Always;
  r[rs::DitherEnable] = 0;
  r[rs::AlphaBlendEnable] = 0;
  r[rs::FogEnable] = 0;
  r[rs::SpecularEnable] = 0;
  r[rs::FogColor] = 0;
  r[rs::FogTableMode] = 0;
  // Float states share the uint32_t array as raw bits, so 1.0f is stored as 0x3F800000, not as 1.
  // BitsFloat turns them back.
  r[rs::FogStart] = FloatBits(0.0f);
  r[rs::FogEnd] = FloatBits(1.0f);
  r[rs::FogDensity] = FloatBits(1.0f);
  r[rs::StencilEnable] = 0;
  r[rs::StencilFail] = stencilop::Keep;
  r[rs::StencilZFail] = stencilop::Keep;
  r[rs::StencilPass] = stencilop::Keep;
  r[rs::StencilFunc] = cmp::Always;
  r[rs::StencilRef] = 0;
  r[rs::StencilMask] = 0xFFFFFFFFu;
  r[rs::StencilWriteMask] = 0xFFFFFFFFu;
  r[rs::TextureFactor] = 0xFFFFFFFFu;
  r[rs::Clipping] = 1;
  r[rs::Lighting] = 1;
  r[rs::Ambient] = 0;
  r[rs::FogVertexMode] = 0;
  r[rs::ColorVertex] = 1;
  r[rs::LocalViewer] = 1;
  r[rs::NormalizeNormals] = 0;
  r[rs::DiffuseMaterialSource] = mcs::Color1;
  r[rs::SpecularMaterialSource] = mcs::Color2;
  r[rs::AmbientMaterialSource] = mcs::Material;
  r[rs::EmissiveMaterialSource] = mcs::Material;
  r[rs::VertexBlend] = 0;
  r[rs::ClipPlaneEnable] = 0;
  r[rs::PointSize] = FloatBits(1.0f);
  r[rs::MultisampleAntialias] = 1;
  r[rs::MultisampleMask] = 0xFFFFFFFFu;
  r[rs::ColorWriteEnable] = 0xF;
  // The extra write masks do not follow the first one directly: it sits at 168, so offsets 22 to
  // 24 reach 190 to 192.
  r[rs::ColorWriteEnable + 22] = 0xF;  // COLORWRITEENABLE1..3 (190..192)
  r[rs::ColorWriteEnable + 23] = 0xF;
  r[rs::ColorWriteEnable + 24] = 0xF;
  r[rs::BlendOp] = blendop::Add;
  r[rs::ScissorTestEnable] = 0;
  r[rs::BlendFactor] = 0xFFFFFFFFu;
  r[rs::SrgbWriteEnable] = 0;
  r[rs::SrcBlendAlpha] = blend::One;
  r[rs::DestBlendAlpha] = blend::Zero;
  r[rs::BlendOpAlpha] = blendop::Add;
}

}  // namespace

// Copies the bytes because reading a float through a uint32_t pointer would break the aliasing
// rules.
uint32_t FloatBits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

float BitsFloat(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Puts the whole state back to its defaults; a null state is ignored. Nothing of the earlier
// contents survives, lights and textures included.
void ResetDeviceState(DeviceState* state, bool autoDepthStencil, int backBufferWidth,
                      int backBufferHeight) {
  if (!state) return;
  // Must come before the defaults, which it would otherwise wipe. It also means DeviceState has to
  // stay plain data: a member that owns memory or has a constructor could not be overwritten like
  // this.
  std::memset(state, 0, sizeof *state);
  SetRenderStateDefaults(state->renderStates, autoDepthStencil);

  Identity(state->world);
  Identity(state->view);
  Identity(state->projection);

  // A negative size becomes 0; cast directly, -1 would turn into a width of 4294967295.
  const uint32_t w = backBufferWidth > 0 ? static_cast<uint32_t>(backBufferWidth) : 0;
  const uint32_t h = backBufferHeight > 0 ? static_cast<uint32_t>(backBufferHeight) : 0;
  state->viewport = Viewport{0, 0, w, h, 0.0f, 1.0f};
  state->scissor = ScissorRect{0, 0, static_cast<int32_t>(w), static_cast<int32_t>(h)};

  // Only stage 0 starts active, with colour as texture times current and alpha from the texture
  // alone. Each stage defaults to the texture coordinate set of its own number.
  for (int s = 0; s < kStageCount; ++s) {
    uint32_t* t = state->stageStates[s];
    t[tss::ColorOp] = s == 0 ? top::Modulate : top::Disable;
    t[tss::ColorArg1] = ta::Texture;
    t[tss::ColorArg2] = ta::Current;
    t[tss::AlphaOp] = s == 0 ? top::SelectArg1 : top::Disable;
    t[tss::AlphaArg1] = ta::Texture;
    t[tss::AlphaArg2] = ta::Current;
    t[tss::TexCoordIndex] = static_cast<uint32_t>(s);
    t[tss::TextureTransformFlags] = 0;
    t[tss::ColorArg0] = ta::Current;
    t[tss::AlphaArg0] = ta::Current;
    t[tss::ResultArg] = ta::Current;
  }
  for (int s = 0; s < kSamplerCount; ++s) {
    uint32_t* p = state->samplerStates[s];
    p[samp::AddressU] = taddress::Wrap;
    p[samp::AddressV] = taddress::Wrap;
    p[samp::AddressW] = taddress::Wrap;
    p[samp::MagFilter] = texf::Point;
    p[samp::MinFilter] = texf::Point;
    p[samp::MipFilter] = texf::None;
    p[samp::MaxAnisotropy] = 1;
  }
  // Material all zero (the default material), no lights, no texture: done by the memset.
}

// A white directional light shining along +z, used by EnableLightAt for a slot that was never set.
Light DefaultLight() {
  Light l{};
  l.Type = light::Directional;
  l.Diffuse[0] = l.Diffuse[1] = l.Diffuse[2] = 1.0f;
  l.Direction[2] = 1.0f;
  return l;
}

// Replaces the light but leaves the slot's enabled flag alone, so a light that is on stays on with
// its new values. Returns false for a null state or an index of kLightSlots or more.
bool SetLightAt(DeviceState* state, uint32_t index, const Light& light) {
  if (!state || index >= static_cast<uint32_t>(kLightSlots)) return false;
  state->lights[index].light = light;
  state->lights[index].set = true;
  return true;
}

bool EnableLightAt(DeviceState* state, uint32_t index, bool enable) {
  if (!state || index >= static_cast<uint32_t>(kLightSlots)) return false;
  LightSlot& slot = state->lights[index];
  // Switching an unset slot, on or off, fills it with the default light first. Marking it set
  // keeps a later call from overwriting a light given through SetLightAt.
  if (!slot.set) {
    slot.light = DefaultLight();
    slot.set = true;
  }
  slot.enabled = enable;
  return true;
}

}  // namespace raster
