// 4x4 matrices in the row-vector convention (v' = v * M, m[row*4 + col]) for per-draw set-up.
// Products are summed in a fixed order so every machine gets the same bits.
#pragma once

namespace raster {

inline void MatMul(const float* a, const float* b, float* out) {
  float r[16];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = a[i * 4 + 0] * b[0 * 4 + j];
      s += a[i * 4 + 1] * b[1 * 4 + j];
      s += a[i * 4 + 2] * b[2 * 4 + j];
      s += a[i * 4 + 3] * b[3 * 4 + j];
      r[i * 4 + j] = s;
    }
  for (int i = 0; i < 16; ++i) out[i] = r[i];
}

// Inverse by cofactors in double; false (out untouched) when the matrix is singular.
bool MatInverse(const float* m, float* out);

}  // namespace raster
