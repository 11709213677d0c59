// The working picture every loader path goes through: A8R8G8B8 texels, rows top to bottom,
// tightly packed. Resampling and mip making happen here, before encoding to the texture format.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

namespace image {

struct ArgbImage {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint32_t> texels;  // width * height
};

// Resizes with a separable triangle (bilinear) filter: destination texel centres map onto the
// source by (x + 0.5) * sw / dw - 0.5, samples outside are clamped to the edge, weights are
// 16.16 fixed point and every pass rounds to nearest. Meant for the upward power-of-two rounding.
void ResizeTriangle(const ArgbImage& src, uint32_t width, uint32_t height, ArgbImage* dst);

// The next mip level: each texel is the rounded average of a 2x2 box (2x1 or 1x2 once a side is
// 1). Sides halve, never going below 1; odd sides drop their last row or column.
void HalveBox(const ArgbImage& src, ArgbImage* dst);

}  // namespace image
