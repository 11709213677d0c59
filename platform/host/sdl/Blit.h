// Putting a finished frame into a window's pixels: format conversion and, when the window is not
// the frame's size, nearest-neighbour scaling. Plain memory in, plain memory out: no SDL here,
// so the conversions can be tested and measured without a display.
#pragma once

#include <stdint.h>

#include "host/Host.h"

namespace blit {

// The window pixel layouts we write directly; anything else goes through XRGB8888 first.
enum class Target { XRGB8888, RGB565 };

// 5:6:5 to 0xFFRRGGBB, each channel widened to round(v * 255 / max).
void Widen565Row(const uint16_t* src, uint32_t* dst, int count);

// Copies `frame` into dst (dstWidth x dstHeight pixels, dstPitch bytes a row). False, writing
// nothing, for a frame or target without pixels, with a bad size, or a pitch shorter than a row.
bool Blit(const host::Frame& frame, void* dst, int dstPitch, int dstWidth, int dstHeight, Target target);

}  // namespace blit
