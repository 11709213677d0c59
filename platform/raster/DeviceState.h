// The drawing state of one Direct3D 9 device as a plain struct. The device writes into it from
// SetRenderState, SetTransform, SetLight, ...; the rasteriser only reads it. Every default lives in
// ResetDeviceState, which is what device creation and Reset both call.
#pragma once

#include <cstdint>

namespace raster {

struct RasterTexture;  // Raster.h

constexpr int kRenderStateCount = 256;
constexpr int kStageCount = 8;
constexpr int kStageStateCount = 33;
constexpr int kSamplerCount = 16;
constexpr int kSamplerStateCount = 14;
// Lights are kept in a fixed table; SetLight/LightEnable with a higher index are refused by
// SetLightAt/EnableLightAt below (the device maps that to D3DERR_INVALIDCALL).
constexpr int kLightSlots = 64;
// Only this many enabled lights take part in lighting, the lowest indices first.
constexpr int kMaxActiveLights = 8;

// Same layout as D3DVIEWPORT9.
struct Viewport {
  uint32_t X, Y, Width, Height;
  float MinZ, MaxZ;
};

// Same layout as D3DMATERIAL9; colours are RGBA.
struct Material {
  float Diffuse[4];
  float Ambient[4];
  float Specular[4];
  float Emissive[4];
  float Power;
};

// Same layout as D3DLIGHT9; colours are RGBA, vectors xyz.
struct Light {
  uint32_t Type;  // light::Point / Spot / Directional
  float Diffuse[4];
  float Specular[4];
  float Ambient[4];
  float Position[3];
  float Direction[3];
  float Range;
  float Falloff;
  float Attenuation0;
  float Attenuation1;
  float Attenuation2;
  float Theta;
  float Phi;
};

struct LightSlot {
  Light light;
  bool set;      // SetLight was called, or LightEnable made the default light
  bool enabled;
};

// Same layout as RECT (left, top, right, bottom; right/bottom exclusive).
struct ScissorRect {
  int32_t left, top, right, bottom;
};

struct DeviceState {
  // Indexed by the render-state number (rs::...); float states hold the float's bits.
  uint32_t renderStates[kRenderStateCount];
  // Row-major, row-vector convention: v' = v * M, m[row*4 + col] = _rc (1-based) - 1.
  float world[16];
  float view[16];
  float projection[16];
  Viewport viewport;
  ScissorRect scissor;
  Material material;
  LightSlot lights[kLightSlots];
  uint32_t stageStates[kStageCount][kStageStateCount];     // indexed by tss::...
  uint32_t samplerStates[kSamplerCount][kSamplerStateCount];  // indexed by samp::...
  // What stage 0 samples; null when no texture is bound. Not owned.
  const RasterTexture* texture0;
};

// Puts every state at its default: render, stage and sampler states, identity transforms, a
// full-target viewport and scissor rectangle, an all-zero material, no lights, no texture.
// ZENABLE is TRUE exactly when the device has an automatic depth-stencil buffer.
void ResetDeviceState(DeviceState* state, bool autoDepthStencil, int backBufferWidth,
                      int backBufferHeight);

// SetLight: stores the light under index; false when the index is beyond the table.
bool SetLightAt(DeviceState* state, uint32_t index, const Light& light);
// LightEnable: a light that was never set becomes the default light first (directional, white
// diffuse, Direction (0,0,1)). False when the index is beyond the table.
bool EnableLightAt(DeviceState* state, uint32_t index, bool enable);
// The default light LightEnable creates.
Light DefaultLight();

// Float render states are stored as their bits.
uint32_t FloatBits(float value);
float BitsFloat(uint32_t bits);

}  // namespace raster
