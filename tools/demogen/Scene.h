// The demo scene: two objects and a landscape as the program loads them, with the textures
// their materials name. Model units; the program draws everything scaled by 5.
#pragma once

#include "DemoMesh.h"
#include "Image.h"

#include <string>
#include <vector>

namespace demogen {

// Where things stand, in model units. The camera starts at model (0, 0.2, 1) looking along
// -z (screen right is -x): the tower stands left of the middle, the tree right and nearer.
constexpr float kGroundY = -0.15f;           // the flat ground the objects stand on
constexpr float kTowerX = 0.20f, kTowerZ = -0.25f;
constexpr float kTreeX = -0.18f, kTreeZ = 0.0f;
constexpr float kObjectRadiusLimit = 0.7f;   // camera circle is radius 1; keep well inside
constexpr float kLandRadius = 40.0f;         // half the side of the landscape square

// Texture names as the materials store them: Windows separators, relative to the working
// directory the program runs in.
std::string texturePath(const char* baseName);

Mesh buildTower();
Mesh buildTree();
Mesh buildLand();
float landHeight(float x, float z);

struct SceneFile {
    std::string path;  // relative to the output folder, '/' separated
    std::vector<uint8_t> bytes;
};

// Everything the program needs, in a fixed order.
std::vector<SceneFile> buildScene();

// Writes buildScene() under outDir (creating folders). Returns false and fills *error on
// failure.
bool writeScene(const std::string& outDir, std::string* error);

}  // namespace demogen
