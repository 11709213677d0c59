// The eight-pixel spans built for AVX2 machines: SpanVector.h's span over SpanVector8.h's lanes,
// lane for lane the same IEEE results as the SSE2 build (no fused multiply-add: the file is built
// with -mavx2 and -ffp-contract=off). Only the power-of-two wrap sampling and the untextured spans are
// here; the other address modes go through the SSE2 build.
#include "PixelStage.h"

#if defined(__AVX2__)
#include "SpanVector8.h"

namespace raster {

namespace {

bool IsPow2Avx2(int32_t v) { return v > 0 && (v & (v - 1)) == 0; }

}  // namespace

TriangleFn ChooseVectorTriangleAvx2(const PixelContext& px, bool textured) {
  const bool is565 = px.format == format::R5G6B5;
  if (!textured) return is565 ? TriangleVector<Lanes8, true, false, 0> : TriangleVector<Lanes8, false, false, 0>;
  const Sampler& s = px.sampler;
  const bool maskWrap = IsPow2Avx2(s.width) && IsPow2Avx2(s.height) &&
                        s.addressU == taddress::Wrap && s.addressV == taddress::Wrap;
  if (maskWrap && int64_t{s.width} * s.height > kBigTexels)
    return is565 ? TriangleVector<Lanes8, true, true, 2> : TriangleVector<Lanes8, false, true, 2>;
  if (maskWrap) return is565 ? TriangleVector<Lanes8, true, true, 0> : TriangleVector<Lanes8, false, true, 0>;
  return nullptr;
}

}  // namespace raster

#endif
