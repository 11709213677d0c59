// The landscape: a square grid, fine over the flat middle and coarser towards the rim, over a
// height field that is flat where the objects stand and under the camera circle, rolls
// gently further out, rises to hills inside the light's reach and flattens to a far plain
// with a few distant peaks, so the unlit part stays a thin band at the horizon. Two patches
// of worn ground lie on top of the grass at the foot of the objects.
#include "MeshBuild.h"
#include "Noise.h"
#include "Scene.h"

#include <cmath>

namespace demogen {

namespace {
enum : uint32_t { kGrass, kRock, kDirt };
const int kCells = 160;       // per side: 51200 grid triangles, 25921 vertices (16-bit indices)
const int kInnerCells = 48;   // uniform cells across the flat middle
const float kInnerHalf = 1.2f;
// The light stands at world (2, 25, -25): model (0.4, 5, -5).
const float kLightFootX = 0.4f, kLightFootZ = -5.0f;

// Grid line positions: uniform over [-kInnerHalf, kInnerHalf], then growing geometrically so
// the last line lands on the rim.
std::vector<float> gridLines() {
    const int outer = (kCells - kInnerCells) / 2;
    const float step = 2 * kInnerHalf / kInnerCells;
    const float span = kLandRadius - kInnerHalf;
    // Solve step * (q + q^2 + ... + q^outer) = span for q by bisection.
    float lo = 1.0f, hi = 2.0f;
    for (int it = 0; it < 60; ++it) {
        float q = 0.5f * (lo + hi), sum = 0, s = step;
        for (int k = 0; k < outer; ++k) {
            s *= q;
            sum += s;
        }
        (sum < span ? lo : hi) = q;
    }
    const float q = 0.5f * (lo + hi);
    std::vector<float> side;
    float x = kInnerHalf, s = step;
    for (int k = 0; k < outer; ++k) {
        s *= q;
        x += s;
        side.push_back(k + 1 == outer ? kLandRadius : x);
    }
    std::vector<float> lines;
    for (int k = outer - 1; k >= 0; --k) lines.push_back(-side[size_t(k)]);
    for (int k = 0; k <= kInnerCells; ++k) lines.push_back(-kInnerHalf + step * float(k));
    for (float v : side) lines.push_back(v);
    return lines;
}

float ridged(float x, float z, int octaves, uint32_t seed) {
    float sum = 0, amp = 1, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        float n = 1.0f - std::fabs(2.0f * valueNoise(x, z, seed + uint32_t(i) * 31u) - 1.0f);
        sum += amp * n * n;
        norm += amp;
        amp *= 0.5f;
        x *= 2.03f;
        z *= 2.03f;
    }
    return sum / norm;
}

// Texture coordinates: one repeat per model unit near the middle, stretching out to a third
// of that far away, so point sampling at a grazing angle glitters less.
void texturePlane(float x, float z, float* u, float* v) {
    float r = std::hypot(x, z);
    const float r0 = 3.0f, k = 0.33f, L = 6.0f;
    float rho = r <= r0 ? r : r0 + (r - r0) * k + (1 - k) * L * (1 - std::exp(-(r - r0) / L));
    float s = r > 1e-6f ? rho / r : 1.0f;
    *u = x * s;
    *v = -z * s;
}

// A disc of worn ground following the terrain a hair above it, with a ragged rim.
void addPatch(Mesh& m, float cx, float cz, float radius, uint32_t seed) {
    const int rings = 6, segments = 48;
    const float lift = 0.004f;  // 2 cm in the world: clear of the grass in a 24-bit depth buffer
    addGrid(
        m, rings, segments, true,
        [&](int i, int j) {
            // Rows run from the rim inward so the faces point up with the grid's winding.
            float t = 1.0f - float(i) / rings;
            float a = 6.28318530718f * float(j) / segments;
            float ca = std::cos(a), sa = std::sin(a);
            float ragged = 0.75f + 0.5f * valueNoise(ca * 2.5f + 3, sa * 2.5f + 3, seed);
            float r = radius * t * ragged;
            GridPoint g;
            float x = cx + r * ca, z = cz + r * sa;
            g.pos = v3(x, landHeight(x, z) + lift, z);
            texturePlane(x, z, &g.u, &g.v);
            return g;
        },
        kDirt);
}
}  // namespace

float landHeight(float x, float z) {
    float r = std::hypot(x, z);
    float h = kGroundY + 0.004f * (valueNoise(x * 3.0f + 50, z * 3.0f + 50, 0x1A0u) - 0.5f);
    float roll = (fbm(x * 0.22f + 10, z * 0.22f + 10, 4, 0x1A1u) - 0.5f) * 1.0f;
    h += roll * smoothstep(1.8f, 6.0f, r);
    // Hills only where the light still reaches: it ends about 19 model units around the
    // point below it, and hills past that would stand as a black wall in every lit frame.
    float toLight = std::hypot(x - kLightFootX, z - kLightFootZ);
    float hills = std::fmax(0.0f, fbm(x * 0.09f + 30, z * 0.09f + 30, 4, 0x1A2u) - 0.34f) * 6.0f;
    h += hills * smoothstep(5.0f, 10.0f, r) * (1.0f - smoothstep(13.0f, 17.5f, toLight));
    // A few peaks out on the far plain: dark outlines against the sky.
    float peaks = std::fmax(0.0f, ridged(x * 0.05f + 70, z * 0.05f + 70, 4, 0x1A3u) - 0.40f) * 11.0f;
    h += peaks * smoothstep(24.0f, 32.0f, r);
    return h;
}

Mesh buildLand() {
    Mesh m;
    m.name = "Land";
    m.materials = {
        {"LandGrass", 0.66f, 0.74f, 0.56f, 1, 4, 0.05f, 0.05f, 0.05f, texturePath("grass.bmp")},
        {"LandRock", 0.72f, 0.70f, 0.66f, 1, 8, 0.1f, 0.1f, 0.1f, texturePath("rock.bmp")},
        {"LandDirt", 0.74f, 0.68f, 0.60f, 1, 4, 0.05f, 0.05f, 0.05f, texturePath("dirt.bmp")},
    };
    const std::vector<float> coord = gridLines();

    auto point = [&](int i, int j) {
        float x = coord[size_t(j)], z = coord[size_t(i)];
        GridPoint g;
        g.pos = v3(x, landHeight(x, z), z);
        texturePlane(x, z, &g.u, &g.v);
        return g;
    };
    auto material = [&](int i, int j) -> uint32_t {
        float x0 = coord[size_t(j)], x1 = coord[size_t(j) + 1], z0 = coord[size_t(i)], z1 = coord[size_t(i) + 1];
        float x = 0.5f * (x0 + x1), z = 0.5f * (z0 + z1);
        float h00 = landHeight(x0, z0), h10 = landHeight(x1, z0), h01 = landHeight(x0, z1), h11 = landHeight(x1, z1);
        float dx = 0.5f * ((h10 - h00) + (h11 - h01)) / (x1 - x0);
        float dz = 0.5f * ((h01 - h00) + (h11 - h10)) / (z1 - z0);
        float slope = std::hypot(dx, dz);
        float rocky = valueNoise(x * 0.6f, z * 0.6f, 0x1A5u);
        if (slope > 0.6f + 0.3f * rocky) return kRock;
        return kGrass;
    };
    addGrid(m, kCells, kCells, false, point, kGrass, material);
    addPatch(m, kTowerX, kTowerZ, 0.27f, 0x1A6u);
    addPatch(m, kTreeX, kTreeZ, 0.17f, 0x1A7u);
    return m;
}

}  // namespace demogen
