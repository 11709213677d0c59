// In-memory model of one demo .x file: a single mesh with per-vertex normal and texture
// coordinate, faces tagged with a material, and the material list in file order.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace demogen {

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

inline Vec3 v3(float x, float y, float z) { return Vec3{x, y, z}; }
inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float length(Vec3 a) { return std::sqrt(dot(a, a)); }
inline Vec3 normalize(Vec3 a, Vec3 fallback = Vec3{0, 1, 0}) {
    float l = length(a);
    return l > 1e-12f ? a * (1.0f / l) : fallback;
}

struct Vertex {
    Vec3 pos;
    Vec3 normal;
    float u = 0, v = 0;
};

// Corners run clockwise seen from the front, the way the device's default culling keeps
// them; with D3D's left-handed axes that makes cross(b - a, c - a) point out of the face.
struct Face {
    uint32_t a = 0, b = 0, c = 0;
    uint32_t material = 0;
};

struct Material {
    std::string name;     // .x object name, letters/digits/underscore only
    float r = 1, g = 1, b = 1, a = 1;
    float power = 0;
    float sr = 0, sg = 0, sb = 0;
    std::string texture;  // as written into the file (single backslashes here)
};

struct Mesh {
    std::string name;
    std::vector<Vertex> vertices;
    std::vector<Face> faces;
    std::vector<Material> materials;

    uint32_t addVertex(Vec3 p, Vec3 n, float u, float v) {
        vertices.push_back(Vertex{p, n, u, v});
        return uint32_t(vertices.size() - 1);
    }
    void addFace(uint32_t a, uint32_t b, uint32_t c, uint32_t m) { faces.push_back(Face{a, b, c, m}); }
    // Quad a-b-c-d, clockwise from the front.
    void addQuad(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t m) {
        addFace(a, b, c, m);
        addFace(a, c, d, m);
    }
};

}  // namespace demogen
