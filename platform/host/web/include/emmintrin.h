// The web build's <emmintrin.h>: emscripten's SSE2 on wasm SIMD, with _mm_cvttps_epi32 done in
// the vector unit. Emscripten's own converts lane by lane through lrint, which made the
// rasteriser's four-pixel spans slower than its scalar ones. x86's result is kept exactly:
// the truncated value, and 0x80000000 for NaN and values out of int32 range.
#pragma once

#include_next <emmintrin.h>

#include <stdint.h>
#include <wasm_simd128.h>

static __inline__ __m128i __attribute__((__always_inline__, __nodebug__))
tessarok_mm_cvttps_epi32(__m128 a) {
  const v128_t v = (v128_t)a;
  const v128_t inRange = wasm_v128_and(wasm_f32x4_ge(v, wasm_f32x4_splat(-2147483648.0f)),
                                       wasm_f32x4_lt(v, wasm_f32x4_splat(2147483648.0f)));
  return (__m128i)wasm_v128_bitselect(wasm_i32x4_trunc_sat_f32x4(v), wasm_i32x4_splat(INT32_MIN), inRange);
}
#define _mm_cvttps_epi32 tessarok_mm_cvttps_epi32
