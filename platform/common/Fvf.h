// The size of one vertex in a flexible vertex format, for the device's draw checks and the
// meshes' vertex buffers. The layout order is position, blend weights, normal, point size,
// diffuse, specular, then the texture coordinate sets, each of 1 to 4 floats as its two size
// bits say.
#pragma once

#include <stdint.h>

// 0 for a format without a position or with more than 8 coordinate sets.
uint32_t FvfVertexSize(uint32_t fvf);
