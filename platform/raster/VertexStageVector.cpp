// The vertex stage four vertices at a time with SSE2 (VertexStageVector.h), for the draws whose
// states it covers; the same bits as the scalar loop.
#include "VertexStage.h"

#if defined(__SSE2__)
#include "VertexStageVector.h"
#endif

namespace raster {

#if defined(RASTER_HAVE_AVX2)
// VertexStageVectorAvx2.cpp: the groups over eight lanes, for machines that have AVX2.
VertexRunFn VertexGroups8(const VertexStageSetup& setup);
#endif

VertexRunFn ChooseVertexGroups(const VertexStageSetup& setup, int lanes) {
#if defined(RASTER_HAVE_AVX2)
  // Only the encoding differs, never a result: the machine's AVX2 is used when it has it.
  if (lanes == 8 && __builtin_cpu_supports("avx2")) return VertexGroups8(setup);
#endif
#if defined(__SSE2__)
  if (lanes == 4)
    return IsOnePointLight(setup) ? RunVertexGroups<VertexLanes4, OnePointLight>
                                  : RunVertexGroups<VertexLanes4, AnyShape>;
#endif
  (void)setup;
  return nullptr;
}

}  // namespace raster
