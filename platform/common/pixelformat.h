// Texel formats the platform stores in surfaces and textures, and the conversions between them
// and 32-bit A8R8G8B8 (a uint32_t 0xAARRGGBB; in memory on our little-endian hosts the bytes are
// B, G, R, A, exactly as a D3DFMT_A8R8G8B8 surface stores them).
//
// The enum values are the Direct3D 9 D3DFMT numbers, so a format can be handed across the API
// unchanged; this header deliberately does not include d3d9.h.
//
// Conversions, chosen to match what the device shows on screen:
//  - narrowing 8 -> n bits rounds to nearest: v_n = (v8 * max_n + 127) / 255;
//  - widening n -> 8 bits rounds to nearest: v8 = (v_n * 255 + max_n / 2) / max_n, i.e.
//    round(v*255/31) and round(v*255/63); 4-bit values widen as v*17 (exact);
//  - formats without alpha (X8R8G8B8, R5G6B5, X1R5G5B5, R8G8B8, L8) decode with alpha 0xFF and
//    encode their unused X bits as 1s; A8 decodes with colour 0 (what D3D9 samples from it);
//  - DXT1/3/5 decode by the usual block rules (DXT1 with its 3-colour + transparent-black mode
//    when colour0 <= colour1; DXT3/5 always use the 4-colour mode).
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace pixel {

constexpr uint32_t FourCC(char a, char b, char c, char d) {
  return uint32_t(uint8_t(a)) | (uint32_t(uint8_t(b)) << 8) | (uint32_t(uint8_t(c)) << 16) |
         (uint32_t(uint8_t(d)) << 24);
}

enum PixelFormat : uint32_t {
  kFmtUnknown = 0,
  kFmtR8G8B8 = 20,
  kFmtA8R8G8B8 = 21,
  kFmtX8R8G8B8 = 22,
  kFmtR5G6B5 = 23,
  kFmtX1R5G5B5 = 24,
  kFmtA1R5G5B5 = 25,
  kFmtA4R4G4B4 = 26,
  kFmtA8 = 28,
  kFmtP8 = 41,  // only ever reported as a source format; never stored
  kFmtL8 = 50,
  kFmtA8L8 = 51,           // source format only
  kFmtA16B16G16R16 = 36,   // source format only
  kFmtL16 = 81,            // source format only
  kFmtDxt1 = FourCC('D', 'X', 'T', '1'),
  kFmtDxt3 = FourCC('D', 'X', 'T', '3'),
  kFmtDxt5 = FourCC('D', 'X', 'T', '5'),
};

// True for the formats this module can size, decode and encode (the storable ones above).
bool IsSupported(uint32_t format);
// True for DXT1/3/5: they are stored as 4x4 blocks.
bool IsBlockCompressed(uint32_t format);
bool HasAlpha(uint32_t format);

// Bytes per texel for the uncompressed formats, 0 for block formats and unknown ones.
uint32_t BytesPerPixel(uint32_t format);
// Bytes per 4x4 block (8 for DXT1, 16 for DXT3/5), 0 otherwise.
uint32_t BytesPerBlock(uint32_t format);

// Bytes from one row to the next for a surface of this width, tightly packed; for block
// formats one "row" is a row of 4x4 blocks. Returns false for an unsupported format, a zero
// width, or a pitch that would not fit in 32 bits.
bool RowPitch(uint32_t format, uint32_t width, uint32_t* pitch);
// Number of pitch-sized rows a surface of this height has ((h + 3) / 4 for block formats).
uint32_t RowCount(uint32_t format, uint32_t height);
// Bytes of a tightly packed w x h surface. False on unsupported formats or zero sizes.
bool SurfaceSize(uint32_t format, uint32_t width, uint32_t height, uint64_t* bytes);

// Whole-surface conversions. `src`/`dst` point at the first row; pitches are in bytes and may be
// larger than the packed pitch. Returns false (writing nothing) for an unsupported format or zero
// size. The caller guarantees the buffers hold `height` rows (RowCount rows for block formats).
bool DecodeSurface(uint32_t format, const uint8_t* src, uint32_t srcPitch, uint32_t width,
                   uint32_t height, uint32_t* dst, uint32_t dstPitch);
// Encoding into block formats is not offered here (see the image loader's DXT encoder).
bool EncodeSurface(uint32_t format, const uint32_t* src, uint32_t srcPitch, uint32_t width,
                   uint32_t height, uint8_t* dst, uint32_t dstPitch);

// One row of an uncompressed format. False for block or unsupported formats.
bool DecodeRow(uint32_t format, const uint8_t* src, uint32_t* dst, uint32_t count);
bool EncodeRow(uint32_t format, const uint32_t* src, uint8_t* dst, uint32_t count);

// One 4x4 block to 16 A8R8G8B8 texels in row order. False for non-block formats.
bool DecodeBlock(uint32_t format, const uint8_t* block, uint32_t out[16]);

// ---- the hot single-texel conversions, inline for the rasteriser and Present ----

namespace detail {
struct Tables {
  uint8_t to5[256];
  uint8_t to6[256];
  uint8_t to4[256];
  uint8_t from5[32];
  uint8_t from6[64];
};
extern const Tables kTables;
}  // namespace detail

inline uint16_t ArgbTo565(uint32_t c) {
  const detail::Tables& t = detail::kTables;
  return uint16_t((t.to5[(c >> 16) & 0xFF] << 11) | (t.to6[(c >> 8) & 0xFF] << 5) |
                  t.to5[c & 0xFF]);
}

inline uint32_t Rgb565ToArgb(uint16_t v) {
  const detail::Tables& t = detail::kTables;
  return 0xFF000000u | (uint32_t(t.from5[v >> 11]) << 16) | (uint32_t(t.from6[(v >> 5) & 63]) << 8) |
         t.from5[v & 31];
}

inline uint16_t ArgbTo1555(uint32_t c) {
  const detail::Tables& t = detail::kTables;
  return uint16_t(((c >> 31) << 15) | (t.to5[(c >> 16) & 0xFF] << 10) |
                  (t.to5[(c >> 8) & 0xFF] << 5) | t.to5[c & 0xFF]);
}

inline uint32_t Argb1555ToArgb(uint16_t v) {
  const detail::Tables& t = detail::kTables;
  return ((v & 0x8000u) ? 0xFF000000u : 0u) | (uint32_t(t.from5[(v >> 10) & 31]) << 16) |
         (uint32_t(t.from5[(v >> 5) & 31]) << 8) | t.from5[v & 31];
}

inline uint16_t ArgbTo4444(uint32_t c) {
  const detail::Tables& t = detail::kTables;
  return uint16_t((t.to4[c >> 24] << 12) | (t.to4[(c >> 16) & 0xFF] << 8) |
                  (t.to4[(c >> 8) & 0xFF] << 4) | t.to4[c & 0xFF]);
}

inline uint32_t Argb4444ToArgb(uint16_t v) {
  return (uint32_t((v >> 12) & 15) * 17u << 24) | (uint32_t((v >> 8) & 15) * 17u << 16) |
         (uint32_t((v >> 4) & 15) * 17u << 8) | (uint32_t(v & 15) * 17u);
}

// Luminance from colour for encoding into L8: Rec.601 weights (77, 150, 29) / 256, rounded.
inline uint8_t ArgbToL8(uint32_t c) {
  return uint8_t((((c >> 16) & 0xFF) * 77u + ((c >> 8) & 0xFF) * 150u + (c & 0xFF) * 29u + 128u) >> 8);
}

}  // namespace pixel
