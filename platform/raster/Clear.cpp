// Clear: fills the viewport rectangle (or given rectangles inside it) of the colour and / or
// depth-stencil buffer.
#include <algorithm>
#include <cstring>

#include "Frame.h"
#include "Output.h"
#include "Raster.h"

namespace raster {

namespace {

using Box = ClearBox;

// Overlap of two half-open boxes. Boxes that do not meet give an inverted box, not a zeroed one: x
// 0..10 with x 20..30 gives x1 = 20, x2 = 10. Whoever uses the result must test x1 < x2 and y1 <
// y2, as ClearRows does.
Box Intersect(Box a, Box b) {
  return Box{std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2),
             std::min(a.y2, b.y2)};
}

Box ViewportBox(const DeviceState& state) {
  const Viewport& v = state.viewport;
  // Kept in 64 bits so a huge Width cannot wrap.
  const int64_t x2 = int64_t(v.X) + v.Width, y2 = int64_t(v.Y) + v.Height;
  // With X = 16 and Width = 4294967295 the 64-bit right edge is 4294967311 and is held at
  // INT32_MAX; a 32-bit sum would have wrapped to 15 and left an empty box.
  Box b{int32_t(std::min<int64_t>(v.X, INT32_MAX)), int32_t(std::min<int64_t>(v.Y, INT32_MAX)),
        int32_t(std::min<int64_t>(x2, INT32_MAX)), int32_t(std::min<int64_t>(y2, INT32_MAX))};
  // The scissor can only shrink the box, since the result is an intersection.
  if (state.renderStates[rs::ScissorTestEnable]) {
    const ScissorRect& s = state.scissor;
    b = Intersect(b, Box{s.left, s.top, s.right, s.bottom});
  }
  return b;
}

}  // namespace

// b may reach past the surfaces. It is cut separately to the colour size and to the depth size,
// because the two buffers carry their own dimensions and pitches.
void ClearRows(const RenderTarget& t, Box b, uint32_t flags, uint32_t color, float z,
               uint32_t stencil) {
  if (flags & clearflag::Target && t.color) {
    const Box c = Intersect(b, Box{0, 0, t.width, t.height});
    if (c.x1 < c.x2 && c.y1 < c.y2) {
      uint8_t* base = static_cast<uint8_t*>(t.color);
      if (t.format == format::R5G6B5) {
        const uint16_t v = Pack565(color);
        for (int32_t y = c.y1; y < c.y2; ++y) {
          // The pitch counts bytes, so the row is found from a byte pointer before the cast, and
          // the product is taken in 64 bits.
          uint16_t* row = reinterpret_cast<uint16_t*>(base + int64_t(y) * t.pitch);
          std::fill(row + c.x1, row + c.x2, v);
        }
      } else if (t.format == format::X8R8G8B8 || t.format == format::A8R8G8B8) {
        for (int32_t y = c.y1; y < c.y2; ++y) {
          uint32_t* row = reinterpret_cast<uint32_t*>(base + int64_t(y) * t.pitch);
          std::fill(row + c.x1, row + c.x2, color);
        }
      }
    }
  }
  if (flags & (clearflag::ZBuffer | clearflag::Stencil) && t.depth) {
    const Box c = Intersect(b, Box{0, 0, t.depthWidth, t.depthHeight});
    if (c.x1 < c.x2 && c.y1 < c.y2) {
      // Each depth word holds depth in its upper 24 bits and stencil in its low 8. Clearing
      // stencil alone to 5 gives keep = 0xFFFFFF00 and set = 5, so 0x12345678 becomes 0x12345605.
      uint32_t keep = 0, set = 0;
      if (flags & clearflag::ZBuffer) set |= DepthTo24(z) << 8;
      else keep |= 0xFFFFFF00u;
      if (flags & clearflag::Stencil) set |= stencil & 0xFF;
      else keep |= 0xFFu;
      uint8_t* base = reinterpret_cast<uint8_t*>(t.depth);
      for (int32_t y = c.y1; y < c.y2; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(base + int64_t(y) * t.depthPitch);
        // Nothing is kept only when both parts are cleared, and then the old words need not be
        // read.
        if (keep == 0) {
          std::fill(row + c.x1, row + c.x2, set);
        } else {
          for (int32_t x = c.x1; x < c.x2; ++x) row[x] = (row[x] & keep) | set;
        }
      }
    }
  }
}


void Clear(const DeviceState& state, const RenderTarget& target, uint32_t flags, uint32_t color,
           float z, uint32_t stencil) {
  QueueClear(target, ViewportBox(state), flags, color, z, stencil);
}

void ClearRects(const DeviceState& state, const RenderTarget& target, const RasterRect* rects,
                uint32_t rectCount, uint32_t flags, uint32_t color, float z, uint32_t stencil) {
  // No rectangles means the whole viewport box, not an empty clear.
  if (!rects || rectCount == 0) {
    Clear(state, target, flags, color, z, stencil);
    return;
  }
  const Box view = ViewportBox(state);
  for (uint32_t i = 0; i < rectCount; ++i) {
    const RasterRect& r = rects[i];
    QueueClear(target, Intersect(view, Box{r.x1, r.y1, r.x2, r.y2}), flags, color, z, stencil);
  }
}

}  // namespace raster
