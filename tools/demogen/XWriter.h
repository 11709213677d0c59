// Writes a Mesh as a text .x file ("xof 0303txt 0032") without templates: one Frame with an
// identity FrameTransformMatrix holding one Mesh with MeshNormals, MeshTextureCoords and a
// MeshMaterialList of inline Materials.
#pragma once

#include "DemoMesh.h"

#include <string>

namespace demogen {

std::string writeXText(const Mesh& mesh);

// A name as it goes between the quotes of a .x string: every backslash doubled.
std::string quoteXString(const std::string& s);

}  // namespace demogen
