// The tree: a flared, slightly bent trunk, a handful of branches rising from the top, leafy
// clumps at their ends, and three boulders around the roots.
#include "MeshBuild.h"
#include "Noise.h"
#include "Scene.h"

#include <cmath>

namespace demogen {

namespace {
enum : uint32_t { kBark, kLeaves, kRock };
const float kPi = 3.14159265f;

// Lumpy radius for a clump or a stone: the noise is sampled on the direction so the seam of
// the latitude/longitude grid closes exactly.
float lumpy(Vec3 d, float radius, float amount, uint32_t seed) {
    float n = valueNoise(d.x * 2.3f + d.y * 1.1f + 5.0f, d.z * 2.3f - d.y * 1.7f + 5.0f, seed);
    float f = valueNoise(d.x * 5.1f - d.y * 2.9f + 9.0f, d.z * 5.1f + d.y * 3.3f + 9.0f, seed + 7u);
    return radius * (1.0f + amount * ((n - 0.5f) * 1.6f + (f - 0.5f) * 0.6f));
}

// Squash the vertices added since `first` vertically about `centre` (normals follow the
// inverse scale, so the shading stays right).
void squashY(Mesh& m, size_t first, Vec3 centre, float sy) {
    for (size_t k = first; k < m.vertices.size(); ++k) {
        Vertex& v = m.vertices[k];
        v.pos.y = centre.y + (v.pos.y - centre.y) * sy;
        v.normal = normalize(v3(v.normal.x, v.normal.y / sy, v.normal.z));
    }
}
}  // namespace

Mesh buildTree() {
    Mesh m;
    m.name = "Tree";
    m.materials = {
        {"TreeBark", 0.72f, 0.66f, 0.60f, 1, 4, 0.05f, 0.05f, 0.05f, texturePath("bark.bmp")},
        {"TreeLeaves", 0.64f, 0.76f, 0.58f, 1, 12, 0.15f, 0.15f, 0.15f, texturePath("leaves.bmp")},
        {"TreeStone", 0.70f, 0.70f, 0.68f, 1, 8, 0.1f, 0.1f, 0.1f, texturePath("rock.bmp")},
    };
    const Vec3 base = v3(kTreeX, kGroundY, kTreeZ);

    // Trunk: starts below ground, leans a little, thins towards the crown; the lowest rings
    // carry root buttresses that fade out by a tenth of the height.
    std::vector<PathPoint> trunk;
    std::vector<float> roots;
    const int trunkRows = 20;
    const float trunkTop = 0.31f;
    for (int i = 0; i <= trunkRows; ++i) {
        float t = float(i) / trunkRows;
        float y = -0.03f + t * (trunkTop + 0.03f);
        float bend = 0.018f * std::sin(t * 2.6f);
        float r = mix(0.030f, 0.015f, t) + 0.016f * std::exp(-t * 14.0f);
        trunk.push_back({base + v3(bend, y, bend * 0.5f), r});
        roots.push_back(0.9f * std::exp(-t * 12.0f));
    }
    addTube(m, trunk, 24, 2.0f, 3.0f, kBark, 5, roots);

    // Branches and their clumps.
    struct Limb {
        float angle, startT, length, rise;
        float clumpR;
    };
    const Limb limbs[] = {
        {0.3f, 0.62f, 0.10f, 0.55f, 0.068f}, {1.6f, 0.70f, 0.09f, 0.65f, 0.064f},
        {2.8f, 0.58f, 0.11f, 0.45f, 0.072f}, {4.0f, 0.76f, 0.09f, 0.70f, 0.060f},
        {5.2f, 0.66f, 0.10f, 0.50f, 0.066f},
    };
    uint32_t seed = 0x7EEu;
    for (const Limb& l : limbs) {
        int k = int(l.startT * trunkRows);
        Vec3 start = trunk[size_t(k)].pos;
        Vec3 out = v3(std::cos(l.angle), 0, std::sin(l.angle));
        std::vector<PathPoint> path;
        const int rows = 6;
        Vec3 end{};
        for (int i = 0; i <= rows; ++i) {
            float t = float(i) / rows;
            // Leaves the trunk fairly flat, then curves upward.
            Vec3 p = start + out * (l.length * t) + v3(0, l.length * l.rise * t * t + 0.02f * t, 0);
            path.push_back({p, mix(0.010f, 0.004f, t)});
            end = p;
        }
        // Begin inside the trunk so the joint is hidden.
        path[0].pos = path[0].pos - out * 0.01f;
        addTube(m, path, 10, 1.0f, 3.0f, kBark);
        seed += 17u;
        const uint32_t s = seed;
        const float r = l.clumpR;
        addBlob(m, end + v3(0, r * 0.35f, 0), 14, 20, [&](Vec3 d) { return lumpy(d, r, 0.22f, s); }, 3.0f, 2.0f,
                kLeaves);
    }
    // Crown on top of the trunk.
    Vec3 top = trunk.back().pos + v3(0, 0.06f, 0);
    addBlob(m, top, 16, 24, [&](Vec3 d) { return lumpy(d, 0.092f, 0.2f, 0xC20Du); }, 4.0f, 2.5f, kLeaves);
    // Extra cover between the clumps, lower and to the side.
    addBlob(m, top + v3(-0.05f, -0.065f, 0.035f), 12, 18, [&](Vec3 d) { return lumpy(d, 0.06f, 0.2f, 0xC30Du); }, 3.0f,
            2.0f, kLeaves);

    // Boulders among the roots, half buried.
    Rng rng(0xB0u);
    for (int i = 0; i < 3; ++i) {
        float a = 0.9f + 2.2f * float(i) + rng.range(-0.3f, 0.3f);
        float d = rng.range(0.075f, 0.1f);
        float r = rng.range(0.018f, 0.028f);
        Vec3 cen = base + v3(std::cos(a) * d, 0.0f, std::sin(a) * d);
        size_t first = m.vertices.size();
        const uint32_t s = 0x570u + uint32_t(i);
        addBlob(m, cen, 8, 12, [&](Vec3 dir) { return lumpy(dir, r, 0.35f, s); }, 1.0f, 1.0f, kRock);
        squashY(m, first, cen, 0.6f);
    }
    return m;
}

}  // namespace demogen
