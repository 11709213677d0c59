// The vertex stage four vertices at a time with SSE2 (VertexStageVector.h), for the draws whose
// states it covers; the same bits as the scalar loop.
#include "VertexStage.h"

#if defined(__SSE2__)
#include "VertexStageVector.h"
#endif

namespace raster {

#if defined(RASTER_HAVE_AVX2)
// VertexStageVectorAvx2.cpp: the groups over eight lanes, for machines that have AVX2.
void RunVertexGroups8(const VertexStageSetup& setup, const uint8_t* data, uint32_t stride,
                      uint32_t first, uint32_t count, ClipVertex* cv, ScreenVertex* sv);
#endif

VertexRunFn ChooseVertexGroups(int lanes) {
#if defined(RASTER_HAVE_AVX2)
  // Only the encoding differs, never a result: the machine's AVX2 is used when it has it.
  if (lanes == 8 && __builtin_cpu_supports("avx2")) return RunVertexGroups8;
#endif
#if defined(__SSE2__)
  if (lanes == 4) return RunVertexGroups<VertexLanes4>;
#endif
  return nullptr;
}

}  // namespace raster
