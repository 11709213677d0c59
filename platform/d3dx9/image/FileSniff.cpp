/*
 * Recognises picture files by their bytes and works out which D3D format their texels correspond
 * to, without decoding them. DetectFileFormat names the container, and its answer selects the
 * header parser in SniffSourceFormat and the check in SafeForStb. The parsers read headers
 * straight from the buffer, and also refuse some files too short for the texels they announce. The
 * JPEG check walks the marker segments and tests that Huffman tables fit inside theirs.
 */
#include "FileSniff.h"

#include <string.h>

#include "ImageDecode.h"
#include "common/pixelformat.h"

namespace image {
namespace {

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint32_t Be32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// TGA has no leading signature, so this judges whether the image type, palette flag and texel
// depth make sense together.
bool PlausibleTga(const uint8_t* d, size_t size) {
  if (size < 18) return false;
  const uint8_t mapType = d[1], type = d[2], bpp = d[16];
  if (mapType > 1) return false;
  switch (type) {
    case 1:
    case 9:
      return mapType == 1 && bpp == 8;
    case 2:
    case 10:
      return bpp == 15 || bpp == 16 || bpp == 24 || bpp == 32;
    case 3:
    case 11:
      return bpp == 8 || bpp == 16;
    default:
      return false;
  }
}

bool SniffBmp(const uint8_t* d, size_t size, SourceFormat* out) {
  // 30 bytes cover the file header, the size field and all fields of the 12-byte header variant;
  // the 40-byte variant needs 54.
  if (size < 14 + 16) return false;
  const uint32_t infoSize = Le32(d + 14);
  uint32_t bits, compression = 0;
  int64_t width, height;
  if (infoSize == 12) {
    width = Le16(d + 18);
    height = Le16(d + 20);
    bits = Le16(d + 24);
  } else if (infoSize >= 40 && size >= 14 + 40) {
    width = int32_t(Le32(d + 18));
    height = int32_t(Le32(d + 22));
    bits = Le16(d + 28);
    compression = Le32(d + 30);
  } else {
    return false;
  }
  // stb reads missing bytes as zeros; a file cut short is refused here instead.
  if (height < 0) height = -height;
  if (width <= 0 || height == 0 || width > 65535 || height > 65535 || bits == 0 || bits > 32) return false;
  if (compression == 0 || compression == 3) {
    // Rows are padded to 4 bytes: 3 texels of 24 bits give (72 + 31) / 32 * 4 = 12.
    const uint64_t pitch = (uint64_t(width) * bits + 31) / 32 * 4;
    // The texel offset is compared with size first, so the subtraction after it cannot wrap.
    if (Le32(d + 10) > size || pitch * uint64_t(height) > size - Le32(d + 10)) return false;
  }
  // Masks follow a 40-byte header for BI_BITFIELDS (3) / BI_ALPHABITFIELDS (6), and sit inside
  // the larger headers.
  uint32_t r = 0, g = 0, a = 0;
  const bool bitfields = compression == 3 || compression == 6;
  if (bitfields || infoSize >= 56) {
    if (size >= 14 + 40 + 12) {
      r = Le32(d + 54);
      g = Le32(d + 58);
    }
    // Byte 66 holds an alpha mask only for compression 6 or a header of at least 56 bytes. After a
    // plain 40-byte header with three masks it may already be texel data.
    if ((compression == 6 || infoSize >= 56) && size >= 14 + 40 + 16) a = Le32(d + 66);
  }
  if (!bitfields) a = 0;  // BI_RGB ignores any masks a large header carries
  out->alpha = a != 0;
  switch (bits) {
    case 1:
    case 4:
    case 8:
      // Palette indices of 1 or 4 bits are reported as 8-bit ones too.
      out->format = pixel::kFmtP8;
      out->alpha = false;
      return true;
    case 16:
      if (bitfields && r == 0xF800 && g == 0x7E0) out->format = pixel::kFmtR5G6B5;
      else if (a == 0x8000) out->format = pixel::kFmtA1R5G5B5;
      else if (a == 0xF000) out->format = pixel::kFmtA4R4G4B4;
      else out->format = pixel::kFmtX1R5G5B5;
      return true;
    case 24:
      out->format = pixel::kFmtR8G8B8;
      out->alpha = false;
      return true;
    case 32:
      out->format = out->alpha ? pixel::kFmtA8R8G8B8 : pixel::kFmtX8R8G8B8;
      return true;
    default:
      return false;
  }
}

bool SniffPng(const uint8_t* d, size_t size, SourceFormat* out) {
  // 29 bytes reach to the end of the IHDR data, which must be the first chunk, so depth and colour
  // type sit at bytes 24 and 25.
  if (size < 8 + 8 + 13 || Be32(d + 8) != 13 || memcmp(d + 12, "IHDR", 4) != 0) return false;
  const uint8_t depth = d[24], colourType = d[25];
  // Transparency comes as a tRNS chunk somewhere before the image data.
  bool trns = false;
  size_t pos = 8;
  // A chunk is 12 bytes plus its data: length, type and CRC. The length test below keeps pos at or
  // under size, so the subtraction cannot wrap.
  while (size - pos >= 12) {
    const uint32_t len = Be32(d + pos);
    const uint8_t* type = d + pos + 4;
    if (memcmp(type, "tRNS", 4) == 0) trns = true;
    if (memcmp(type, "IDAT", 4) == 0 || memcmp(type, "IEND", 4) == 0) break;
    // A chunk running past the end stops the search, and what was found so far still counts.
    if (len > size - pos - 12) break;
    pos += 12 + size_t(len);
  }
  const bool wide = depth == 16;
  switch (colourType) {
    case 0:
      out->format = wide ? pixel::kFmtL16 : pixel::kFmtL8;
      out->alpha = trns;
      return true;
    case 2:
      // D3D9 has no 16-bit three-channel format, so wide RGB shares the four-channel one and the
      // alpha flag tells them apart.
      out->format = wide ? pixel::kFmtA16B16G16R16 : pixel::kFmtX8R8G8B8;
      out->alpha = trns;
      return true;
    case 3:
      out->format = pixel::kFmtP8;
      out->alpha = trns;
      return true;
    case 4:
      out->format = wide ? pixel::kFmtA16B16G16R16 : pixel::kFmtA8L8;
      out->alpha = true;
      return true;
    case 6:
      out->format = wide ? pixel::kFmtA16B16G16R16 : pixel::kFmtA8R8G8B8;
      out->alpha = true;
      return true;
    default:
      return false;
  }
}

bool SniffTga(const uint8_t* d, size_t size, SourceFormat* out) {
  if (!PlausibleTga(d, size)) return false;
  // The low four bits of the descriptor byte give the number of attribute bits per texel.
  const uint8_t type = d[2], bpp = d[16], alphaBits = d[17] & 15;
  // Uncompressed files must hold every texel (stb would read the missing ones as zeros).
  if (type < 8) {
    // Palette entries round up to whole bytes: 256 entries of 24 bits take 768. Types from 9 up
    // are run-length coded, so their size can't be derived from the header.
    const uint64_t mapBytes = d[1] ? uint64_t(Le16(d + 5)) * ((d[7] + 7u) / 8u) : 0;
    const uint64_t texels = uint64_t(Le16(d + 12)) * Le16(d + 14) * ((bpp + 7u) / 8u);
    if (18 + uint64_t(d[0]) + mapBytes + texels > size) return false;
  }
  switch (type) {
    case 1:
    case 9:
      out->format = pixel::kFmtP8;
      out->alpha = d[7] == 32;  // palette entries with alpha
      return true;
    case 2:
    case 10:
      if (bpp == 24) {
        out->format = pixel::kFmtR8G8B8;
        out->alpha = false;
      } else if (bpp == 32) {
        // A 32-bit file that declares no attribute bits has its fourth byte treated as padding.
        out->alpha = alphaBits != 0;
        out->format = out->alpha ? pixel::kFmtA8R8G8B8 : pixel::kFmtX8R8G8B8;
      } else {
        // stb reads 15/16-bit TGA texels as plain RGB, so the attribute bit is not kept.
        out->format = alphaBits ? pixel::kFmtA1R5G5B5 : pixel::kFmtX1R5G5B5;
        out->alpha = false;
      }
      return true;
    default:  // 3, 11: grey
      out->format = bpp == 16 ? pixel::kFmtA8L8 : pixel::kFmtL8;
      out->alpha = bpp == 16;
      return true;
  }
}

uint16_t Be16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }

// One segment may hold several tables in a row. Each has a class-and-id byte, 16 counts and as
// many symbols as the counts add up to, so counts totalling 12 make a table of 29 bytes.
bool HuffmanTablesFit(const uint8_t* d, size_t size) {
  size_t p = 0;
  while (p < size) {
    if (size - p < 17) return false;
    if ((d[p] >> 4) > 1 || (d[p] & 15) > 3) return false;
    size_t codes = 0;
    for (int i = 1; i <= 16; ++i) codes += d[p + i];
    // Symbols are single bytes, so a table has at most 256, though the counts alone could add up
    // to 4080.
    if (codes > 256 || codes > size - p - 17) return false;
    p += 17 + codes;
  }
  return true;
}

// Needs at least the two SOI bytes that DetectFileFormat has matched, as the walk starts behind
// them. Every advance of p is bounded by the bytes left, which keeps size - p from wrapping.
bool JpegStructureOk(const uint8_t* d, size_t size) {
  size_t p = 2;  // after SOI
  for (;;) {
    if (size - p < 2) return false;
    if (d[p] != 0xFF) return false;
    const uint8_t m = d[p + 1];
    if (m == 0xFF) {  // fill byte before a marker
      ++p;
      continue;
    }
    p += 2;
    if (m == 0xD9) return true;  // EOI
    // Restart markers and TEM stand alone, with no length field to read.
    if ((m >= 0xD0 && m <= 0xD7) || m == 0x01) continue;
    if (size - p < 2) return false;
    const size_t len = Be16(d + p);
    // The length counts its own two bytes, so anything below 2 is malformed and would make len - 2
    // wrap.
    if (len < 2 || len > size - p) return false;
    if (m == 0xC4 && !HuffmanTablesFit(d + p + 2, len - 2)) return false;
    p += len;
    // A scan header is followed by coded data that has no length. After it the loop goes on, since
    // progressive files hold further tables and scans.
    if (m == 0xDA) {
      // Entropy-coded data runs to the next marker that is not a stuffed 0 or a restart.
      while (size - p >= 2 && !(d[p] == 0xFF && d[p + 1] != 0 && d[p + 1] != 0xFF &&
                                 !(d[p + 1] >= 0xD0 && d[p + 1] <= 0xD7))) {
        // For a run of 0xFF bytes this stops at the last one, the byte that pairs with the marker
        // code.
        ++p;
      }
      // Running out of bytes is accepted only after a scan; a file that ends earlier is refused
      // above.
      if (size - p < 2) return true;  // no end marker: stb decides what it makes of that
    }
  }
}

}  // namespace

bool SafeForStb(uint32_t fileFormat, const uint8_t* data, size_t size) {
  if (fileFormat == kFileJpg) return JpegStructureOk(data, size);
  return true;
}

// The formats with fixed leading bytes are tried first. The TGA test is a guess from a few header
// fields and could claim one of their files.
uint32_t DetectFileFormat(const uint8_t* data, size_t size) {
  if (data == nullptr || size < 2) return kFileUnknown;
  if (data[0] == 'B' && data[1] == 'M') return kFileBmp;
  if (data[0] == 0xFF && data[1] == 0xD8) return kFileJpg;
  if (size >= 8 && memcmp(data, kPngSignature, 8) == 0) return kFilePng;
  if (size >= 4 && memcmp(data, "DDS ", 4) == 0) return kFileDds;
  if (PlausibleTga(data, size)) return kFileTga;
  return kFileUnknown;
}

// A false result can leave *out partly written, as the BMP path sets alpha before it rejects a bit
// depth. DDS ends in the default case, since ParseDds determines its format.
bool SniffSourceFormat(uint32_t fileFormat, const uint8_t* data, size_t size, int channels,
                       SourceFormat* out) {
  switch (fileFormat) {
    case kFileBmp:
      return SniffBmp(data, size, out);
    case kFilePng:
      return SniffPng(data, size, out);
    case kFileTga:
      return SniffTga(data, size, out);
    case kFileJpg:
      // The channel count matters for JPEG alone: 1 means grey, and any other value is reported as
      // colour.
      out->format = channels == 1 ? pixel::kFmtL8 : pixel::kFmtX8R8G8B8;
      out->alpha = false;
      return true;
    default:
      return false;
  }
}

}  // namespace image
