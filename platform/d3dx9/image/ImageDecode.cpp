/*
 * Turns the bytes of an image file into a texture's chain of encoded levels, or reports what its
 * header says. DecodeTexture picks a path by the detected file type. The DDS path copies stored
 * levels or converts them through A8R8G8B8, while the stb path decodes one A8R8G8B8 picture and
 * builds the chain from it. Both work out their memory need from the header and compare it with
 * the limits before they decode pixels, then append levels to the caller's Texture from largest to
 * smallest. AppendLevels makes the halved levels for both paths, and a failure at any step ends
 * the decode.
 */
#include "ImageDecode.h"

#include <new>
#include <utility>

#include "ArgbImage.h"
#include "DdsReader.h"
#include "DxtEncode.h"
#include "FileSniff.h"
#include "StbImage.h"
#include "common/pixelformat.h"

namespace image {
namespace {

// Doubles p until it reaches v, so 100 gives 128, 64 stays 64 and 0 gives 1. v must not exceed
// 2^31, the largest power of two that p can hold.
uint32_t RoundUpPow2(uint32_t v) {
  uint32_t p = 1;
  while (p < v) p <<= 1;
  return p;
}

// Counts the levels by halving the larger side down to 1: 128x64 has 8, since 128 needs seven
// halvings. The smaller side reaches 1 earlier and stays there.
uint32_t FullChain(uint32_t w, uint32_t h) {
  uint32_t m = w > h ? w : h, n = 1;
  while (m > 1) {
    m >>= 1;
    ++n;
  }
  return n;
}

// Sums the encoded size of each level in 64 bits, holding a side at 1 once its shift gives 0. At 4
// bytes a texel, 4x2 takes 8 + 2 + 1 texels, or 44 bytes.
uint64_t ChainBytes(uint32_t format, uint32_t w, uint32_t h) {
  uint64_t total = 0;
  for (uint32_t i = 0, n = FullChain(w, h); i < n; ++i) {
    uint64_t bytes = 0;
    pixel::SurfaceSize(format, (w >> i) ? (w >> i) : 1, (h >> i) ? (h >> i) : 1, &bytes);
    total += bytes;
  }
  return total;
}

bool EncodeLevel(uint32_t format, const ArgbImage& src, Level* out) {
  out->width = int(src.width);
  out->height = int(src.height);
  uint64_t bytes;
  // The pitch has to be known before encoding, because EncodeSurface is given it as the
  // destination stride. The source stride is width * 4, as an ArgbImage has no padding between
  // rows.
  if (!pixel::RowPitch(format, src.width, &out->pitch) ||
      !pixel::SurfaceSize(format, src.width, src.height, &bytes)) {
    return false;
  }
  out->bytes.resize(size_t(bytes));
  if (pixel::IsBlockCompressed(format)) return EncodeDxt(format, src, out->bytes.data());
  return pixel::EncodeSurface(format, src.texels.data(), src.width * 4, src.width, src.height,
                              out->bytes.data(), out->pitch);
}

// Encodes `first` as the next level, then `count - 1` box-filtered halvings of it.
bool AppendLevels(uint32_t format, ArgbImage first, uint32_t count, Texture* out) {
  ArgbImage next;
  for (uint32_t i = 0; i < count; ++i) {
    if (i > 0) {
      HalveBox(first, &next);
      // The swap makes the new half the source of the next round and hands the old buffer back to
      // be overwritten, so two pictures are enough for a chain of any length.
      std::swap(first, next);
    }
    out->levels.emplace_back();
    if (!EncodeLevel(format, first, &out->levels.back())) return false;
  }
  return true;
}

// The limit applies to the rounded size: with a maximum of 6000, a side of 5000 fails because it
// becomes 8192. pw and ph are written even when the answer is false.
bool CheckTextureSize(uint32_t w, uint32_t h, const Limits& limits, uint32_t* pw, uint32_t* ph) {
  *pw = RoundUpPow2(w);
  *ph = RoundUpPow2(h);
  return *pw <= limits.maxDimension && *ph <= limits.maxDimension;
}

bool DecodeDdsTexture(const uint8_t* data, size_t size, const Limits& limits, Texture* out) {
  DdsFile dds;
  if (!ParseDds(data, size, limits.maxDimension, &dds)) return false;
  uint32_t pw, ph;
  if (!CheckTextureSize(dds.width, dds.height, limits, &pw, &ph)) return false;
  const uint32_t full = FullChain(pw, ph);
  // Stored levels are usable only if rounding changed neither side; otherwise their sizes do not
  // match those of the texture's chain.
  const bool keepLevels = pw == dds.width && ph == dds.height;
  const uint32_t fmt = dds.textureFormat;

  // Memory: the chain, plus the A8R8G8B8 working pictures when levels are converted or made.
  uint64_t need = ChainBytes(fmt, pw, ph);
  if (!keepLevels || !dds.direct) {
    // 4 bytes a texel for the decoded source level, and 8 for each rounded-up texel to cover the
    // working picture and its halved copy.
    need += uint64_t(dds.width) * dds.height * 4 + uint64_t(pw) * ph * 8;
  } else if (dds.mipLevels < full) {
    // Only the smallest stored level is decoded in this case. For 64x64 with 3 levels that is
    // level 2, 16x16, which adds 16 * 16 * 8 = 2048 bytes.
    const uint32_t last = dds.mipLevels - 1;
    const uint64_t w = (dds.width >> last) ? (dds.width >> last) : 1;
    const uint64_t h = (dds.height >> last) ? (dds.height >> last) : 1;
    need += w * h * 8;
  }
  if (need > limits.maxBytes) return false;

  out->format = fmt;
  out->srcFormat = dds.srcFormat;
  out->srcWidth = int(dds.width);
  out->srcHeight = int(dds.height);
  out->srcMipLevels = dds.mipLevels;
  out->fileFormat = kFileDds;

  ArgbImage work;
  if (!keepLevels) {
    ArgbImage src;
    if (!DecodeDdsLevel(dds, 0, &src)) return false;
    // Level 0 alone feeds the new chain; any smaller levels in the file are ignored.
    ResizeTriangle(src, pw, ph, &work);
    return AppendLevels(fmt, std::move(work), full, out);
  }
  for (uint32_t i = 0; i < dds.mipLevels; ++i) {
    if (dds.direct) {
      Level level;
      level.width = int((dds.width >> i) ? (dds.width >> i) : 1);
      level.height = int((dds.height >> i) ? (dds.height >> i) : 1);
      if (!pixel::RowPitch(fmt, uint32_t(level.width), &level.pitch)) return false;
      // levelOffset counts from the start of the file. The stored bytes are copied unchanged, with
      // no trip through A8R8G8B8, so DXT blocks are not compressed a second time.
      const uint8_t* p = data + dds.levelOffset[i];
      level.bytes.assign(p, p + dds.levelSize[i]);
      out->levels.push_back(std::move(level));
    } else {
      if (!DecodeDdsLevel(dds, i, &work)) return false;
      out->levels.emplace_back();
      if (!EncodeLevel(fmt, work, &out->levels.back())) return false;
    }
  }
  if (dds.mipLevels == full) return true;
  // The missing small levels are made from the smallest one the file has.
  ArgbImage smallest, half;
  if (!DecodeDdsLevel(dds, dds.mipLevels - 1, &smallest)) return false;
  HalveBox(smallest, &half);
  // half is already the first missing level. A 64x64 file with 3 of its 7 levels ends at 16x16, so
  // 4 are made here: 8x8, 4x4, 2x2 and 1x1.
  return AppendLevels(fmt, std::move(half), full - dds.mipLevels, out);
}

bool DecodeStbTexture(uint32_t fileFormat, const uint8_t* data, size_t size, const Limits& limits,
                      Texture* out) {
  uint32_t w, h;
  int channels;
  SourceFormat src;
  if (!SafeForStb(fileFormat, data, size) || !StbInfo(data, size, &w, &h, &channels)) return false;
  if (!SniffSourceFormat(fileFormat, data, size, channels, &src)) return false;
  const uint32_t maxDim = limits.maxDimension < kStbMaxDimension ? limits.maxDimension : kStbMaxDimension;
  if (w > maxDim || h > maxDim) return false;
  uint32_t pw, ph;
  if (!CheckTextureSize(w, h, limits, &pw, &ph)) return false;
  const uint32_t fmt = src.alpha ? pixel::kFmtA8R8G8B8 : pixel::kFmtX8R8G8B8;
  // stb's RGBA buffer and our copy, the resized and halved pictures, and the chain.
  const uint64_t need = uint64_t(w) * h * 8 + uint64_t(pw) * ph * 8 + ChainBytes(fmt, pw, ph);
  if (need > limits.maxBytes) return false;

  // stb's working buffers: compressed data gathered, inflated rows and the RGBA result (16-bit
  // PNGs twice over); generous for real files, a firm stop for ones that inflate without end.
  uint64_t allowance = uint64_t(size) * 4 + uint64_t(w) * h * 16 + (1u << 20);
  if (allowance > limits.maxBytes) allowance = limits.maxBytes;
  ArgbImage picture;
  if (!StbDecode(data, size, w, h, allowance, &picture)) return false;
  if (!src.alpha) {
    // Opaque alpha survives the resize and the halvings, since blending or averaging equal values
    // returns the same value.
    for (uint32_t& t : picture.texels) t |= 0xFF000000u;
  }
  out->format = fmt;
  out->srcFormat = src.format;
  out->srcWidth = int(w);
  out->srcHeight = int(h);
  out->srcMipLevels = 1;
  out->fileFormat = fileFormat;
  if (pw != w || ph != h) {
    ArgbImage resized;
    ResizeTriangle(picture, pw, ph, &resized);
    // Releases the unscaled picture before the chain is built, so its texels are not held while
    // the levels grow.
    picture = ArgbImage();
    return AppendLevels(fmt, std::move(resized), FullChain(pw, ph), out);
  }
  return AppendLevels(fmt, std::move(picture), FullChain(pw, ph), out);
}

}  // namespace

bool GetImageInfo(const uint8_t* data, size_t size, Info* out) {
  if (out == nullptr) return false;
  const uint32_t fileFormat = DetectFileFormat(data, size);
  if (fileFormat == kFileUnknown) return false;
  Info info;
  info.fileFormat = fileFormat;
  if (fileFormat == kFileDds) {
    DdsFile dds;
    // No pixels are decoded here, so the dimension cap is lifted and a file too large for
    // DecodeTexture can still be described.
    if (!ParseDds(data, size, 0xFFFFFFFFu, &dds)) return false;
    info.width = dds.width;
    info.height = dds.height;
    info.mipLevels = dds.mipLevels;
    info.format = dds.srcFormat;
  } else {
    int channels;
    SourceFormat src;
    if (!SafeForStb(fileFormat, data, size) || !StbInfo(data, size, &info.width, &info.height, &channels) ||
        !SniffSourceFormat(fileFormat, data, size, channels, &src)) {
      return false;
    }
    info.format = src.format;
  }
  *out = info;
  // info is copied out only after each check has passed, so a false answer leaves the caller's
  // *out as it was.
  return true;
}

bool DecodeTexture(const uint8_t* data, size_t size, Texture* out, const Limits& limits) {
  if (out == nullptr) return false;
  *out = Texture();
  if (data == nullptr || size == 0) return false;
  bool ok = false;
  try {
    const uint32_t fileFormat = DetectFileFormat(data, size);
    if (fileFormat == kFileDds) {
      ok = DecodeDdsTexture(data, size, limits, out);
    } else if (fileFormat != kFileUnknown) {
      ok = DecodeStbTexture(fileFormat, data, size, limits, out);
    }
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  // The decoders fill *out as they go, so a failure or bad_alloc at a late level would otherwise
  // leave the header fields and some levels behind.
  if (!ok) *out = Texture();
  return ok;
}

}  // namespace image
