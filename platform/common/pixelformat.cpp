/*
 * Converts texels between their stored formats and 32-bit ARGB, one row, one 4x4 block or one
 * whole surface at a time. The surface functions check format and size once, then walk rows or
 * blocks and hand each to the row or block converters, which pick the conversion by format. The
 * byte counts per texel and per block also decide what is supported: a count of 0 means the format
 * is not of that kind, and the size functions and surface checks build on that. The only shared
 * data is a constant rounding table, so calls need no set order.
 */
#include "pixelformat.h"

#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Texel bytes are read and written as little-endian words; every host we build for is one.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "pixel conversions assume a little-endian host");

namespace pixel {
namespace detail {

// Adding 127, half of 255 rounded down, turns the truncating division into rounding: 128 gives
// (3968 + 127) / 255 = 16 in five bits. 255 gives 8032 / 255 = 31, so no entry overflows its
// field; the inline packers rely on this, as they shift entries into place without masking.
static constexpr Tables MakeTables() {
  Tables t{};
  for (int v = 0; v < 256; ++v) {
    t.to5[v] = uint8_t((v * 31 + 127) / 255);
    t.to6[v] = uint8_t((v * 63 + 127) / 255);
    t.to4[v] = uint8_t((v * 15 + 127) / 255);
  }
  // Widening and then narrowing returns the same value, so repeated conversion does not drift: 16
  // widens to 4095 / 31 = 132, and 132 narrows to 4219 / 255 = 16.
  for (int v = 0; v < 32; ++v) t.from5[v] = uint8_t((v * 255 + 15) / 31);
  for (int v = 0; v < 64; ++v) t.from6[v] = uint8_t((v * 255 + 31) / 63);
  return t;
}

// constexpr: filled at compile time, so inline users in other files never see it unset.
constexpr Tables kTables = MakeTables();

}  // namespace detail

namespace {

// Reads byte by byte, so texel rows and DXT blocks may start at an odd address.
inline uint16_t Load16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline void Store16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

// The two conversions that run over whole back buffers (Present, render-target reads). With
// SSE2 they take eight texels at a time in 16-bit lanes, using identities that give exactly the
// table results (checked at compile time below):
//   x / 255 == (x + 1 + (x >> 8)) >> 8 for x < 65535, round(v*255/31) == (v*527 + 23) >> 6,
//   round(v*255/63) == (v*259 + 33) >> 6. Every intermediate stays below 2^15.
constexpr bool FastFormulasMatchTables() {
  // Tries every possible channel value, so a pass proves the formulas for all inputs and not just
  // for samples. A changed rounding rule in MakeTables has to be matched here and in the SSE2
  // code.
  for (uint32_t v = 0; v < 256; ++v) {
    const uint32_t x5 = v * 31 + 127, x6 = v * 63 + 127;
    if ((x5 + 1 + (x5 >> 8)) >> 8 != x5 / 255 || (x6 + 1 + (x6 >> 8)) >> 8 != x6 / 255) return false;
  }
  // For example, 16 gives (8432 + 23) >> 6 = 132, the same as 4095 / 31.
  for (uint32_t v = 0; v < 32; ++v)
    if ((v * 527 + 23) >> 6 != (v * 255 + 15) / 31) return false;
  for (uint32_t v = 0; v < 64; ++v)
    if ((v * 259 + 33) >> 6 != (v * 255 + 31) / 63) return false;
  return true;
}
static_assert(FastFormulasMatchTables(), "fast 565 formulas must equal the rounding rules");

#if defined(__SSE2__)
// Divides eight lanes by 255 without a division instruction: 4095 becomes (4095 + 1 + 15) >> 8 =
// 16. The shifts are logical, so lanes count as unsigned.
inline __m128i Div255Epi16(__m128i x) {
  return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}
#endif

// Alpha is dropped. The SSE2 loop and the scalar tail must agree bit for bit, or the last texels
// of a row would differ in shade from the rest.
void Encode565Row(const uint32_t* src, uint8_t* dst, uint32_t count) {
  uint32_t i = 0;
#if defined(__SSE2__)
  const __m128i lowByte = _mm_set1_epi32(0xFF);
  const __m128i half = _mm_set1_epi16(127);
  // Runs only while eight whole texels remain, so nothing past the row is touched: with a count of
  // 19, two passes convert 16 texels and the scalar loop the other 3.
  for (; i + 8 <= count; i += 8) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 4));
    // The mask leaves 0 to 255 in each lane, so the signed saturation of the pack never changes a
    // value. Texels from a land in the low four lanes and those from b in the high four, which
    // keeps the row order.
    const __m128i r = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(a, 16), lowByte),
                                      _mm_and_si128(_mm_srli_epi32(b, 16), lowByte));
    const __m128i g = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(a, 8), lowByte),
                                      _mm_and_si128(_mm_srli_epi32(b, 8), lowByte));
    const __m128i bl = _mm_packs_epi32(_mm_and_si128(a, lowByte), _mm_and_si128(b, lowByte));
    const __m128i r5 = Div255Epi16(_mm_add_epi16(_mm_mullo_epi16(r, _mm_set1_epi16(31)), half));
    const __m128i g6 = Div255Epi16(_mm_add_epi16(_mm_mullo_epi16(g, _mm_set1_epi16(63)), half));
    const __m128i b5 = Div255Epi16(_mm_add_epi16(_mm_mullo_epi16(bl, _mm_set1_epi16(31)), half));
    // The fields are at most 31, 63 and 31, so after the shifts they cannot overlap and a plain OR
    // joins them.
    const __m128i v = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r5, 11), _mm_slli_epi16(g6, 5)), b5);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * i), v);
  }
#endif
  for (; i < count; ++i) Store16(dst + 2 * i, ArgbTo565(src[i]));
}

void Decode565Row(const uint8_t* src, uint32_t* dst, uint32_t count) {
  uint32_t i = 0;
#if defined(__SSE2__)
  for (; i + 8 <= count; i += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 2 * i));
    // The logical shift brings in zeros, so red needs no mask, unlike green and blue.
    const __m128i r5 = _mm_srli_epi16(v, 11);
    const __m128i g6 = _mm_and_si128(_mm_srli_epi16(v, 5), _mm_set1_epi16(63));
    const __m128i b5 = _mm_and_si128(v, _mm_set1_epi16(31));
    // The largest input, 31, gives 16360 >> 6 = 255, so each widened channel fits in a byte and
    // can be merged below without masking.
    const __m128i r = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(r5, _mm_set1_epi16(527)), _mm_set1_epi16(23)), 6);
    const __m128i g = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(g6, _mm_set1_epi16(259)), _mm_set1_epi16(33)), 6);
    const __m128i b = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(b5, _mm_set1_epi16(527)), _mm_set1_epi16(23)), 6);
    const __m128i gb = _mm_or_si128(_mm_slli_epi16(g, 8), b);
    const __m128i ar = _mm_or_si128(r, _mm_set1_epi16(int16_t(0xFF00)));
    // Interleaving puts gb in the low half and ar in the high half of each 32-bit texel, giving
    // 0xFFRRGGBB. The low unpack yields texels 0 to 3, the high one texels 4 to 7.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_unpacklo_epi16(gb, ar));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 4), _mm_unpackhi_epi16(gb, ar));
  }
#endif
  for (; i < count; ++i) dst[i] = Rgb565ToArgb(Load16(src + 2 * i));
}

// ---- DXT blocks ----

// The four colours of a DXT colour block. `allowThreeColour` is false for DXT3/5, whose colour
// half always uses the 4-colour interpolation whatever the order of the endpoints.
void ColourPalette(const uint8_t* block, bool allowThreeColour, uint32_t pal[4]) {
  const uint16_t c0 = Load16(block), c1 = Load16(block + 2);
  const uint32_t a = Rgb565ToArgb(c0), b = Rgb565ToArgb(c1);
  pal[0] = a;
  pal[1] = b;
  const uint32_t ar = (a >> 16) & 0xFF, ag = (a >> 8) & 0xFF, ab = a & 0xFF;
  const uint32_t br = (b >> 16) & 0xFF, bg = (b >> 8) & 0xFF, bb = b & 0xFF;
  // The mode depends on the raw 16-bit endpoints, not on the widened colours. Equal endpoints
  // count as three-colour mode when that is allowed. In four-colour mode, channel values 255 and 0
  // give 511 / 3 = 170 and 256 / 3 = 85.
  if (c0 > c1 || !allowThreeColour) {
    // Thirds rounded to nearest.
    pal[2] = 0xFF000000u | (((2 * ar + br + 1) / 3) << 16) | (((2 * ag + bg + 1) / 3) << 8) |
             ((2 * ab + bb + 1) / 3);
    pal[3] = 0xFF000000u | (((ar + 2 * br + 1) / 3) << 16) | (((ag + 2 * bg + 1) / 3) << 8) |
             ((ab + 2 * bb + 1) / 3);
  } else {
    // The midpoint rounds up: 255 and 0 give 256 / 2 = 128.
    pal[2] = 0xFF000000u | (((ar + br + 1) / 2) << 16) | (((ag + bg + 1) / 2) << 8) |
             ((ab + bb + 1) / 2);
    pal[3] = 0;  // transparent black
  }
}

// Each texel has a 2-bit palette index, the first texel in the lowest bits of byte 4, so each
// index byte covers one row of four. A byte of 0xE4 selects entries 0, 1, 2, 3 from left to right.
void DecodeColourBlock(const uint8_t* block, bool allowThreeColour, uint32_t out[16]) {
  uint32_t pal[4];
  ColourPalette(block, allowThreeColour, pal);
  const uint32_t bits = uint32_t(block[4]) | (uint32_t(block[5]) << 8) | (uint32_t(block[6]) << 16) |
                        (uint32_t(block[7]) << 24);
  for (int i = 0; i < 16; ++i) out[i] = pal[(bits >> (2 * i)) & 3];
}

void DecodeDxt1(const uint8_t* block, uint32_t out[16]) { DecodeColourBlock(block, true, out); }

// The first 8 bytes hold a 4-bit alpha per texel and the last 8 an ordinary colour block.
void DecodeDxt3(const uint8_t* block, uint32_t out[16]) {
  DecodeColourBlock(block + 8, false, out);
  for (int i = 0; i < 16; ++i) {
    // Even texels use the low nibble and odd ones the high: texel 5 reads the high nibble of byte
    // 2.
    const uint32_t a4 = (block[i / 2] >> ((i & 1) * 4)) & 15;
    // Replaces the opaque alpha that the colour palette filled in; multiplying by 17 maps 15 to
    // 255 exactly.
    out[i] = (out[i] & 0x00FFFFFFu) | ((a4 * 17u) << 24);
  }
}

// Bytes 0 and 1 are alpha endpoints, bytes 2 to 7 hold sixteen 3-bit indices into the eight alphas
// derived from them, and the colour block follows at byte 8.
void DecodeDxt5(const uint8_t* block, uint32_t out[16]) {
  DecodeColourBlock(block + 8, false, out);
  const uint32_t a0 = block[0], a1 = block[1];
  uint32_t alpha[8];
  alpha[0] = a0;
  alpha[1] = a1;
  if (a0 > a1) {
    // Six steps between the endpoints, rounded to nearest: 255 and 0 give alpha[2] = 1533 / 7 =
    // 219 and alpha[7] = 258 / 7 = 36.
    for (uint32_t i = 1; i < 7; ++i) alpha[i + 1] = ((7 - i) * a0 + i * a1 + 3) / 7;
  } else {
    // Equal endpoints also come here. Only four steps are interpolated, which frees the last two
    // entries for exact 0 and 255: endpoints 0 and 255 give 51 for alpha[2] and 204 for alpha[5].
    for (uint32_t i = 1; i < 5; ++i) alpha[i + 1] = ((5 - i) * a0 + i * a1 + 2) / 5;
    alpha[6] = 0;
    alpha[7] = 255;
  }
  // Indices cross byte borders (texel 2 uses bits 6 to 8), so all 48 bits are gathered into one
  // 64-bit word first.
  uint64_t bits = 0;
  for (int i = 0; i < 6; ++i) bits |= uint64_t(block[2 + i]) << (8 * i);
  for (int i = 0; i < 16; ++i) {
    out[i] = (out[i] & 0x00FFFFFFu) | (alpha[(bits >> (3 * i)) & 7] << 24);
  }
}

}  // namespace

bool IsBlockCompressed(uint32_t format) {
  return format == kFmtDxt1 || format == kFmtDxt3 || format == kFmtDxt5;
}

// A new uncompressed format needs a case here as well as in DecodeRow and EncodeRow: the surface
// functions take a nonzero result as proof that the row converters know it.
uint32_t BytesPerPixel(uint32_t format) {
  switch (format) {
    case kFmtA8R8G8B8:
    case kFmtX8R8G8B8:
      return 4;
    case kFmtR8G8B8:
      return 3;
    case kFmtR5G6B5:
    case kFmtX1R5G5B5:
    case kFmtA1R5G5B5:
    case kFmtA4R4G4B4:
      return 2;
    case kFmtL8:
    case kFmtA8:
      return 1;
    default:
      return 0;
  }
}

uint32_t BytesPerBlock(uint32_t format) {
  if (format == kFmtDxt1) return 8;
  if (format == kFmtDxt3 || format == kFmtDxt5) return 16;
  return 0;
}

bool IsSupported(uint32_t format) { return BytesPerPixel(format) != 0 || BytesPerBlock(format) != 0; }

bool HasAlpha(uint32_t format) {
  switch (format) {
    case kFmtA8R8G8B8:
    case kFmtA1R5G5B5:
    case kFmtA4R4G4B4:
    case kFmtA8:
    case kFmtDxt1:  // the 3-colour mode can hold transparent texels
    case kFmtDxt3:
    case kFmtDxt5:
      return true;
    default:
      return false;
  }
}

// Writes *pitch only on success. Partial blocks count as whole ones: a DXT1 row 5 texels wide is 2
// blocks, or 16 bytes.
bool RowPitch(uint32_t format, uint32_t width, uint32_t* pitch) {
  if (width == 0) return false;
  uint64_t p;
  if (uint32_t bpp = BytesPerPixel(format)) {
    p = uint64_t(width) * bpp;
  } else if (uint32_t bpb = BytesPerBlock(format)) {
    p = (uint64_t(width) + 3) / 4 * bpb;
  } else {
    return false;
  }
  // The product is formed in 64 bits so that this test can see an overflow: 0x40000000 texels of 4
  // bytes make exactly 2^32 and are refused instead of wrapping to 0.
  if (p > 0xFFFFFFFFu) return false;
  *pitch = uint32_t(p);
  return true;
}

// The sum is 64-bit so that heights near the 32-bit limit do not wrap.
uint32_t RowCount(uint32_t format, uint32_t height) {
  return IsBlockCompressed(format) ? uint32_t((uint64_t(height) + 3) / 4) : height;
}

bool SurfaceSize(uint32_t format, uint32_t width, uint32_t height, uint64_t* bytes) {
  uint32_t pitch;
  // RowPitch is the check for zero width and unsupported formats; pitch has no value unless it
  // succeeds.
  if (height == 0 || !RowPitch(format, width, &pitch)) return false;
  *bytes = uint64_t(pitch) * RowCount(format, height);
  return true;
}

bool DecodeRow(uint32_t format, const uint8_t* src, uint32_t* dst, uint32_t count) {
  switch (format) {
    case kFmtA8R8G8B8:
      memcpy(dst, src, size_t(count) * 4);
      return true;
    case kFmtX8R8G8B8:
      for (uint32_t i = 0; i < count; ++i) {
        uint32_t v;
        // Copying through memcpy lets the source row sit at any alignment.
        memcpy(&v, src + 4 * i, 4);
        dst[i] = v | 0xFF000000u;
      }
      return true;
    case kFmtR8G8B8:
      for (uint32_t i = 0; i < count; ++i, src += 3) {
        dst[i] = 0xFF000000u | (uint32_t(src[2]) << 16) | (uint32_t(src[1]) << 8) | src[0];
      }
      return true;
    case kFmtR5G6B5:
      Decode565Row(src, dst, count);
      return true;
    case kFmtX1R5G5B5:
      // Setting the unused top bit makes the shared 1555 decoder return alpha 0xFF whatever the
      // stored bit was.
      for (uint32_t i = 0; i < count; ++i) dst[i] = Argb1555ToArgb(Load16(src + 2 * i) | 0x8000u);
      return true;
    case kFmtA1R5G5B5:
      for (uint32_t i = 0; i < count; ++i) dst[i] = Argb1555ToArgb(Load16(src + 2 * i));
      return true;
    case kFmtA4R4G4B4:
      for (uint32_t i = 0; i < count; ++i) dst[i] = Argb4444ToArgb(Load16(src + 2 * i));
      return true;
    case kFmtL8:
      // The multiplication repeats the grey byte in all three channels: 0x80 becomes 0x808080.
      for (uint32_t i = 0; i < count; ++i) dst[i] = 0xFF000000u | (uint32_t(src[i]) * 0x010101u);
      return true;
    case kFmtA8:
      for (uint32_t i = 0; i < count; ++i) dst[i] = uint32_t(src[i]) << 24;
      return true;
    default:
      return false;
  }
}

bool EncodeRow(uint32_t format, const uint32_t* src, uint8_t* dst, uint32_t count) {
  switch (format) {
    case kFmtA8R8G8B8:
      memcpy(dst, src, size_t(count) * 4);
      return true;
    case kFmtX8R8G8B8:
      for (uint32_t i = 0; i < count; ++i) {
        const uint32_t v = src[i] | 0xFF000000u;
        memcpy(dst + 4 * i, &v, 4);
      }
      return true;
    case kFmtR8G8B8:
      for (uint32_t i = 0; i < count; ++i, dst += 3) {
        dst[0] = uint8_t(src[i]);
        dst[1] = uint8_t(src[i] >> 8);
        dst[2] = uint8_t(src[i] >> 16);
      }
      return true;
    case kFmtR5G6B5:
      Encode565Row(src, dst, count);
      return true;
    case kFmtX1R5G5B5:
      // Forcing alpha to 0xFF makes the packer store the unused bit as 1.
      for (uint32_t i = 0; i < count; ++i) Store16(dst + 2 * i, ArgbTo1555(src[i] | 0xFF000000u));
      return true;
    case kFmtA1R5G5B5:
      // Only the top bit of alpha survives: 128 and above are stored as 1, 127 and below as 0.
      for (uint32_t i = 0; i < count; ++i) Store16(dst + 2 * i, ArgbTo1555(src[i]));
      return true;
    case kFmtA4R4G4B4:
      for (uint32_t i = 0; i < count; ++i) Store16(dst + 2 * i, ArgbTo4444(src[i]));
      return true;
    case kFmtL8:
      for (uint32_t i = 0; i < count; ++i) dst[i] = ArgbToL8(src[i]);
      return true;
    case kFmtA8:
      for (uint32_t i = 0; i < count; ++i) dst[i] = uint8_t(src[i] >> 24);
      return true;
    default:
      return false;
  }
}

bool DecodeBlock(uint32_t format, const uint8_t* block, uint32_t out[16]) {
  switch (format) {
    case kFmtDxt1:
      DecodeDxt1(block, out);
      return true;
    case kFmtDxt3:
      DecodeDxt3(block, out);
      return true;
    case kFmtDxt5:
      DecodeDxt5(block, out);
      return true;
    default:
      return false;
  }
}

// Pitches count bytes, so rows are addressed through a byte pointer and cast back for each row.
bool DecodeSurface(uint32_t format, const uint8_t* src, uint32_t srcPitch, uint32_t width,
                   uint32_t height, uint32_t* dst, uint32_t dstPitch) {
  if (width == 0 || height == 0 || !IsSupported(format)) return false;
  uint8_t* out = reinterpret_cast<uint8_t*>(dst);
  if (!IsBlockCompressed(format)) {
    for (uint32_t y = 0; y < height; ++y) {
      // The result can be ignored: the check above and the branch leave only formats that
      // DecodeRow handles.
      DecodeRow(format, src + size_t(y) * srcPitch,
                reinterpret_cast<uint32_t*>(out + size_t(y) * dstPitch), width);
    }
    return true;
  }
  const uint32_t bpb = BytesPerBlock(format);
  // Blocks are decoded whole into this scratch array and then clipped, so a surface whose size is
  // no multiple of 4 is not written past its edges.
  uint32_t texels[16];
  for (uint32_t by = 0; by < (height + 3) / 4; ++by) {
    const uint8_t* row = src + size_t(by) * srcPitch;
    const uint32_t rows = (height - by * 4) < 4 ? (height - by * 4) : 4;
    for (uint32_t bx = 0; bx < (width + 3) / 4; ++bx) {
      DecodeBlock(format, row + size_t(bx) * bpb, texels);
      // At a width of 5, the second block supplies a single column.
      const uint32_t cols = (width - bx * 4) < 4 ? (width - bx * 4) : 4;
      for (uint32_t y = 0; y < rows; ++y) {
        // A block is four texels of 4 bytes wide, hence the step of 16 bytes per block in the
        // output.
        memcpy(out + size_t(by * 4 + y) * dstPitch + size_t(bx) * 16, texels + 4 * y, cols * 4);
      }
    }
  }
  return true;
}

bool EncodeSurface(uint32_t format, const uint32_t* src, uint32_t srcPitch, uint32_t width,
                   uint32_t height, uint8_t* dst, uint32_t dstPitch) {
  // A zero texel size turns away block formats along with unknown ones, so EncodeRow below cannot
  // fail.
  if (width == 0 || height == 0 || BytesPerPixel(format) == 0) return false;
  const uint8_t* in = reinterpret_cast<const uint8_t*>(src);
  for (uint32_t y = 0; y < height; ++y) {
    EncodeRow(format, reinterpret_cast<const uint32_t*>(in + size_t(y) * srcPitch),
              dst + size_t(y) * dstPitch, width);
  }
  return true;
}

}  // namespace pixel
