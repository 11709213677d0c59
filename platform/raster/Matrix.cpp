/*
 * Inverts a 4x4 float matrix by row-reducing it beside an identity block: once the left half is
 * the identity, the right half holds the inverse.
 */
#include "Matrix.h"

#include <cmath>

namespace raster {

// Gauss-Jordan elimination with partial pivoting, in double so the normal matrix of an ordinary
// World*View comes out to float precision.
bool MatInverse(const float* mf, float* out) {
  // A working copy, so out may be the same array as mf.
  double a[4][8];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      a[r][c] = mf[r * 4 + c];
      a[r][c + 4] = r == c ? 1.0 : 0.0;
    }
  for (int col = 0; col < 4; ++col) {
    // Swapping up the largest remaining entry lets a matrix with a zero on its diagonal still be
    // inverted; if even that entry is zero, the matrix is singular.
    int pivot = col;
    for (int r = col + 1; r < 4; ++r)
      if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
    const double p = a[pivot][col];
    if (p == 0.0 || !std::isfinite(p)) return false;
    if (pivot != col)
      for (int c = 0; c < 8; ++c) {
        const double t = a[col][c];
        a[col][c] = a[pivot][c];
        a[pivot][c] = t;
      }
    const double inv = 1.0 / p;
    for (int c = 0; c < 8; ++c) a[col][c] *= inv;
    for (int r = 0; r < 4; ++r) {
      if (r == col) continue;
      const double f = a[r][col];
      if (f == 0.0) continue;
      for (int c = 0; c < 8; ++c) a[r][c] -= f * a[col][c];
    }
  }
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      const double v = a[r][c + 4];
      if (!std::isfinite(v)) return false;
      out[r * 4 + c] = static_cast<float>(v);
    }
  return true;
}

}  // namespace raster
