/*
 * Hashes integer lattice points into repeatable pseudo-random values and blends them into smooth
 * two-dimensional noise. Coordinates and seed are folded into one hash, scaled to a float,
 * interpolated between the four corners of a cell, and finally layered in octaves by fbm. No state
 * is kept, so a result depends on the arguments alone.
 */
#include "Noise.h"

#include <cmath>

namespace demogen {

uint32_t hash32(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

uint32_t hash3(int32_t x, int32_t y, uint32_t seed) {
    return hash32(uint32_t(x) * 0x8DA6B343u ^ hash32(uint32_t(y) * 0xD8163841u ^ seed));
}

float hashUnit(int32_t x, int32_t y, uint32_t seed) {
    // 24 bits fit a float exactly, so the result cannot round up to 1.
    return float(hash3(x, y, seed) >> 8) * (1.0f / 16777216.0f);
}

static int wrap(int v, int period) {
    if (period <= 0) return v;
    int m = v % period;
    // The remainder keeps the sign of v: -1 with period 4 gives -1, then 3.
    return m < 0 ? m + period : m;
}

float valueNoise(float x, float y, uint32_t seed, int period) {
    float fx = std::floor(x), fy = std::floor(y);
    int ix = int(fx), iy = int(fy);
    float tx = x - fx, ty = y - fy;
    // Quintic fade: no visible lattice creases in the shading of smooth surfaces.
    tx = tx * tx * tx * (tx * (tx * 6 - 15) + 10);
    ty = ty * ty * ty * (ty * (ty * 6 - 15) + 10);
    int x0 = wrap(ix, period), x1 = wrap(ix + 1, period);
    int y0 = wrap(iy, period), y1 = wrap(iy + 1, period);
    float a = hashUnit(x0, y0, seed), b = hashUnit(x1, y0, seed);
    float c = hashUnit(x0, y1, seed), d = hashUnit(x1, y1, seed);
    return mix(mix(a, b, tx), mix(c, d, tx), ty);
}

float fbm(float x, float y, int octaves, uint32_t seed, int period) {
    float sum = 0, amp = 1, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * valueNoise(x, y, seed + uint32_t(i) * 1013u, period);
        norm += amp;
        amp *= 0.5f;
        x *= 2;
        y *= 2;
        if (period > 0) period *= 2;
    }
    return sum / norm;
}

}  // namespace demogen
