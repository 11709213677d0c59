// File type from the first bytes, and the pixel format a BMP, PNG or TGA header announces
// (stb_image decodes them all to 8-bit RGBA and forgets what the file held).
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace image {

constexpr uint32_t kFileUnknown = 0xFFFFFFFFu;

// kFileBmp, kFileJpg, kFilePng or kFileDds by signature; kFileTga when none matches and the
// bytes could hold a TGA header (the last resort, as TGA has no signature); else kFileUnknown.
uint32_t DetectFileFormat(const uint8_t* data, size_t size);

struct SourceFormat {
  uint32_t format = 0;  // D3DFMT the file's texels are in
  bool alpha = false;   // the decoded texels carry meaningful alpha
};

// Reads the header of a BMP, PNG, TGA or JPEG (`channels` is stb's count, used for JPEG).
// False when the header is malformed or announces something we do not load.
bool SniffSourceFormat(uint32_t fileFormat, const uint8_t* data, size_t size, int channels,
                       SourceFormat* out);

// Structure checks our stb_image version lacks, run before any stb call. JPEG: the segment
// lengths before the first scan must fit the file, and every Huffman table must hold at most 256
// codes (stb would write past its tables otherwise).
bool SafeForStb(uint32_t fileFormat, const uint8_t* data, size_t size);

}  // namespace image
