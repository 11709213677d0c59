// Texture loading from image-file bytes: the part of D3DXCreateTextureFromFile that turns a file
// into the pixels of a texture with default arguments (size rounded up to powers of two, full
// mip chain, the format D3DX would pick for the file).
//
// The file type comes from the contents, never the name: "BM" -> BMP, FF D8 -> JPEG, the PNG
// signature -> PNG, "DDS " -> DDS, and anything else is tried as TGA. BMP, JPEG, PNG and TGA are
// decoded by stb_image (StbImage.cpp is the only file that sees it); DDS by our own reader.
//
// Texture format chosen (`Texture::format`, values are D3DFMT numbers from common/pixelformat.h):
//   DDS DXT1/3/5 and the DDS formats the device stores directly (A8R8G8B8, X8R8G8B8, R5G6B5,
//   X1R5G5B5, A1R5G5B5, A4R4G4B4, L8, A8) keep their format; any other DDS layout (R8G8B8,
//   A8B8G8R8, A8L8, odd masks) becomes A8R8G8B8 if it has alpha, X8R8G8B8 if not.
//   BMP/JPEG/PNG/TGA: A8R8G8B8 when the file has an alpha channel (or PNG transparency, or a
//   32-bit TGA palette), otherwise X8R8G8B8 -- palettised, grey and 16-bit files included.
// `srcFormat` is what D3DXGetImageInfo would report: R8G8B8 for 24-bit BMP/TGA, X8R8G8B8 for
// JPEG and 24-bit PNG, P8 for palettised files, L8 for grey, and so on.
//
// Sizes: each side is rounded up to a power of two (100x60 -> 128x64). When that changes the
// size, level 0 is resampled with a separable triangle (bilinear, pixel-centre aligned, edges
// clamped) filter in 16.16 fixed point, so the result is the same on every machine.
// Mip levels: always the full chain down to 1x1. A DDS file's own levels are used as stored when
// its size is already a power of two; the levels it lacks are made from its smallest one. Every
// made level is a 2x2 box average (rounded) of the level above, done on A8R8G8B8 and then
// encoded into the texture format (DXT by our simple range-fit encoder).
//
// Limits are checked against the header before any pixel memory is allocated. Every failure
// (unknown type, truncated or lying file, unsupported layout, over a limit, out of memory) is
// the single answer `false`, which the caller reports as D3DXERR_INVALIDDATA.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

namespace image {

// D3DXIMAGE_FILEFORMAT numbers.
enum FileFormat : uint32_t {
  kFileBmp = 0,
  kFileJpg = 1,
  kFileTga = 2,
  kFilePng = 3,
  kFileDds = 4,
};

// What D3DXGetImageInfo reports for a file.
struct Info {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t mipLevels = 1;    // levels stored in the file (DDS), else 1
  uint32_t format = 0;       // the file's own pixel format (a D3DFMT number)
  uint32_t fileFormat = 0;   // FileFormat
};

struct Limits {
  uint32_t maxDimension = 8192;      // per side, of the file and of the rounded-up texture
  uint64_t maxBytes = 256ull << 20;  // all pixel memory one decode may hold at once
};

struct Level {
  int width = 0;
  int height = 0;
  uint32_t pitch = 0;           // bytes per row (per row of 4x4 blocks for DXT), tightly packed
  std::vector<uint8_t> bytes;   // pitch * rows
};

struct Texture {
  uint32_t format = 0;      // texture format (D3DFMT number)
  uint32_t srcFormat = 0;   // Info::format of the file
  int srcWidth = 0;
  int srcHeight = 0;
  uint32_t srcMipLevels = 1;
  uint32_t fileFormat = 0;
  std::vector<Level> levels;  // level 0 first, down to 1x1
};

// Reads only the header. False when the bytes are not an image we can load.
bool GetImageInfo(const uint8_t* data, size_t size, Info* out);

// Decodes a whole file into a texture-ready mip chain. On false, *out is left empty.
bool DecodeTexture(const uint8_t* data, size_t size, Texture* out, const Limits& limits = Limits());

}  // namespace image
