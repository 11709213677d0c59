/*
 * Scales 32-bit pictures with integer arithmetic, treating the four 8-bit channels alike.
 * ResizeTriangle works out the source positions and weights once per axis, blends across each
 * source row into a temporary picture, then blends between the rows of that picture. HalveBox
 * averages neighbouring texels to make the next smaller level. Both set the size of the
 * destination and replace its texels.
 */
#include "ArgbImage.h"

namespace image {
namespace {

struct Tap {
  uint32_t i0, i1;
  uint32_t f;  // weight of i1, 0..65536
};

// For 2 source and 4 destination texels the positions are -0.25, 0.25, 0.75 and 1.25. The first
// clamps to texel 0, the middle two blend texels 0 and 1 with f = 16384 and 49152, and the last
// clamps to texel 1. srcSize must be at least 1.
std::vector<Tap> MakeTaps(uint32_t srcSize, uint32_t dstSize) {
  std::vector<Tap> taps(dstSize);
  for (uint32_t x = 0; x < dstSize; ++x) {
    // Centre of destination texel x in source texels, 16.16.
    const int64_t pos = (int64_t(2 * x + 1) * srcSize * 65536) / (2 * int64_t(dstSize)) - 32768;
    if (pos <= 0) {
      taps[x] = {0, 0, 0};
      continue;
    }
    uint32_t i0 = uint32_t(pos >> 16);
    uint32_t f = uint32_t(pos & 0xFFFF);
    if (i0 >= srcSize - 1) {
      i0 = srcSize - 1;
      f = 0;
    }
    // With no weight on the second texel i1 stays equal to i0, so a tap on the last texel does not
    // index past the source.
    taps[x] = {i0, i0 + (f ? 1u : 0u), f};
  }
  return taps;
}

inline uint32_t Lerp(uint32_t a, uint32_t b, uint32_t f) {
  const uint32_t g = 65536 - f;
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const uint64_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    // The weights add up to 65536 and 32768 rounds to nearest: 0 and 255 at f = 32768 give 128.
    // The result cannot exceed 255, so channels do not spill into each other.
    out |= uint32_t((ca * g + cb * f + 32768) >> 16) << shift;
  }
  return out;
}

}  // namespace

void ResizeTriangle(const ArgbImage& src, uint32_t width, uint32_t height, ArgbImage* dst) {
  const std::vector<Tap> tx = MakeTaps(src.width, width);
  const std::vector<Tap> ty = MakeTaps(src.height, height);
  // Horizontal pass into width x src.height, then vertical.
  std::vector<uint32_t> mid(size_t(width) * src.height);
  for (uint32_t y = 0; y < src.height; ++y) {
    const uint32_t* row = src.texels.data() + size_t(y) * src.width;
    uint32_t* out = mid.data() + size_t(y) * width;
    for (uint32_t x = 0; x < width; ++x) out[x] = Lerp(row[tx[x].i0], row[tx[x].i1], tx[x].f);
  }
  dst->width = width;
  dst->height = height;
  dst->texels.assign(size_t(width) * height, 0);
  for (uint32_t y = 0; y < height; ++y) {
    const uint32_t* r0 = mid.data() + size_t(ty[y].i0) * width;
    const uint32_t* r1 = mid.data() + size_t(ty[y].i1) * width;
    uint32_t* out = dst->texels.data() + size_t(y) * width;
    for (uint32_t x = 0; x < width; ++x) out[x] = Lerp(r0[x], r1[x], ty[y].f);
  }
}

// A side of 1 stays 1 and the box shrinks to two texels or one. An odd side drops its last column
// or row, so 5 becomes 2. src and dst must be different pictures, because dst is cleared before
// src is read.
void HalveBox(const ArgbImage& src, ArgbImage* dst) {
  const uint32_t w = src.width > 1 ? src.width / 2 : 1;
  const uint32_t h = src.height > 1 ? src.height / 2 : 1;
  const uint32_t dx = src.width > 1 ? 1 : 0;   // second column of the box, if any
  const uint32_t dy = src.height > 1 ? 1 : 0;  // second row of the box, if any
  const uint32_t n = (1 + dx) * (1 + dy);
  dst->width = w;
  dst->height = h;
  dst->texels.assign(size_t(w) * h, 0);
  for (uint32_t y = 0; y < h; ++y) {
    const uint32_t* r0 = src.texels.data() + size_t(y * (1 + dy)) * src.width;
    const uint32_t* r1 = r0 + size_t(dy) * src.width;
    uint32_t* out = dst->texels.data() + size_t(y) * w;
    for (uint32_t x = 0; x < w; ++x) {
      const uint32_t sx = x * (1 + dx);
      uint32_t v = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        uint32_t sum = (r0[sx] >> shift) & 0xFF;
        if (dx) sum += (r0[sx + 1] >> shift) & 0xFF;
        if (dy) sum += (r1[sx] >> shift) & 0xFF;
        if (dx && dy) sum += (r1[sx + 1] >> shift) & 0xFF;
        // Adding n / 2 rounds to nearest: 1, 2, 2 and 2 sum to 7, and (7 + 2) / 4 gives 2.
        v |= ((sum + n / 2) / n) << shift;
      }
      out[x] = v;
    }
  }
}

}  // namespace image
