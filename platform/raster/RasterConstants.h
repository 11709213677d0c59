// The numbers of the fixed-function pipeline that the rasteriser reads out of DeviceState, under
// our own names. They equal the platform's enumeration values, so the device stores whatever the
// program passes without translating it.
#pragma once

#include <cstdint>

namespace raster {

// Render-state indices (DeviceState::renderStates).
namespace rs {
constexpr uint32_t ZEnable = 7;
constexpr uint32_t FillMode = 8;
constexpr uint32_t ShadeMode = 9;
constexpr uint32_t ZWriteEnable = 14;
constexpr uint32_t AlphaTestEnable = 15;
constexpr uint32_t LastPixel = 16;
constexpr uint32_t SrcBlend = 19;
constexpr uint32_t DestBlend = 20;
// Takes a cull:: value. SetupTriangle compares it with the sign of the snapped triangle's area,
// before any vertices are swapped.
constexpr uint32_t CullMode = 22;
constexpr uint32_t ZFunc = 23;
constexpr uint32_t AlphaRef = 24;
constexpr uint32_t AlphaFunc = 25;
constexpr uint32_t DitherEnable = 26;
constexpr uint32_t AlphaBlendEnable = 27;
constexpr uint32_t FogEnable = 28;
constexpr uint32_t SpecularEnable = 29;
constexpr uint32_t FogColor = 34;
constexpr uint32_t FogTableMode = 35;
// Fog start, end and density are floats whose bits sit in the 32-bit state, so they must be
// reinterpreted, not converted: 1.0f is stored as 0x3F800000.
constexpr uint32_t FogStart = 36;
constexpr uint32_t FogEnd = 37;
constexpr uint32_t FogDensity = 38;
constexpr uint32_t StencilEnable = 52;
constexpr uint32_t StencilFail = 53;
constexpr uint32_t StencilZFail = 54;
constexpr uint32_t StencilPass = 55;
constexpr uint32_t StencilFunc = 56;
constexpr uint32_t StencilRef = 57;
constexpr uint32_t StencilMask = 58;
constexpr uint32_t StencilWriteMask = 59;
constexpr uint32_t TextureFactor = 60;
constexpr uint32_t Clipping = 136;
constexpr uint32_t Lighting = 137;
constexpr uint32_t Ambient = 139;
constexpr uint32_t FogVertexMode = 140;
constexpr uint32_t ColorVertex = 141;
constexpr uint32_t LocalViewer = 142;
constexpr uint32_t NormalizeNormals = 143;
constexpr uint32_t DiffuseMaterialSource = 145;
constexpr uint32_t SpecularMaterialSource = 146;
constexpr uint32_t AmbientMaterialSource = 147;
constexpr uint32_t EmissiveMaterialSource = 148;
constexpr uint32_t VertexBlend = 151;
constexpr uint32_t ClipPlaneEnable = 152;
constexpr uint32_t PointSize = 154;
constexpr uint32_t MultisampleAntialias = 161;
constexpr uint32_t MultisampleMask = 162;
// A bit mask, not a switch: 1 is red, 2 green, 4 blue and 8 alpha, so 7 writes colour and leaves
// the target's alpha alone.
constexpr uint32_t ColorWriteEnable = 168;
constexpr uint32_t BlendOp = 171;
constexpr uint32_t ScissorTestEnable = 174;
constexpr uint32_t BlendFactor = 193;
constexpr uint32_t SrgbWriteEnable = 194;
constexpr uint32_t SrcBlendAlpha = 207;
constexpr uint32_t DestBlendAlpha = 208;
constexpr uint32_t BlendOpAlpha = 209;
}  // namespace rs

// Texture-stage-state indices (DeviceState::stageStates[stage][...]).
namespace tss {
constexpr uint32_t ColorOp = 1;
constexpr uint32_t ColorArg1 = 2;
constexpr uint32_t ColorArg2 = 3;
constexpr uint32_t AlphaOp = 4;
constexpr uint32_t AlphaArg1 = 5;
constexpr uint32_t AlphaArg2 = 6;
// The low 16 bits pick the coordinate set and the high 16 choose generated coordinates, so the
// whole value is not a plain index.
constexpr uint32_t TexCoordIndex = 11;
constexpr uint32_t TextureTransformFlags = 24;
constexpr uint32_t ColorArg0 = 26;
constexpr uint32_t AlphaArg0 = 27;
constexpr uint32_t ResultArg = 28;
constexpr uint32_t Constant = 32;
}  // namespace tss

// Sampler-state indices (DeviceState::samplerStates[sampler][...]).
namespace samp {
constexpr uint32_t AddressU = 1;
constexpr uint32_t AddressV = 2;
constexpr uint32_t AddressW = 3;
constexpr uint32_t BorderColor = 4;
constexpr uint32_t MagFilter = 5;
constexpr uint32_t MinFilter = 6;
constexpr uint32_t MipFilter = 7;
// Float bits in an integer slot, like the fog distances.
constexpr uint32_t MipMapLodBias = 8;
constexpr uint32_t MaxMipLevel = 9;
constexpr uint32_t MaxAnisotropy = 10;
constexpr uint32_t SrgbTexture = 11;
}  // namespace samp

namespace top {  // texture operations
constexpr uint32_t Disable = 1;
constexpr uint32_t SelectArg1 = 2;
constexpr uint32_t SelectArg2 = 3;
constexpr uint32_t Modulate = 4;
// The product is doubled, then clamped to 1: 0.5 * 0.5 gives 0.5, and 0.8 * 0.8 gives 1 rather
// than 1.28.
constexpr uint32_t Modulate2x = 5;
constexpr uint32_t Modulate4x = 6;
constexpr uint32_t Add = 7;
// Adds the arguments and takes off 0.5, so an argument of 0.5 leaves the other one unchanged.
constexpr uint32_t AddSigned = 8;
constexpr uint32_t Subtract = 10;
}  // namespace top

namespace ta {  // texture arguments
constexpr uint32_t Diffuse = 0;
constexpr uint32_t Current = 1;
constexpr uint32_t Texture = 2;
constexpr uint32_t TFactor = 3;
constexpr uint32_t Specular = 4;
constexpr uint32_t Temp = 5;
constexpr uint32_t Constant = 6;
// The low four bits name the source and the bits above modify it, so mask before comparing: 0x12 &
// 0xF is 2, Texture, with Complement set.
constexpr uint32_t SelectMask = 0xF;
constexpr uint32_t Complement = 0x10;
constexpr uint32_t AlphaReplicate = 0x20;
}  // namespace ta

namespace taddress {
// The vector choosers take their power-of-two sampling only when both axes hold this value and
// both texture sizes are powers of two.
constexpr uint32_t Wrap = 1;
constexpr uint32_t Mirror = 2;
constexpr uint32_t Clamp = 3;
constexpr uint32_t Border = 4;
}  // namespace taddress

namespace texf {
constexpr uint32_t None = 0;
constexpr uint32_t Point = 1;
constexpr uint32_t Linear = 2;
}  // namespace texf

namespace cull {
// Matches neither of SetupTriangle's sign tests, so both windings are kept; zero-area triangles
// are still dropped.
constexpr uint32_t None = 1;
// Names the winding that is dropped. With y down, (0,0), (1,0), (0,1) has area 1*1 - 0*0 = 1,
// which is clockwise, so CW drops it and CCW keeps it.
constexpr uint32_t CW = 2;
constexpr uint32_t CCW = 3;
}  // namespace cull

namespace cmp {
constexpr uint32_t Never = 1;
// The incoming value is on the left: a depth test with Less passes when the new depth is below the
// stored one, which is nearer as 0 is near.
constexpr uint32_t Less = 2;
constexpr uint32_t Equal = 3;
constexpr uint32_t LessEqual = 4;
constexpr uint32_t Greater = 5;
constexpr uint32_t NotEqual = 6;
constexpr uint32_t GreaterEqual = 7;
constexpr uint32_t Always = 8;
}  // namespace cmp

namespace blend {
constexpr uint32_t Zero = 1;
constexpr uint32_t One = 2;
constexpr uint32_t SrcColor = 3;
constexpr uint32_t InvSrcColor = 4;
constexpr uint32_t SrcAlpha = 5;
constexpr uint32_t InvSrcAlpha = 6;
constexpr uint32_t DestAlpha = 7;
constexpr uint32_t InvDestAlpha = 8;
constexpr uint32_t DestColor = 9;
constexpr uint32_t InvDestColor = 10;
}  // namespace blend

namespace blendop {
constexpr uint32_t Add = 1;
// Source minus destination, each already multiplied by its factor; RevSubtract swaps the two.
constexpr uint32_t Subtract = 2;
constexpr uint32_t RevSubtract = 3;
// Min and Max compare the unscaled colours: the blend factors play no part.
constexpr uint32_t Min = 4;
constexpr uint32_t Max = 5;
}  // namespace blendop

namespace shade {
constexpr uint32_t Flat = 1;
constexpr uint32_t Gouraud = 2;
}  // namespace shade

namespace fill {
constexpr uint32_t Point = 1;
constexpr uint32_t Wireframe = 2;
constexpr uint32_t Solid = 3;
}  // namespace fill

namespace stencilop {
constexpr uint32_t Keep = 1;
}  // namespace stencilop

namespace zb {
constexpr uint32_t False = 0;
constexpr uint32_t True = 1;
// Also non-zero, so a test against True alone would treat this mode as depth off.
constexpr uint32_t UseW = 2;
}  // namespace zb

namespace mcs {  // material colour sources
constexpr uint32_t Material = 0;
constexpr uint32_t Color1 = 1;
constexpr uint32_t Color2 = 2;
}  // namespace mcs

namespace light {
constexpr uint32_t Point = 1;
constexpr uint32_t Spot = 2;
constexpr uint32_t Directional = 3;
}  // namespace light

namespace fvf {
// Position codes are values of one field, not flags: XyzB1 (6) contains the bits of both Xyz (2)
// and XyzRhw (4). Mask with PositionMask and compare for equality.
constexpr uint32_t Xyz = 0x002;
constexpr uint32_t XyzRhw = 0x004;
constexpr uint32_t XyzB1 = 0x006;
constexpr uint32_t XyzB5 = 0x00E;
constexpr uint32_t Xyzw = 0x4002;
// Includes 0x4000 because Xyzw differs from Xyz in that bit alone; with 0x00E both would read as
// 2.
constexpr uint32_t PositionMask = 0x400E;
constexpr uint32_t Normal = 0x010;
constexpr uint32_t PSize = 0x020;
constexpr uint32_t Diffuse = 0x040;
constexpr uint32_t Specular = 0x080;
// A count held in four bits: for 0x152 (Xyz, Normal, Diffuse, one set), 0x152 & 0xF00 is 0x100,
// and shifting by TexCountShift gives 1.
constexpr uint32_t TexCountMask = 0xF00;
constexpr uint32_t TexCountShift = 8;
constexpr uint32_t LastBetaUByte4 = 0x1000;
constexpr uint32_t LastBetaD3DColor = 0x8000;
}  // namespace fvf

namespace prim {
constexpr uint32_t PointList = 1;
constexpr uint32_t LineList = 2;
constexpr uint32_t LineStrip = 3;
constexpr uint32_t TriangleList = 4;
// A strip or fan of n triangles uses n + 2 vertices where a list uses 3n. Every second strip
// triangle has its winding reversed, which culling must allow for.
constexpr uint32_t TriangleStrip = 5;
constexpr uint32_t TriangleFan = 6;
}  // namespace prim

namespace format {
constexpr uint32_t A8R8G8B8 = 21;
constexpr uint32_t X8R8G8B8 = 22;
// The only 16-bit format here. The span choosers test for it alone, so any other value gets the
// 32-bit spans.
constexpr uint32_t R5G6B5 = 23;
}  // namespace format

namespace clearflag {
// Bits that combine: 3 clears colour and depth together.
constexpr uint32_t Target = 1;
constexpr uint32_t ZBuffer = 2;
constexpr uint32_t Stencil = 4;
}  // namespace clearflag

// Status codes of the calls in Raster.h, HRESULT-valued so the device can return them as they are.
constexpr int32_t kOk = 0;
// The literal does not fit in int32_t, so it needs the cast; the result is negative, as a failed
// HRESULT must be.
constexpr int32_t kInvalidCall = static_cast<int32_t>(0x8876086Cu);

}  // namespace raster
