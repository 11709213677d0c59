/*
 * Draws the pixels of set-up triangles, from depth test to colour and depth write, and picks for a
 * draw which triangle function does it. PreparePixelStage condenses the device state and render
 * target into a PixelContext. ChooseTriangle reads that context, and the function it returns
 * relies on the states it was chosen by, so the same context has to be passed to it.
 * TriangleAttributes then tells set-up how many attribute planes that function reads. SpanGeneral
 * is the fallback path, handling one piece of a row at a time through small helpers that compare,
 * blend and pack.
 */
#include "PixelStage.h"

#include <algorithm>

#include "Output.h"

namespace raster {

// c * (1/255) rather than c / 255, because that is what the vector span computes.
const float kByteToFloat[256] = {
#define B4(n) \
  (n) * kInv255, (n + 1) * kInv255, (n + 2) * kInv255, (n + 3) * kInv255
#define B16(n) B4(n), B4(n + 4), B4(n + 8), B4(n + 12)
    B16(0),   B16(16),  B16(32),  B16(48),  B16(64),  B16(80),  B16(96),  B16(112),
    B16(128), B16(144), B16(160), B16(176), B16(192), B16(208), B16(224), B16(240),
#undef B16
#undef B4
};

namespace {

// value is the incoming side and ref the stored depth or the alpha reference, so Less passes a
// depth of 100 over a stored 200.
inline bool Compare(uint32_t func, uint32_t value, uint32_t ref) {
  switch (func) {
    case cmp::Never: return false;
    case cmp::Less: return value < ref;
    case cmp::Equal: return value == ref;
    case cmp::LessEqual: return value <= ref;
    case cmp::Greater: return value > ref;
    case cmp::NotEqual: return value != ref;
    case cmp::GreaterEqual: return value >= ref;
    default: return true;  // Always, and values the API does not define
  }
}

// Rounds to nearest: 0.5 gives 127.5 + 0.5 = 128. The input has to lie in 0..1, as a larger one no
// longer fits the eight bits Pack8888 shifts it into.
inline uint32_t ToByte(float c) { return static_cast<uint32_t>(c * 255.0f + 0.5f); }

inline uint16_t Pack565(const Color4& c) {
  const uint32_t r = static_cast<uint32_t>(c.r * 31.0f + 0.5f);
  const uint32_t g = static_cast<uint32_t>(c.g * 63.0f + 0.5f);
  const uint32_t b = static_cast<uint32_t>(c.b * 31.0f + 0.5f);
  return static_cast<uint16_t>((r << 11) | (g << 5) | b);
}

inline uint32_t Pack8888(const Color4& c) {
  return (ToByte(c.a) << 24) | (ToByte(c.r) << 16) | (ToByte(c.g) << 8) | ToByte(c.b);
}

// A format without alpha reads as alpha 1, so a DestAlpha factor comes to 1 and InvDestAlpha to 0.
inline Color4 ReadDest(const PixelContext& px, const uint8_t* p) {
  if (px.format == format::R5G6B5) {
    const uint16_t v = *reinterpret_cast<const uint16_t*>(p);
    return Color4{(v >> 11) / 31.0f, ((v >> 5) & 63) / 63.0f, (v & 31) / 31.0f, 1.0f};
  }
  const uint32_t v = *reinterpret_cast<const uint32_t*>(p);
  Color4 c = UnpackArgb(v);
  if (px.format == format::X8R8G8B8) c.a = 1.0f;
  return c;
}

inline Color4 BlendFactor(uint32_t f, const Color4& s, const Color4& d) {
  switch (f) {
    case blend::Zero: return Color4{0, 0, 0, 0};
    case blend::SrcColor: return s;
    case blend::InvSrcColor: return Color4{1 - s.r, 1 - s.g, 1 - s.b, 1 - s.a};
    case blend::SrcAlpha: return Color4{s.a, s.a, s.a, s.a};
    case blend::InvSrcAlpha: return Color4{1 - s.a, 1 - s.a, 1 - s.a, 1 - s.a};
    case blend::DestAlpha: return Color4{d.a, d.a, d.a, d.a};
    case blend::InvDestAlpha: return Color4{1 - d.a, 1 - d.a, 1 - d.a, 1 - d.a};
    case blend::DestColor: return d;
    case blend::InvDestColor: return Color4{1 - d.r, 1 - d.g, 1 - d.b, 1 - d.a};
    case 11: {  // SRCALPHASAT
      // The smaller of the source alpha and what the destination alpha leaves free: 0.75 over 0.5
      // gives 0.5 for the colours, while alpha's own factor stays 1.
      const float f2 = s.a < 1 - d.a ? s.a : 1 - d.a;
      return Color4{f2, f2, f2, 1};
    }
    default: return Color4{1, 1, 1, 1};  // One
  }
}

inline float BlendChannel(uint32_t op, float s, float sf, float d, float df) {
  switch (op) {
    case blendop::Subtract: return Sat(s * sf - d * df);
    case blendop::RevSubtract: return Sat(d * df - s * sf);
    // Min and Max compare the raw colours and ignore both factors.
    case blendop::Min: return s < d ? s : d;
    case blendop::Max: return s > d ? s : d;
    default: return Sat(s * sf + d * df);
  }
}

// Writes c over the destination pixel honouring COLORWRITEENABLE.
inline void WriteColor(const PixelContext& px, uint8_t* p, const Color4& c) {
  if (px.format == format::R5G6B5) {
    uint16_t v = Pack565(c);
    if ((px.writeMask & 7) != 7) {
      // keep collects the bits of the channels that are masked off: a mask of 5 (red and blue)
      // keeps 0x07E0, the old green.
      const uint16_t keep = static_cast<uint16_t>(((px.writeMask & 1) ? 0 : 0xF800) |
                                                  ((px.writeMask & 2) ? 0 : 0x07E0) |
                                                  ((px.writeMask & 4) ? 0 : 0x001F));
      v = static_cast<uint16_t>((v & ~keep) | (*reinterpret_cast<uint16_t*>(p) & keep));
    }
    *reinterpret_cast<uint16_t*>(p) = v;
    return;
  }
  uint32_t v = Pack8888(c);
  // The unused byte is written as opaque, unless the alpha bit of the mask is clear, when the old
  // byte stays.
  if (px.format == format::X8R8G8B8) v |= 0xFF000000u;
  if ((px.writeMask & 15) != 15) {
    const uint32_t keep = ((px.writeMask & 1) ? 0 : 0x00FF0000u) |
                          ((px.writeMask & 2) ? 0 : 0x0000FF00u) |
                          ((px.writeMask & 4) ? 0 : 0x000000FFu) |
                          ((px.writeMask & 8) ? 0 : 0xFF000000u);
    v = (v & ~keep) | (*reinterpret_cast<uint32_t*>(p) & keep);
  }
  *reinterpret_cast<uint32_t*>(p) = v;
}

// Attribute value of plane p on the current row (rowRef = value at x0) at offset dx.
inline float At(const AttrPlane& p, float rowRef, float dx) { return rowRef + p.dx * dx; }

// Everything the fixed-function pixel stage can do, one pixel at a time.
void SpanGeneral(const PixelContext& px, const TriSetup& t, const SpecularSetup* specular,
                 int32_t y, int32_t x0, int32_t x1) {
  // Attribute k's plane: the general path's set-up always makes the specular ones.
  auto plane = [&](int k) -> const AttrPlane& {
    return k <= kAttrA ? t.attr[k] : specular->attr[k - kAttrSR];
  };
  const float fy = static_cast<float>(y - t.y0);
  float row[kAttrCount];
  // All nine attributes are read even when no specular is added, so specular must not be null
  // here. That is why TriangleAttributes answers kAttrCount for this path.
  for (int k = 0; k < kAttrCount; ++k) row[k] = plane(k).ref + plane(k).dy * fy;
  const float zRow = t.z.ref + t.z.dy * fy;
  const float qRow = t.q.ref + t.q.dy * fy;
  const int32_t bpp = px.format == format::R5G6B5 ? 2 : 4;
  uint8_t* crow = px.color + static_cast<int64_t>(y) * px.pitch;
  uint32_t* drow =
      px.depth ? reinterpret_cast<uint32_t*>(px.depth + static_cast<int64_t>(y) * px.depthPitch)
               : nullptr;

  for (int32_t x = x0; x <= x1; ++x) {
    // Planes are measured from the triangle's x0, not the span's, so a pixel gets the same value
    // wherever its span starts.
    const float dx = static_cast<float>(x - t.x0);
    const uint32_t z24 = DepthTo24(At(t.z, zRow, dx));
    // The stored word has depth in its upper 24 bits. Rejecting a pixel here leaves both buffers
    // as they were.
    if (drow && px.depthTest && !Compare(px.zFunc, z24, drow[x] >> 8)) continue;

    float q = At(t.q, qRow, dx);
    // Also catches zero, negative and NaN values, so w stays finite, at most about 1e30.
    if (!(q > 1e-30f)) q = 1e-30f;
    const float w = 1.0f / q;
    StageInputs in;
    if (px.flat) {
      in.diffuse = Color4{t.attr[kAttrR].ref, t.attr[kAttrG].ref, t.attr[kAttrB].ref,
                          t.attr[kAttrA].ref};
      in.specular = Color4{plane(kAttrSR).ref, plane(kAttrSG).ref, plane(kAttrSB).ref, 0.0f};
    } else {
      // The planes hold colour * q, and w undoes that: 0.25 at q = 0.5 gives 0.5. Sat removes the
      // small overshoot interpolation can leave at triangle edges, which the packing could not
      // take.
      in.diffuse = Color4{Sat(At(t.attr[kAttrR], row[kAttrR], dx) * w),
                          Sat(At(t.attr[kAttrG], row[kAttrG], dx) * w),
                          Sat(At(t.attr[kAttrB], row[kAttrB], dx) * w),
                          Sat(At(t.attr[kAttrA], row[kAttrA], dx) * w)};
      in.specular = Color4{Sat(At(plane(kAttrSR), row[kAttrSR], dx) * w),
                           Sat(At(plane(kAttrSG), row[kAttrSG], dx) * w),
                           Sat(At(plane(kAttrSB), row[kAttrSB], dx) * w), 0.0f};
    }
    in.tfactor = px.tfactor;
    in.constant = px.constant;
    if (px.sampleTexture) {
      const float u = At(t.attr[kAttrU], row[kAttrU], dx) * w;
      const float v = At(t.attr[kAttrV], row[kAttrV], dx) * w;
      in.texture = UnpackArgb(SamplePoint(px.sampler, u, v));
    } else {
      in.texture = Color4{0, 0, 0, 0};
    }

    Color4 c;
    if (px.colorFromDiffuse) {
      c = in.diffuse;
    } else {
      c = RunColorOp(px.colorOp, in);
    }
    // Has to follow RunColorOp, which assigns the whole of c. The alpha operation reads the same
    // inputs as the colour operation, not its result.
    c.a = px.alphaFromDiffuse ? in.diffuse.a : RunAlphaOp(px.alphaOp, in);
    if (px.specularAdd) {
      c.r = Sat(c.r + in.specular.r);
      c.g = Sat(c.g + in.specular.g);
      c.b = Sat(c.b + in.specular.b);
    }
    // Tested after shading, as alpha may come from the texture, and ahead of both writes, so a
    // rejected pixel leaves depth unchanged too.
    if (px.alphaTest && !Compare(px.alphaFunc, ToByte(c.a), px.alphaRef)) continue;

    uint8_t* p = crow + static_cast<int64_t>(x) * bpp;
    if (px.blend) {
      const Color4 d = ReadDest(px, p);
      const Color4 sf = BlendFactor(px.srcBlend, c, d), df = BlendFactor(px.destBlend, c, d);
      c = Color4{BlendChannel(px.blendOp, c.r, sf.r, d.r, df.r),
                 BlendChannel(px.blendOp, c.g, sf.g, d.g, df.g),
                 BlendChannel(px.blendOp, c.b, sf.b, d.b, df.b),
                 BlendChannel(px.blendOp, c.a, sf.a, d.a, df.a)};
    }
    WriteColor(px, p, c);
    // The low byte of the word is stencil and is carried over untouched.
    if (drow && px.depthWrite) drow[x] = (z24 << 8) | (drow[x] & 0xFFu);
  }
}

// Modulate gives the same product in either argument order, so both are accepted, and at stage 0
// Current is the diffuse colour. Alpha must be the texture's alone; a modulated alpha goes to the
// general path.
bool IsDefaultModulate(const PixelContext& px) {
  return px.colorOp.op == top::Modulate &&
         ((px.colorOp.arg1 == ta::Texture &&
           (px.colorOp.arg2 == ta::Current || px.colorOp.arg2 == ta::Diffuse)) ||
          (px.colorOp.arg2 == ta::Texture &&
           (px.colorOp.arg1 == ta::Current || px.colorOp.arg1 == ta::Diffuse))) &&
         px.alphaOp.op == top::SelectArg1 && px.alphaOp.arg1 == ta::Texture;
}

}  // namespace

void PreparePixelStage(const DeviceState& state, const RenderTarget& target, PixelContext* out) {
  PixelContext& px = *out;
  // Clears a reused context. The texShift loop below counts up from this 0 (a width of 256 ends at
  // 8), and the sampler stays zeroed when no texture is bound.
  px = PixelContext{};
  const uint32_t* r = state.renderStates;
  px.color = static_cast<uint8_t*>(target.color);
  px.pitch = target.pitch;
  px.format = target.format;
  px.depth = reinterpret_cast<uint8_t*>(target.depth);
  px.depthPitch = target.depthPitch;
  // ZENABLE USEW (w-buffering) is drawn as an ordinary z-buffer.
  px.depthTest = r[rs::ZEnable] != zb::False;
  px.depthWrite = px.depthTest && r[rs::ZWriteEnable] != 0;
  px.zFunc = r[rs::ZFunc];
  // The general span checks this pointer before testing or writing depth, so clearing it switches
  // off both.
  if (!px.depthTest) px.depth = nullptr;
  px.flat = r[rs::ShadeMode] == shade::Flat;
  px.rowPixels = target.width;
  if (px.depth) px.rowPixels = std::min(px.rowPixels, target.depthWidth);

  const uint32_t* s0 = state.stageStates[0];
  px.colorOp = StageOp{s0[tss::ColorOp], s0[tss::ColorArg0], s0[tss::ColorArg1], s0[tss::ColorArg2]};
  px.alphaOp = StageOp{s0[tss::AlphaOp], s0[tss::AlphaArg0], s0[tss::AlphaArg1], s0[tss::AlphaArg2]};
  const RasterTexture* tex = state.texture0;
  const bool bound = tex && tex->pixels && tex->width > 0 && tex->height > 0;
  // A disabled stage 0 ends the cascade at once: the diffuse colour (and its alpha) comes out.
  // A stage that reads a texture nobody bound passes the current colour on instead.
  const bool colorDisabled = px.colorOp.op == top::Disable;
  px.colorFromDiffuse = colorDisabled || (!bound && OpUsesTexture(px.colorOp));
  px.alphaFromDiffuse = colorDisabled || px.alphaOp.op == top::Disable ||
                        (!bound && OpUsesTexture(px.alphaOp));
  px.sampleTexture = bound && ((!px.colorFromDiffuse && OpUsesTexture(px.colorOp)) ||
                               (!px.alphaFromDiffuse && OpUsesTexture(px.alphaOp)));
  if (bound) {
    const uint32_t* sp = state.samplerStates[0];
    px.sampler.pixels = tex->pixels;
    px.sampler.width = tex->width;
    px.sampler.height = tex->height;
    px.sampler.fWidth = static_cast<float>(tex->width);
    px.sampler.fHeight = static_cast<float>(tex->height);
    px.sampler.addressU = sp[samp::AddressU];
    px.sampler.addressV = sp[samp::AddressV];
    px.sampler.border = sp[samp::BorderColor];
    px.sampler.alphaOr = tex->hasAlpha ? 0u : 0xFF000000u;
    while ((1 << px.texShift) < tex->width && px.texShift < 30) ++px.texShift;
  }
  px.tfactor = UnpackArgb(r[rs::TextureFactor]);
  px.constant = UnpackArgb(s0[tss::Constant]);

  px.specularAdd = r[rs::SpecularEnable] != 0;
  px.alphaTest = r[rs::AlphaTestEnable] != 0;
  px.alphaFunc = r[rs::AlphaFunc];
  // Cut to a byte to match what ToByte yields: 0x180 compares as 0x80.
  px.alphaRef = r[rs::AlphaRef] & 0xFF;
  px.blend = r[rs::AlphaBlendEnable] != 0;
  px.srcBlend = r[rs::SrcBlend];
  px.destBlend = r[rs::DestBlend];
  px.blendOp = r[rs::BlendOp];
  // Source * 1 + destination * 0 is the source itself, so blending is dropped. That spares the
  // destination read and lets ChooseTriangle consider the fast spans.
  if (px.blend && px.srcBlend == blend::One && px.destBlend == blend::Zero &&
      px.blendOp == blendop::Add)
    px.blend = false;
  px.writeMask = r[rs::ColorWriteEnable] & 0xF;
}

namespace {

void TriangleGeneral(const PixelContext& px, const TriSetup* tris, const SpecularSetup* specular,
                     const uint32_t* list, uint32_t n, int32_t yBegin, int32_t yEnd) {
  RasteriseRows(tris, specular, list, n, yBegin, yEnd, SpanGeneral, px);
}

}  // namespace

TriangleFn ChooseTriangle(const PixelContext& px) {
  // The fast spans cover the program's own draws: stage 0 modulating a texture by the diffuse
  // colour (or plain diffuse), no specular, blending or alpha test, all channels written.
  const bool plain = !px.specularAdd && !px.alphaTest && !px.blend && px.writeMask == 0xF;
  if (plain) {
    if (!px.sampleTexture && px.colorFromDiffuse && px.alphaFromDiffuse) {
      if (TriangleFn f = ChooseVectorTriangle(px, false)) return f;
    } else if (px.sampleTexture && IsDefaultModulate(px)) {
      if (TriangleFn f = ChooseVectorTriangle(px, true)) return f;
    }
  }
  // Also reached when a fast case matches but ChooseVectorTriangle has no function for it.
  return TriangleGeneral;
}

// Nine planes for the general function and six, U to A, for the others. A new triangle function
// that reads specular has to be added here, or set-up may leave out planes it needs.
int TriangleAttributes(TriangleFn fn) { return fn == TriangleGeneral ? kAttrCount : kAttrA + 1; }

}  // namespace raster
