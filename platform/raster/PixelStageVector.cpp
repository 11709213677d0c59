// The pixel stage four pixels at a time with SSE2, for the draws the program makes. Every lane
// does exactly the float operations the general span does for one pixel (IEEE mul, add, div and
// min/max; no reciprocal estimates, no fused multiply-add), so both give identical pixels and
// neither depends on the CPU.
#include "PixelStage.h"

#if defined(__SSE2__)
#include "SpanVector.h"
#endif

namespace raster {

#if defined(__SSE2__)

namespace {

bool IsPow2(int32_t v) { return v > 0 && (v & (v - 1)) == 0; }

}  // namespace

TriangleFn ChooseVectorTriangle(const PixelContext& px, bool textured) {
#if defined(RASTER_HAVE_AVX2)
  // Only the encoding differs, never a result: the machine's AVX2 is used when it has it.
  if (__builtin_cpu_supports("avx2"))
    if (TriangleFn f = ChooseVectorTriangleAvx2(px, textured)) return f;
#endif
  const bool is565 = px.format == format::R5G6B5;
  if (!textured) return is565 ? TriangleVector<Lanes4, true, false, 0> : TriangleVector<Lanes4, false, false, 0>;
  const Sampler& s = px.sampler;
  const bool maskWrap = IsPow2(s.width) && IsPow2(s.height) && s.addressU == taddress::Wrap &&
                        s.addressV == taddress::Wrap;
  if (maskWrap && int64_t{s.width} * s.height > kBigTexels)
    return is565 ? TriangleVector<Lanes4, true, true, 2> : TriangleVector<Lanes4, false, true, 2>;
  if (maskWrap) return is565 ? TriangleVector<Lanes4, true, true, 0> : TriangleVector<Lanes4, false, true, 0>;
  return is565 ? TriangleVector<Lanes4, true, true, 1> : TriangleVector<Lanes4, false, true, 1>;
}

#else

TriangleFn ChooseVectorTriangle(const PixelContext&, bool) { return nullptr; }

#endif

}  // namespace raster
