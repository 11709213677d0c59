/*
 * Turns the bytes of a DDS file into a checked description of its levels, and a chosen level into
 * ARGB texels. ParseDds reads the header at fixed offsets, settles the texel layout from the
 * FourCC or the channel masks, then walks the mip chain and records where each level lies.
 * DecodeDdsLevel relies on those records and does not check the byte ranges again, so it needs a
 * DdsFile that ParseDds has filled. That description points into the caller's buffer without
 * owning it, so the buffer must outlive every decode.
 */
#include "DdsReader.h"

#include <string.h>

#include "common/pixelformat.h"

namespace image {
namespace {

constexpr uint32_t kHeaderSize = 124;
constexpr uint32_t kPixelFormatSize = 32;
// Level 0 starts at byte 128, after the 4 magic bytes and the 124-byte header.
constexpr size_t kDataOffset = 4 + kHeaderSize;
constexpr uint32_t kMaxDdsDimension = 65536;

// Header flags, pixel-format flags and caps2 bits we look at.
constexpr uint32_t kFlagDepth = 0x800000;
constexpr uint32_t kPfAlphaPixels = 0x1;
constexpr uint32_t kPfAlpha = 0x2;
constexpr uint32_t kPfFourCC = 0x4;
constexpr uint32_t kPfPaletteIndexed8 = 0x20;
constexpr uint32_t kPfRgb = 0x40;
constexpr uint32_t kPfLuminance = 0x20000;
constexpr uint32_t kCaps2CubeMap = 0x200;
constexpr uint32_t kCaps2Volume = 0x200000;

uint32_t Load32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Counts the levels down to 1x1 by halving the longer side: 256x64 gives 9, and 5x3 gives 3 (5, 2,
// 1).
uint32_t FullChain(uint32_t w, uint32_t h) {
  uint32_t m = w > h ? w : h, n = 1;
  while (m > 1) {
    m >>= 1;
    ++n;
  }
  return n;
}

struct KnownLayout {
  uint32_t bits, r, g, b, a;
  bool luminance;
  uint32_t format;
};

// The mask layouts D3D has a name for. A zero alpha mask here means "no alpha".
constexpr KnownLayout kKnown[] = {
    {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, false, pixel::kFmtA8R8G8B8},
    {32, 0xFF0000, 0xFF00, 0xFF, 0, false, pixel::kFmtX8R8G8B8},
    {32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, false, 32},  // A8B8G8R8
    {32, 0xFF, 0xFF00, 0xFF0000, 0, false, 33},           // X8B8G8R8
    {32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000, false, 35},  // A2R10G10B10
    {32, 0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000, false, 31},  // A2B10G10R10
    {24, 0xFF0000, 0xFF00, 0xFF, 0, false, pixel::kFmtR8G8B8},
    {16, 0xF800, 0x7E0, 0x1F, 0, false, pixel::kFmtR5G6B5},
    {16, 0x7C00, 0x3E0, 0x1F, 0x8000, false, pixel::kFmtA1R5G5B5},
    {16, 0x7C00, 0x3E0, 0x1F, 0, false, pixel::kFmtX1R5G5B5},
    {16, 0xF00, 0xF0, 0xF, 0xF000, false, pixel::kFmtA4R4G4B4},
    {16, 0xF00, 0xF0, 0xF, 0, false, 30},  // X4R4G4B4
    {16, 0xE0, 0x1C, 0x3, 0xFF00, false, 29},  // A8R3G3B2
    {8, 0xE0, 0x1C, 0x3, 0, false, 27},        // R3G3B2
    {8, 0xFF, 0, 0, 0, true, pixel::kFmtL8},
    {16, 0xFF, 0, 0, 0xFF00, true, pixel::kFmtA8L8},
    {16, 0xFFFF, 0, 0, 0, true, pixel::kFmtL16},
    {8, 0xF, 0, 0, 0xF0, true, 52},  // A4L4
    {8, 0, 0, 0, 0xFF, false, pixel::kFmtA8},
};

// Dividing out the low zeros leaves 2^n - 1 for an unbroken run, which shares no bit with its
// successor: 0x7E0 becomes 0x3F, and 0x3F & 0x40 is 0. A mask of 5 fails, as 5 & 6 is 4. The zero
// test must come first or the shifting loop would not end, and bits == 32 skips a shift that C++
// leaves undefined.
bool ContiguousWithin(uint32_t mask, uint32_t bits) {
  if (mask == 0) return true;
  if (bits < 32 && (mask >> bits) != 0) return false;
  while ((mask & 1) == 0) mask >>= 1;
  return (mask & (mask + 1)) == 0;
}

// Named formats left out here, such as R8G8B8, are converted on load, and so is 0, the value that
// stands when no known layout matched.
bool StoredDirectly(uint32_t format) {
  switch (format) {
    case pixel::kFmtA8R8G8B8:
    case pixel::kFmtX8R8G8B8:
    case pixel::kFmtR5G6B5:
    case pixel::kFmtX1R5G5B5:
    case pixel::kFmtA1R5G5B5:
    case pixel::kFmtA4R4G4B4:
    case pixel::kFmtL8:
    case pixel::kFmtA8:
      return true;
    default:
      return false;
  }
}

// Widens a masked channel to 8 bits, rounding to nearest.
struct Channel {
  uint32_t mask = 0, shift = 0;
  uint64_t max = 0;
  void Set(uint32_t m) {
    mask = m;
    shift = 0;
    max = 0;
    // An absent channel has no lowest set bit, so the search below would run past the width of the
    // mask.
    if (m == 0) return;
    while (((m >> shift) & 1) == 0) ++shift;
    max = uint64_t(m) >> shift;
  }
  // Adding max / 2 rounds to nearest: 16 in a 5-bit channel gives (16 * 255 + 15) / 31 = 132. The
  // product is 64-bit because a mask may be up to 32 bits wide. The early return also avoids
  // dividing by a zero max.
  uint32_t Get(uint32_t v, uint32_t absent) const {
    if (mask == 0) return absent;
    return uint32_t(((uint64_t((v & mask) >> shift) * 255) + max / 2) / max);
  }
};

}  // namespace

bool IsDds(const uint8_t* data, size_t size) {
  return data != nullptr && size >= 4 && memcmp(data, "DDS ", 4) == 0;
}

bool ParseDds(const uint8_t* data, size_t size, uint32_t maxDimension, DdsFile* out) {
  // Every header read below stays within the first 128 bytes, so this one size test covers them
  // all.
  if (!IsDds(data, size) || size < kDataOffset) return false;
  const uint8_t* h = data + 4;
  const uint32_t headerSize = Load32(h + 0), flags = Load32(h + 4);
  const uint32_t height = Load32(h + 8), width = Load32(h + 12);
  const uint32_t depth = Load32(h + 20), mipCount = Load32(h + 24);
  const uint8_t* pf = h + 72;
  const uint32_t pfSize = Load32(pf + 0), pfFlags = Load32(pf + 4), fourCC = Load32(pf + 8);
  const uint32_t bitCount = Load32(pf + 12);
  const uint32_t caps2 = Load32(h + 108);
  if (headerSize != kHeaderSize || pfSize != kPixelFormatSize) return false;
  // At the cap, a 65536x65536 level of 32-bit texels takes 2^34 bytes, which fits the 64-bit sums
  // but not 32-bit ones.
  if (maxDimension > kMaxDdsDimension) maxDimension = kMaxDdsDimension;  // keeps sizes in 64 bits
  if (width == 0 || height == 0 || width > maxDimension || height > maxDimension) return false;
  if ((caps2 & (kCaps2CubeMap | kCaps2Volume)) != 0) return false;
  // The depth field counts only when its flag is set; otherwise whatever it holds is ignored.
  if ((flags & kFlagDepth) != 0 && depth > 1) return false;

  // Filled locally and moved to the caller at the very end, so a refused file leaves *out
  // untouched.
  DdsFile dds;
  dds.width = width;
  dds.height = height;
  dds.data = data;
  // The FourCC flag wins over the other format flags: bit count and masks are not looked at in
  // this branch.
  if (pfFlags & kPfFourCC) {
    if (fourCC != pixel::kFmtDxt1 && fourCC != pixel::kFmtDxt3 && fourCC != pixel::kFmtDxt5) return false;
    dds.srcFormat = dds.textureFormat = fourCC;
    dds.direct = true;
  } else {
    if (pfFlags & kPfPaletteIndexed8) return false;
    if (bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32) return false;
    dds.bitCount = bitCount;
    dds.luminance = (pfFlags & kPfLuminance) != 0;
    const bool rgb = (pfFlags & kPfRgb) != 0;
    const bool hasAlpha = (pfFlags & (kPfAlphaPixels | kPfAlpha)) != 0;
    if (!rgb && !dds.luminance && !(pfFlags & kPfAlpha)) return false;
    // Masks are read only for channels the flags announce. Leftover values in the other fields
    // would otherwise spoil the exact match against kKnown.
    if (rgb || dds.luminance) dds.masks[0] = Load32(pf + 16);
    if (rgb) {
      dds.masks[1] = Load32(pf + 20);
      dds.masks[2] = Load32(pf + 24);
    }
    // Without an alpha flag this mask stays 0, so a 32-bit file with a stale 0xFF000000 here is
    // taken as X8R8G8B8.
    if (hasAlpha) dds.masks[3] = Load32(pf + 28);
    if (dds.masks[0] == 0 && dds.masks[1] == 0 && dds.masks[2] == 0 && dds.masks[3] == 0) return false;
    for (uint32_t m : dds.masks) {
      if (!ContiguousWithin(m, bitCount)) return false;
    }
    for (const KnownLayout& k : kKnown) {
      if (k.bits == bitCount && k.luminance == dds.luminance && k.r == dds.masks[0] &&
          k.g == dds.masks[1] && k.b == dds.masks[2] && k.a == dds.masks[3]) {
        dds.srcFormat = k.format;
        break;
      }
    }
    dds.direct = StoredDirectly(dds.srcFormat);
    // Layouts that need conversion become 32-bit, with an alpha channel only if the file has an
    // alpha mask.
    dds.textureFormat = dds.direct ? dds.srcFormat
                                   : (dds.masks[3] ? uint32_t(pixel::kFmtA8R8G8B8) : uint32_t(pixel::kFmtX8R8G8B8));
  }

  const uint32_t full = FullChain(width, height);
  dds.mipLevels = mipCount == 0 ? 1 : (mipCount > full ? full : mipCount);
  size_t offset = kDataOffset;
  for (uint32_t i = 0; i < dds.mipLevels; ++i) {
    // Each side stops at 1 on its own: 8x2 goes on to 4x1, 2x1 and 1x1.
    const uint32_t w = (width >> i) ? (width >> i) : 1, hh = (height >> i) ? (height >> i) : 1;
    uint64_t bytes = 0;
    if (pfFlags & kPfFourCC) {
      if (!pixel::SurfaceSize(fourCC, w, hh, &bytes)) return false;
    } else {
      bytes = (uint64_t(w) * bitCount + 7) / 8 * hh;
    }
    // The offset starts at or below size and grows only by amounts that passed this test, so the
    // unsigned subtraction cannot wrap.
    if (bytes > size - offset) return false;
    dds.levelOffset.push_back(offset);
    dds.levelSize.push_back(size_t(bytes));
    offset += size_t(bytes);
  }
  *out = std::move(dds);
  return true;
}

bool DecodeDdsLevel(const DdsFile& dds, uint32_t level, ArgbImage* out) {
  if (level >= dds.levelOffset.size()) return false;
  const uint32_t w = (dds.width >> level) ? (dds.width >> level) : 1;
  const uint32_t h = (dds.height >> level) ? (dds.height >> level) : 1;
  const uint8_t* src = dds.data + dds.levelOffset[level];
  out->width = w;
  out->height = h;
  out->texels.assign(size_t(w) * h, 0);
  // Everything else, including known but converted layouts, is unpacked through its masks below.
  if (pixel::IsBlockCompressed(dds.srcFormat) || dds.direct) {
    uint32_t pitch;
    if (!pixel::RowPitch(dds.srcFormat, w, &pitch)) return false;
    return pixel::DecodeSurface(dds.srcFormat, src, pitch, w, h, out->texels.data(), w * 4);
  }
  Channel ch[4];
  for (int i = 0; i < 4; ++i) ch[i].Set(dds.masks[i]);
  const uint32_t bytesPer = dds.bitCount / 8;
  // Equals the row size ParseDds used, since the bit count is a multiple of 8 here.
  const size_t pitch = size_t(w) * bytesPer;
  for (uint32_t y = 0; y < h; ++y) {
    const uint8_t* row = src + y * pitch;
    uint32_t* dst = out->texels.data() + size_t(y) * w;
    for (uint32_t x = 0; x < w; ++x) {
      uint32_t v = 0;
      // Gathers the texel low byte first, the byte order the masks are defined for.
      for (uint32_t b = 0; b < bytesPer; ++b) v |= uint32_t(row[x * bytesPer + b]) << (8 * b);
      // Missing alpha reads as opaque, while missing colour channels read as 0.
      const uint32_t a = ch[3].Get(v, 255);
      uint32_t r, g, bl;
      if (dds.luminance) {
        r = g = bl = ch[0].Get(v, 0);
      } else {
        r = ch[0].Get(v, 0);
        g = ch[1].Get(v, 0);
        bl = ch[2].Get(v, 0);
      }
      dst[x] = (a << 24) | (r << 16) | (g << 8) | bl;
    }
  }
  return true;
}

}  // namespace image
