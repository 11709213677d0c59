// The only file that compiles stb_image. Only the four formats D3DX loads through it are
// compiled in, so no other decoder can be reached by a file that merely looks like one.
#include "StbImage.h"

#include <limits.h>

#include <memory>

#include <stdlib.h>
#include <string.h>

// Every allocation stb makes is counted against a per-call allowance, so a damaged size field or
// a deflate stream that inflates without end fails cleanly instead of taking the memory.
namespace {

thread_local uint64_t g_stbAllowance = 0;
constexpr size_t kPrefix = 16;  // keeps the caller's block 16-byte aligned

void* StbAlloc(size_t n) {
  if (n > g_stbAllowance) return nullptr;
  uint8_t* base = static_cast<uint8_t*>(malloc(n + kPrefix));
  if (base == nullptr) return nullptr;
  memcpy(base, &n, sizeof(n));
  g_stbAllowance -= n;
  return base + kPrefix;
}

void StbFree(void* p) {
  if (p == nullptr) return;
  uint8_t* base = static_cast<uint8_t*>(p) - kPrefix;
  size_t n;
  memcpy(&n, base, sizeof(n));
  g_stbAllowance += n;
  free(base);
}

void* StbRealloc(void* p, size_t n) {
  if (p == nullptr) return StbAlloc(n);
  uint8_t* base = static_cast<uint8_t*>(p) - kPrefix;
  size_t old;
  memcpy(&old, base, sizeof(old));
  if (n > old && n - old > g_stbAllowance) return nullptr;
  uint8_t* grown = static_cast<uint8_t*>(realloc(base, n + kPrefix));
  if (grown == nullptr) return nullptr;
  g_stbAllowance = g_stbAllowance + old - n;
  memcpy(grown, &n, sizeof(n));
  return grown + kPrefix;
}

}  // namespace

#define STBI_MALLOC(n) StbAlloc(n)
#define STBI_REALLOC(p, n) StbRealloc(p, n)
#define STBI_FREE(p) StbFree(p)
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#define STBI_NO_FAILURE_STRINGS
#define STBI_MAX_DIMENSIONS 8192
#include <stb/stb_image.h>

static_assert(STBI_MAX_DIMENSIONS == image::kStbMaxDimension, "keep the two caps equal");

namespace image {

bool StbInfo(const uint8_t* data, size_t size, uint32_t* width, uint32_t* height, int* channels) {
  if (data == nullptr || size == 0 || size > size_t(INT_MAX)) return false;
  g_stbAllowance = 1u << 20;  // header parsing only
  int w = 0, h = 0, n = 0;
  if (!stbi_info_from_memory(data, int(size), &w, &h, &n)) return false;
  if (w <= 0 || h <= 0) return false;
  *width = uint32_t(w);
  *height = uint32_t(h);
  *channels = n;
  return true;
}

bool StbDecode(const uint8_t* data, size_t size, uint32_t width, uint32_t height, uint64_t allowance,
               ArgbImage* out) {
  if (data == nullptr || size == 0 || size > size_t(INT_MAX)) return false;
  g_stbAllowance = allowance;
  int w = 0, h = 0, n = 0;
  // Owned so that a failed allocation below cannot leak stb's buffer.
  std::unique_ptr<stbi_uc, void (*)(void*)> rgba(stbi_load_from_memory(data, int(size), &w, &h, &n, 4),
                                                 stbi_image_free);
  if (rgba == nullptr) return false;
  bool ok = uint32_t(w) == width && uint32_t(h) == height;
  if (ok) {
    out->width = width;
    out->height = height;
    out->texels.resize(size_t(width) * height);
    const stbi_uc* p = rgba.get();
    for (uint32_t& t : out->texels) {
      t = (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
      p += 4;
    }
  }
  return ok;
}

}  // namespace image
