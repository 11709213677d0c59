// Building blocks for the demo models. Smooth surfaces are (rows+1) x (cols+1) grids of
// points whose normals are the area-weighted sum of the faces around each point; sharp
// edges come from starting a new grid (a new set of vertices) at the crease.
#pragma once

#include "DemoMesh.h"

#include <functional>
#include <vector>

namespace demogen {

struct GridPoint {
    Vec3 pos;
    float u = 0, v = 0;
};

// Row i runs "up" the surface and column j "around" it; for the faces to point outward
// cross(p(i+1,j) - p(i,j), p(i,j+1) - p(i,j)) must point out of the surface, as it does for
// a lathe profile listed bottom to top with the angle turning from +x towards +z.
// With wrapCols the last column is the first one again (same position, own u) and the
// normals are summed across that seam.
using GridFn = std::function<GridPoint(int i, int j)>;
using FaceMaterialFn = std::function<uint32_t(int i, int j)>;
void addGrid(Mesh& m, int rows, int cols, bool wrapCols, const GridFn& fn, uint32_t material,
             const FaceMaterialFn& faceMaterial = nullptr);

struct ProfilePoint {
    float r, y;
    bool crease;  // start a new smooth section here (the point is shared by both sections)
};

// Surface of revolution about the vertical axis through `centre`; v follows the profile's
// arc length times vScale, u goes 0..uRepeat around.
void addLathe(Mesh& m, Vec3 centre, const std::vector<ProfilePoint>& profile, int segments,
              float uRepeat, float vScale, uint32_t material, float startAngle = 0.0f);

struct PathPoint {
    Vec3 pos;
    float radius;
};
// Tube along a path, bottom to top, radius varying along it. `lobes` adds a wavy cross
// section (roots): radius * (1 + lobeAmp * max(0, cos(lobes * angle))^2).
void addTube(Mesh& m, const std::vector<PathPoint>& path, int segments, float uRepeat, float vScale,
             uint32_t material, int lobes = 0, const std::vector<float>& lobeAmp = {});

// Sphere-like blob: radius(dir) from the callback, latitude/longitude grid.
void addBlob(Mesh& m, Vec3 centre, int rows, int cols, const std::function<float(Vec3 dir)>& radius,
             float uRepeat, float vRepeat, uint32_t material);

// Flat quad with its own vertices; the corner order is fixed up so the face points along
// `outward`.
void addFlatQuad(Mesh& m, Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float u0, float v0, float u1, float v1,
                 Vec3 outward, uint32_t material);

// Box turned by `angle` about the vertical axis; texture coordinates follow world size times
// uvScale so neighbouring boxes share the texel size.
void addBox(Mesh& m, Vec3 centre, Vec3 half, float angle, float uvScale, uint32_t material);

}  // namespace demogen
