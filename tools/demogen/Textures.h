// The procedural textures of the demo scene. Every one tiles seamlessly (the noise lattice
// wraps with the image), because the models repeat their texture coordinates.
#pragma once

#include "Image.h"

#include <vector>

namespace demogen {

struct TextureDef {
    const char* file;  // base name inside Object/Textures/
    int size;          // square, a power of two: the loader would resample anything else
    Image (*make)(int size);
};

const std::vector<TextureDef>& textureDefs();

Image makeWallTexture(int size);
Image makeBaseTexture(int size);
Image makeRoofTexture(int size);
Image makeWoodTexture(int size);
Image makeBarkTexture(int size);
Image makeLeavesTexture(int size);
Image makeGrassTexture(int size);
Image makeRockTexture(int size);
Image makeDirtTexture(int size);

}  // namespace demogen
