// The stone tower: a stepped plinth, a round tapering shaft with mouldings, a flared conical
// roof with a finial, a door and shuttered windows, and a few loose blocks at its foot.
#include "MeshBuild.h"
#include "Noise.h"
#include "Scene.h"

#include <cmath>

namespace demogen {

namespace {
enum : uint32_t { kPlinth, kWall, kRoof, kWood };
const float kPi = 3.14159265f;
}  // namespace

Mesh buildTower() {
    Mesh m;
    m.name = "Tower";
    // Diffuse below white: lit frames run from 1.0 to 1.2 times this, the unlit first frame
    // shows the bare texture.
    m.materials = {
        {"TowerPlinth", 0.70f, 0.70f, 0.68f, 1, 8, 0.1f, 0.1f, 0.1f, texturePath("plinth.bmp")},
        {"TowerWall", 0.78f, 0.75f, 0.70f, 1, 8, 0.1f, 0.1f, 0.1f, texturePath("wall.bmp")},
        {"TowerRoof", 0.76f, 0.64f, 0.60f, 1, 16, 0.2f, 0.2f, 0.2f, texturePath("roof.bmp")},
        {"TowerWood", 0.72f, 0.66f, 0.58f, 1, 8, 0.1f, 0.1f, 0.1f, texturePath("wood.bmp")},
    };
    const Vec3 c = v3(kTowerX, kGroundY, kTowerZ);
    const float turn = 0.35f;  // plinth and openings are not aligned with the axes

    // Plinth: two steps, sunk a little into the ground so no gap shows on uneven terrain.
    addBox(m, c + v3(0, 0.005f, 0), v3(0.135f, 0.035f, 0.135f), turn, 4.0f, kPlinth);
    addBox(m, c + v3(0, 0.05f, 0), v3(0.112f, 0.02f, 0.112f), turn, 4.0f, kPlinth);

    // Shaft profile, bottom to top. Creases between the mouldings and the plain wall.
    const float y0 = 0.07f;
    std::vector<ProfilePoint> shaft = {
        {0.094f, y0, true},           {0.101f, y0 + 0.004f, false}, {0.104f, y0 + 0.012f, false},
        {0.100f, y0 + 0.020f, false}, {0.090f, y0 + 0.025f, true},  {0.0895f, y0 + 0.06f, false},
        {0.0888f, y0 + 0.10f, false}, {0.0878f, y0 + 0.14f, false}, {0.0866f, y0 + 0.18f, false},
        {0.0852f, y0 + 0.22f, false}, {0.0836f, y0 + 0.26f, false}, {0.0820f, y0 + 0.30f, false},
        {0.0810f, y0 + 0.32f, true},  {0.0880f, y0 + 0.326f, false}, {0.0970f, y0 + 0.336f, false},
        {0.1010f, y0 + 0.346f, true}, {0.1010f, y0 + 0.362f, true},  {0.0000f, y0 + 0.362f, false},
    };
    // Bricks: two repeats around, v scaled so the blocks keep their proportions.
    const float circumference = 2 * kPi * 0.088f;
    addLathe(m, c, shaft, 64, 2.0f, 2.0f / circumference, kWall);

    // Roof: flared cone from the eaves to the tip, underside flat.
    const float ry = y0 + 0.356f;
    std::vector<ProfilePoint> roof = {
        {0.0f, ry, true},           {0.118f, ry, true},         {0.112f, ry + 0.012f, false},
        {0.090f, ry + 0.034f, false}, {0.066f, ry + 0.066f, false}, {0.044f, ry + 0.102f, false},
        {0.024f, ry + 0.138f, false}, {0.010f, ry + 0.166f, false}, {0.0f, ry + 0.180f, false},
    };
    addLathe(m, c, roof, 64, 6.0f, 4.0f, kRoof, 0.05f);

    // Finial: a small ball on a spike.
    std::vector<ProfilePoint> finial = {
        {0.006f, ry + 0.170f, true}, {0.011f, ry + 0.180f, false}, {0.013f, ry + 0.190f, false},
        {0.010f, ry + 0.200f, false}, {0.004f, ry + 0.206f, false}, {0.002f, ry + 0.225f, false},
        {0.0f, ry + 0.232f, false},
    };
    addLathe(m, c, finial, 16, 1.0f, 4.0f, kWood);

    // Door and shutters: thin boards standing just proud of the wall, facing outward.
    struct Opening {
        float angle, y, w, h;
    };
    const Opening openings[] = {
        {1.75f, y0 + 0.070f, 0.028f, 0.045f},  // door, facing the camera's starting place
        {turn + 2.1f, y0 + 0.150f, 0.016f, 0.024f},   {turn + 4.2f, y0 + 0.200f, 0.016f, 0.024f},
        {turn + 1.0f, y0 + 0.255f, 0.016f, 0.024f},   {turn + 3.3f, y0 + 0.270f, 0.014f, 0.020f},
    };
    for (const Opening& o : openings) {
        // Wall radius at this height, from the shaft's taper.
        float t = (o.y - (y0 + 0.025f)) / 0.295f;
        float r = mix(0.090f, 0.082f, t);
        Vec3 out = v3(std::cos(o.angle), 0, std::sin(o.angle));
        addBox(m, c + out * r + v3(0, o.y, 0), v3(0.005f, o.h, o.w), o.angle, 8.0f, kWood);
        // Stone lintel above each opening.
        addBox(m, c + out * (r + 0.002f) + v3(0, o.y + o.h + 0.006f, 0), v3(0.006f, 0.006f, o.w + 0.006f), o.angle,
               4.0f, kPlinth);
    }

    // Loose blocks fallen at the foot.
    Rng rng(0x70E7u);
    for (int i = 0; i < 6; ++i) {
        float a = rng.range(0, 2 * kPi), d = rng.range(0.16f, 0.2f);
        float s = rng.range(0.012f, 0.022f);
        addBox(m, c + v3(std::cos(a) * d, s * 0.6f - 0.004f, std::sin(a) * d), v3(s * 1.4f, s * 0.6f, s),
               rng.range(0, kPi), 4.0f, kPlinth);
    }
    return m;
}

}  // namespace demogen
