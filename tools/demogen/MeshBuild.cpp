/*
 * Turns parametric descriptions of surfaces into vertices and faces appended to a Mesh. Lathes,
 * tubes and blobs each express their shape as a callback from row and column to a point and hand
 * it to addGrid, which samples it, derives normals and emits triangles. Flat quads and boxes
 * bypass the grid and give each quad one normal of its own. Existing vertices are never touched,
 * so several shapes can share one mesh.
 */
#include "MeshBuild.h"

#include <cmath>

namespace demogen {

static const float kTwoPi = 6.28318530718f;

void addGrid(Mesh& m, int rows, int cols, bool wrapCols, const GridFn& fn, uint32_t material,
             const FaceMaterialFn& faceMaterial) {
    const int w = cols + 1;
    std::vector<GridPoint> pts(size_t(rows + 1) * size_t(w));
    for (int i = 0; i <= rows; ++i)
        for (int j = 0; j <= cols; ++j) pts[size_t(i) * w + j] = fn(i, j);
    // The angle functions need not return exactly the starting value after a full turn, so the
    // position is copied to keep the seam closed. u stays as sampled, letting the texture run on
    // to the end of its last repeat.
    if (wrapCols)
        for (int i = 0; i <= rows; ++i) pts[size_t(i) * w + cols].pos = pts[size_t(i) * w].pos;

    std::vector<Vec3> normals(pts.size());
    auto at = [&](int i, int j) -> const Vec3& { return pts[size_t(i) * w + j].pos; };
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) {
            Vec3 p00 = at(i, j), p10 = at(i + 1, j), p11 = at(i + 1, j + 1), p01 = at(i, j + 1);
            // Left unnormalised: the length is twice the triangle's area, which supplies the
            // weighting. Both triangles share the p00-p11 diagonal, so those two corners collect
            // both normals.
            Vec3 n1 = cross(p10 - p00, p11 - p00);
            Vec3 n2 = cross(p11 - p00, p01 - p00);
            size_t k00 = size_t(i) * w + j, k10 = k00 + w, k11 = k10 + 1, k01 = k00 + 1;
            normals[k00] = normals[k00] + n1 + n2;
            normals[k10] = normals[k10] + n1;
            normals[k11] = normals[k11] + n1 + n2;
            normals[k01] = normals[k01] + n2;
        }
    if (wrapCols)
        for (int i = 0; i <= rows; ++i) {
            Vec3 s = normals[size_t(i) * w] + normals[size_t(i) * w + cols];
            normals[size_t(i) * w] = s;
            normals[size_t(i) * w + cols] = s;
        }
    // A degenerate row (a pole or a closed cap) gets one shared normal from its whole ring.
    for (int i = 0; i <= rows; ++i) {
        bool degenerate = true;
        for (int j = 1; j <= cols && degenerate; ++j) degenerate = length(at(i, j) - at(i, 0)) < 1e-7f;
        if (!degenerate) continue;
        Vec3 s{};
        // Stops before the last column, which in a wrapped grid repeats column 0 and would be
        // counted twice.
        for (int j = 0; j < cols; ++j) s = s + normals[size_t(i) * w + j];
        for (int j = 0; j <= cols; ++j) normals[size_t(i) * w + j] = s;
    }

    const uint32_t base = uint32_t(m.vertices.size());
    for (size_t k = 0; k < pts.size(); ++k) m.addVertex(pts[k].pos, normalize(normals[k]), pts[k].u, pts[k].v);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) {
            uint32_t k00 = base + uint32_t(i * w + j), k10 = k00 + uint32_t(w), k11 = k10 + 1, k01 = k00 + 1;
            uint32_t mat = faceMaterial ? faceMaterial(i, j) : material;
            // Skip the zero-area halves next to a pole.
            Vec3 p00 = at(i, j), p10 = at(i + 1, j), p11 = at(i + 1, j + 1), p01 = at(i, j + 1);
            // When row i + 1 is a pole, p10 and p11 coincide and this half vanishes; when row i is
            // one, p00 and p01 coincide and the other half does.
            if (length(cross(p10 - p00, p11 - p00)) > 1e-12f) m.addFace(k00, k10, k11, mat);
            if (length(cross(p11 - p00, p01 - p00)) > 1e-12f) m.addFace(k00, k11, k01, mat);
        }
}

// Cuts the profile at its crease points and builds one grid per section. With five points and a
// crease at index 2, the sections are 0 to 2 and 2 to 4, so point 2 gets two sets of vertices and
// a hard edge. Arc length is measured over the whole profile, which keeps v continuous across
// creases. A crease flag on the first or last point has no effect.
void addLathe(Mesh& m, Vec3 centre, const std::vector<ProfilePoint>& profile, int segments, float uRepeat,
              float vScale, uint32_t material, float startAngle) {
    std::vector<float> arc(profile.size(), 0.0f);
    for (size_t k = 1; k < profile.size(); ++k)
        arc[k] = arc[k - 1] + std::hypot(profile[k].r - profile[k - 1].r, profile[k].y - profile[k - 1].y);
    size_t start = 0;
    while (start + 1 < profile.size()) {
        size_t end = start + 1;
        while (end + 1 < profile.size() && !profile[end].crease) ++end;
        int rows = int(end - start);
        addGrid(
            m, rows, segments, true,
            [&](int i, int j) {
                const ProfilePoint& p = profile[start + size_t(i)];
                float a = startAngle + kTwoPi * float(j) / float(segments);
                GridPoint g;
                g.pos = centre + v3(p.r * std::cos(a), p.y, p.r * std::sin(a));
                g.u = uRepeat * float(j) / float(segments);
                g.v = -arc[start + size_t(i)] * vScale;  // v grows downward in the image
                return g;
            },
            material);
        start = end;
    }
}

void addTube(Mesh& m, const std::vector<PathPoint>& path, int segments, float uRepeat, float vScale,
             uint32_t material, int lobes, const std::vector<float>& lobeAmp) {
    // A single point has no direction to build a frame from.
    if (path.size() < 2) return;
    // Parallel-transported frame, so the tube does not twist along a bent path.
    std::vector<Vec3> T(path.size()), N(path.size()), B(path.size());
    for (size_t k = 0; k < path.size(); ++k) {
        Vec3 d = k + 1 < path.size() ? path[k + 1].pos - path[k].pos : path[k].pos - path[k - 1].pos;
        // Interior rings take the direction between both neighbours, so they tilt midway into a
        // bend; the two ends keep the one-sided difference.
        if (k > 0 && k + 1 < path.size()) d = path[k + 1].pos - path[k - 1].pos;
        T[k] = normalize(d);
    }
    // The reference must not be nearly parallel to the tangent, or the cross product would shrink
    // towards zero.
    Vec3 ref = std::fabs(T[0].y) < 0.9f ? v3(0, 1, 0) : v3(1, 0, 0);
    N[0] = normalize(cross(ref, T[0]));  // any direction across the tube
    // Removes from the previous N its part along the new tangent, leaving the nearest direction
    // across the tube.
    for (size_t k = 1; k < path.size(); ++k) N[k] = normalize(N[k - 1] - T[k] * dot(N[k - 1], T[k]));
    // The operand order sets the winding: T = (0, 1, 0) and N = (1, 0, 0) give B = (0, 0, 1), the
    // turn from +x to +z that addGrid needs for outward faces.
    for (size_t k = 0; k < path.size(); ++k) B[k] = cross(N[k], T[k]);
    std::vector<float> arc(path.size(), 0.0f);
    for (size_t k = 1; k < path.size(); ++k) arc[k] = arc[k - 1] + length(path[k].pos - path[k - 1].pos);
    addGrid(
        m, int(path.size()) - 1, segments, true,
        [&](int i, int j) {
            float a = kTwoPi * float(j) / float(segments);
            float r = path[size_t(i)].radius;
            // Rows past the end of lobeAmp stay round. Three lobes peak at 0, 120 and 240 degrees,
            // and an amplitude of 0.5 makes the radius 1.5 times as large there; where the cosine
            // is negative it is unchanged.
            if (lobes > 0 && size_t(i) < lobeAmp.size()) {
                float c = std::fmax(0.0f, std::cos(float(lobes) * a));
                r *= 1.0f + lobeAmp[size_t(i)] * c * c;
            }
            GridPoint g;
            g.pos = path[size_t(i)].pos + (N[size_t(i)] * std::cos(a) + B[size_t(i)] * std::sin(a)) * r;
            g.u = uRepeat * float(j) / float(segments);
            g.v = -arc[size_t(i)] * vScale;
            return g;
        },
        material);
}

void addBlob(Mesh& m, Vec3 centre, int rows, int cols, const std::function<float(Vec3)>& radius, float uRepeat,
             float vRepeat, uint32_t material) {
    addGrid(
        m, rows, cols, true,
        [&](int i, int j) {
            float phi = 3.14159265f * float(i) / float(rows);  // 0 at the bottom pole
            float th = kTwoPi * float(j) / float(cols);
            Vec3 dir = v3(std::sin(phi) * std::cos(th), -std::cos(phi), std::sin(phi) * std::sin(th));
            // Exact pole directions, since the sine of a rounded pi is not quite zero. Every
            // column then asks for the same direction, and addGrid can recognise the row as
            // degenerate.
            if (i == 0) dir = v3(0, -1, 0);
            if (i == rows) dir = v3(0, 1, 0);
            GridPoint g;
            g.pos = centre + dir * radius(dir);
            g.u = uRepeat * float(j) / float(cols);
            g.v = vRepeat * (1.0f - float(i) / float(rows));
            return g;
        },
        material);
}

void addFlatQuad(Mesh& m, Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float u0, float v0, float u1, float v1, Vec3 outward,
                 uint32_t material) {
    Vec3 n = cross(p1 - p0, p2 - p0);
    float uv[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    Vec3 p[4] = {p0, p1, p2, p3};
    // Exchanging corners 1 and 3 reverses the winding while corner 0 stays put. The texture
    // coordinates move with their corners, so the image keeps its place on the quad.
    if (dot(n, outward) < 0) {
        std::swap(p[1], p[3]);
        std::swap(uv[1][0], uv[3][0]);
        std::swap(uv[1][1], uv[3][1]);
        n = n * -1.0f;
    }
    n = normalize(n);
    uint32_t k[4];
    for (int i = 0; i < 4; ++i) k[i] = m.addVertex(p[i], n, uv[i][0], uv[i][1]);
    m.addQuad(k[0], k[1], k[2], k[3], material);
}

void addBox(Mesh& m, Vec3 c, Vec3 h, float angle, float uvScale, uint32_t material) {
    float ca = std::cos(angle), sa = std::sin(angle);
    // The box's own horizontal axes after the turn: at 90 degrees its x axis points along +z.
    Vec3 ax = v3(ca, 0, sa), az = v3(-sa, 0, ca), ay = v3(0, 1, 0);
    auto P = [&](float x, float y, float z) { return c + ax * (x * h.x) + ay * (y * h.y) + az * (z * h.z); };
    // Full edge lengths in texture units: a half extent of 0.5 with uvScale 2 spans 2 repeats.
    float sx = 2 * h.x * uvScale, sy = 2 * h.y * uvScale, sz = 2 * h.z * uvScale;
    // Sides: texture upright (v down the side), top: plain plan view.
    addFlatQuad(m, P(-1, 1, -1), P(1, 1, -1), P(1, -1, -1), P(-1, -1, -1), 0, 0, sx, sy, az * -1, material);
    addFlatQuad(m, P(1, 1, 1), P(-1, 1, 1), P(-1, -1, 1), P(1, -1, 1), 0, 0, sx, sy, az, material);
    addFlatQuad(m, P(-1, 1, 1), P(-1, 1, -1), P(-1, -1, -1), P(-1, -1, 1), 0, 0, sz, sy, ax * -1, material);
    addFlatQuad(m, P(1, 1, -1), P(1, 1, 1), P(1, -1, 1), P(1, -1, -1), 0, 0, sz, sy, ax, material);
    addFlatQuad(m, P(-1, 1, 1), P(1, 1, 1), P(1, 1, -1), P(-1, 1, -1), 0, 0, sx, sz, ay, material);
    addFlatQuad(m, P(-1, -1, -1), P(1, -1, -1), P(1, -1, 1), P(-1, -1, 1), 0, 0, sx, sz, ay * -1, material);
}

}  // namespace demogen
