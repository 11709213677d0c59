// Deterministic integer-hash value noise. Everything the generator draws comes from here, so
// the same seeds give the same bytes on every run; no std:: random engine whose sequence
// could differ between library versions.
#pragma once

#include <cstdint>

namespace demogen {

uint32_t hash32(uint32_t x);
uint32_t hash3(int32_t x, int32_t y, uint32_t seed);

// Uniform in [0, 1).
float hashUnit(int32_t x, int32_t y, uint32_t seed);

// Smooth value noise in [0, 1]. The lattice repeats every `period` cells when period > 0,
// which is what makes texture tiles seamless.
float valueNoise(float x, float y, uint32_t seed, int period = 0);

// Sum of octaves, normalised to [0, 1]. With period > 0 each octave doubles the period so
// the sum still tiles.
float fbm(float x, float y, int octaves, uint32_t seed, int period = 0);

// Small deterministic stream for placing things.
struct Rng {
    uint32_t state;
    explicit Rng(uint32_t seed) : state(seed ? seed : 1u) {}
    uint32_t next() { state = hash32(state + 0x9E3779B9u); return state; }
    float unit() { return float(next() >> 8) * (1.0f / 16777216.0f); }
    float range(float lo, float hi) { return lo + (hi - lo) * unit(); }
};

inline float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline float smoothstep(float e0, float e1, float x) {
    float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}
inline float mix(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace demogen
