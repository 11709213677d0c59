// The one door to stb_image: BMP, JPEG, PNG and TGA only.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "ArgbImage.h"

namespace image {

// The largest side stb_image itself will accept; callers' limits can only be tighter.
constexpr uint32_t kStbMaxDimension = 8192;

// Size and channel count from the header, without decoding. False when stb does not know it.
bool StbInfo(const uint8_t* data, size_t size, uint32_t* width, uint32_t* height, int* channels);

// Decodes to A8R8G8B8 (missing alpha becomes 0xFF). The caller has checked the size from
// StbInfo against its limits first; stb's own buffers may total at most `allowance` bytes.
// False on any stb failure (out of allowance included), or a size other than StbInfo said.
bool StbDecode(const uint8_t* data, size_t size, uint32_t width, uint32_t height, uint64_t allowance,
               ArgbImage* out);

}  // namespace image
