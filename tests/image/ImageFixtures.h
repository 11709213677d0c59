// Small image files built in memory, so each test shows the one property it is about.
#pragma once

#include <stdint.h>
#include <string.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace fixtures {

// Low byte first, as BMP, DDS and TGA store numbers. Bits above the 16th are dropped.
inline void Put16(std::vector<uint8_t>* v, uint32_t x) {
  v->push_back(uint8_t(x));
  v->push_back(uint8_t(x >> 8));
}
inline void Put32(std::vector<uint8_t>* v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v->push_back(uint8_t(x >> (8 * i)));
}
// High byte first, the order PNG uses for its lengths, sizes and checksums.
inline void PutBe32(std::vector<uint8_t>* v, uint32_t x) {
  for (int i = 3; i >= 0; --i) v->push_back(uint8_t(x >> (8 * i)));
}

// A bottom-up BMP; `argb` is given top row first. 24-bit, or 32-bit BI_RGB, or 32-bit
// BI_BITFIELDS with an alpha mask (in a 108-byte V4 header).
enum class BmpKind { kRgb24, kRgb32, kBitfieldsAlpha32 };
// argb must hold at least w * h texels; nothing here checks it. The 24-bit kind drops alpha.
inline std::vector<uint8_t> MakeBmp(int w, int h, const std::vector<uint32_t>& argb, BmpKind kind) {
  const int bits = kind == BmpKind::kRgb24 ? 24 : 32;
  const uint32_t infoSize = kind == BmpKind::kBitfieldsAlpha32 ? 108 : 40;
  // BMP rows are padded to a multiple of four bytes: 5 texels at 24 bits are 15 bytes, stored as
  // 16.
  const uint32_t pitch = (uint32_t(w) * bits / 8 + 3) & ~3u;
  // Pixels start after the 14-byte file header and the info header, at 54 or 122.
  const uint32_t offset = 14 + infoSize;
  std::vector<uint8_t> f = {'B', 'M'};
  Put32(&f, offset + pitch * h);
  Put32(&f, 0);
  Put32(&f, offset);
  Put32(&f, infoSize);
  Put32(&f, uint32_t(w));
  // A positive height marks the rows as bottom-up, which is why the loop below writes the last row
  // first.
  Put32(&f, uint32_t(h));
  Put16(&f, 1);
  Put16(&f, uint32_t(bits));
  Put32(&f, kind == BmpKind::kBitfieldsAlpha32 ? 3 : 0);
  Put32(&f, pitch * h);
  Put32(&f, 2835);
  Put32(&f, 2835);
  Put32(&f, 0);
  Put32(&f, 0);
  // Extends the 40-byte header to the 108 announced in infoSize: 16 bytes of masks and 52 of
  // zeros. Changing one without the other would shift the pixels away from offset.
  if (kind == BmpKind::kBitfieldsAlpha32) {
    Put32(&f, 0x00FF0000);
    Put32(&f, 0x0000FF00);
    Put32(&f, 0x000000FF);
    Put32(&f, 0xFF000000);
    for (int i = 0; i < 13; ++i) Put32(&f, 0);  // colour space, end points, gamma
  }
  for (int y = h - 1; y >= 0; --y) {
    const size_t start = f.size();
    for (int x = 0; x < w; ++x) {
      const uint32_t c = argb[size_t(y) * w + x];
      f.push_back(uint8_t(c));
      f.push_back(uint8_t(c >> 8));
      f.push_back(uint8_t(c >> 16));
      if (bits == 32) f.push_back(uint8_t(c >> 24));
    }
    while (f.size() - start < pitch) f.push_back(0);
  }
  return f;
}

// A DDS header (128 bytes incl. magic) followed by `payload`.
struct DdsFields {
  // The defaults describe a 4x4 compressed texture, but fourCC still has to be set. Fields are
  // written as given, so a test can build an inconsistent header; headerSize changes only the
  // stored number, not the bytes written.
  uint32_t width = 4, height = 4, mipCount = 0;
  uint32_t pfFlags = 0x4;  // FOURCC
  uint32_t fourCC = 0;
  uint32_t bitCount = 0;
  uint32_t masks[4] = {0, 0, 0, 0};
  uint32_t caps2 = 0;
  uint32_t headerSize = 124;
};
// Needs at least four characters. The first goes in the low byte, so Put32 writes the code in
// reading order: "DXT5" is 0x35545844 and comes out as D, X, T, 5.
inline uint32_t FourCC(const char* s) {
  return uint32_t(uint8_t(s[0])) | (uint32_t(uint8_t(s[1])) << 8) | (uint32_t(uint8_t(s[2])) << 16) |
         (uint32_t(uint8_t(s[3])) << 24);
}
// The payload is appended as it is, without comparing its length with the size, format or level
// count in the header.
inline std::vector<uint8_t> MakeDds(const DdsFields& s, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> f = {'D', 'D', 'S', ' '};
  Put32(&f, s.headerSize);
  // The 0x20000 flag announces the level count, so it is set only when mipCount isn't 0.
  Put32(&f, 0x1007 | (s.mipCount ? 0x20000u : 0u));
  // Height comes before width in a DDS header; swapping them would go unnoticed with square
  // textures.
  Put32(&f, s.height);
  Put32(&f, s.width);
  Put32(&f, 0);
  Put32(&f, 0);
  Put32(&f, s.mipCount);
  for (int i = 0; i < 11; ++i) Put32(&f, 0);
  // Opens the pixel format block, whose 32 bytes are this size field, the flags, the code, the bit
  // count and four masks.
  Put32(&f, 32);
  Put32(&f, s.pfFlags);
  Put32(&f, s.fourCC);
  Put32(&f, s.bitCount);
  for (uint32_t m : s.masks) Put32(&f, m);
  Put32(&f, 0x1000);
  Put32(&f, s.caps2);
  Put32(&f, 0);
  Put32(&f, 0);
  Put32(&f, 0);
  f.insert(f.end(), payload.begin(), payload.end());
  return f;
}

// The length counts only the data, while the checksum covers the type and the data. That's why
// start is taken after the length is written.
inline void PngChunk(std::vector<uint8_t>* f, const char* type, const std::vector<uint8_t>& data) {
  PutBe32(f, uint32_t(data.size()));
  const size_t start = f->size();
  f->insert(f->end(), type, type + 4);
  f->insert(f->end(), data.begin(), data.end());
  PutBe32(f, uint32_t(crc32(0, f->data() + start, uInt(f->size() - start))));
}

// An 8-bit PNG: colour type 2 (RGB), 6 (RGBA) or 3 (palette, with `trns` alpha values if given).
// `texels` holds RGB/RGBA bytes or palette indices, rows top first.
inline std::vector<uint8_t> MakePng(int w, int h, int colourType, const std::vector<uint8_t>& texels,
                                    const std::vector<uint8_t>& palette = {},
                                    const std::vector<uint8_t>& trns = {}) {
  // Palette images use one byte per texel, the index. texels must hold w * h * channels bytes.
  const int channels = colourType == 2 ? 3 : colourType == 6 ? 4 : 1;
  std::vector<uint8_t> f = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<uint8_t> ihdr;
  PutBe32(&ihdr, uint32_t(w));
  PutBe32(&ihdr, uint32_t(h));
  ihdr.insert(ihdr.end(), {8, uint8_t(colourType), 0, 0, 0});
  PngChunk(&f, "IHDR", ihdr);
  // PNG requires this order: the palette before its alpha values, and both before the image data.
  if (!palette.empty()) PngChunk(&f, "PLTE", palette);
  if (!trns.empty()) PngChunk(&f, "tRNS", trns);
  std::vector<uint8_t> raw;
  for (int y = 0; y < h; ++y) {
    // Each row starts with its own filter byte, so a 3x5 RGBA image has 5 * (1 + 12) = 65 bytes
    // before compression.
    raw.push_back(0);  // filter: none
    raw.insert(raw.end(), texels.begin() + size_t(y) * w * channels,
               texels.begin() + size_t(y + 1) * w * channels);
  }
  // compressBound gives the worst-case size; compress then replaces packedSize with the real one.
  // Without the resize the chunk would carry unused bytes after the stream.
  uLongf packedSize = compressBound(uLong(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  compress(packed.data(), &packedSize, raw.data(), uLong(raw.size()));
  packed.resize(packedSize);
  PngChunk(&f, "IDAT", packed);
  PngChunk(&f, "IEND", {});
  return f;
}

// An uncompressed true-colour TGA (24 or 32 bit, the latter with 8 alpha bits), top-left origin.
inline std::vector<uint8_t> MakeTga(int w, int h, int bits, const std::vector<uint32_t>& argb) {
  // The 2 selects uncompressed true-colour. These 12 bytes, the two sizes, the depth and the
  // descriptor make up the 18-byte header.
  std::vector<uint8_t> f = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Put16(&f, uint32_t(w));
  Put16(&f, uint32_t(h));
  f.push_back(uint8_t(bits));
  // 0x20 puts the origin at the top left, so texels are written in the order given. The low bits
  // hold the alpha depth, making 0x28 for 32-bit images.
  f.push_back(uint8_t(0x20 | (bits == 32 ? 8 : 0)));
  for (uint32_t c : argb) {
    f.push_back(uint8_t(c));
    f.push_back(uint8_t(c >> 8));
    f.push_back(uint8_t(c >> 16));
    if (bits == 32) f.push_back(uint8_t(c >> 24));
  }
  return f;
}

}  // namespace fixtures
