// vertex_bench: nanoseconds per vertex of the vertex stage alone, the scalar loop against the
// four- and eight-lane groups, for the program's states (lit by one point light, no specular,
// positions, normals and one texture coordinate set) and unlit. The vertices run in the frame's
// ranges of 512 through a buffer the size of the knot's; the best of the runs is printed.
//
// Usage: vertex_bench [RUNS [RINGS]]   (--help says more)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "RasterTestUtil.h"
#include "VertexStage.h"

using namespace raster;

namespace {

struct Vertex {
  float x, y, z, nx, ny, nz, u, v;
};

double BestNsPerVertex(VertexRunFn run, const VertexStageSetup& s, const std::vector<Vertex>& v,
                       std::vector<ClipVertex>* cv, std::vector<ScreenVertex>* sv, int runs) {
  const uint32_t n = uint32_t(v.size());
  double best = 1e30;
  for (int r = 0; r < runs; ++r) {
    const auto t0 = std::chrono::steady_clock::now();
    for (uint32_t b = 0; b < n; b += 512)
      run(s, reinterpret_cast<const uint8_t*>(v.data()), sizeof(Vertex), b,
          std::min(512u, n - b), cv->data() + b, sv->data() + b);
    const double ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    best = std::min(best, ns / n);
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<int> args = rastertest::BenchCounts(
      argc, argv, 2,
      "usage: vertex_bench [RUNS [RINGS]]\n"
      "  Nanoseconds per vertex of the vertex stage alone: the scalar loop, four and eight lanes,\n"
      "  lit and unlit; the best of RUNS runs (default 30) over RINGS rings of 150 vertices\n"
      "  (default 160).\n");
  const int runs = args.size() > 0 ? args[0] : 30;
  // Points on a sphere of radius 2 round (0,1,0), normals outwards.
  std::vector<Vertex> verts;
  const int rings = args.size() > 1 ? args[1] : 160;
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < 150; ++j) {
      const float a = 6.2831853f * i / rings, b = 3.1415927f * (j + 0.5f) / 150;
      const float nx = std::sin(b) * std::cos(a), ny = std::cos(b), nz = std::sin(b) * std::sin(a);
      verts.push_back({2 * nx, 1 + 2 * ny, 2 * nz, nx, ny, nz, float(i) / rings, float(j) / 150});
    }
  std::vector<ClipVertex> cv(verts.size());
  std::vector<ScreenVertex> sv(verts.size());

  DeviceState s;
  ResetDeviceState(&s, true, 640, 512);
  const float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 5, 1};
  const float ys = 1.0f / std::tan(0.3926991f), zn = 1, zf = 10000;
  const float proj[16] = {ys, 0, 0, 0, 0, ys, 0, 0, 0, 0, zf / (zf - zn), 1,
                          0,  0, -zn * zf / (zf - zn), 0};
  for (int i = 0; i < 16; ++i) s.view[i] = view[i], s.projection[i] = proj[i];
  for (int k = 0; k < 4; ++k) s.material.Diffuse[k] = s.material.Ambient[k] = 0.8f;
  SetLightAt(&s, 0, rastertest::ProgramLight());
  EnableLightAt(&s, 0, true);

  FvfLayout layout;
  DecodeFvf(fvf::Xyz | fvf::Normal | (1u << fvf::TexCountShift), &layout);
  const ViewportMap map = MakeViewportMap(0, 0, 640, 512, 0, 1);
  std::printf("vertex_bench: %zu vertices of 32 bytes, best of %d runs, ns per vertex\n",
              verts.size(), runs);
  for (int lit = 1; lit >= 0; --lit) {
    s.renderStates[rs::Lighting] = uint32_t(lit);
    VertexStageSetup setup;
    PrepareVertexStage(s, layout, map, &setup);
    std::printf("%-6s scalar %6.2f", lit ? "lit" : "unlit",
                BestNsPerVertex(RunVertexStageScalar, setup, verts, &cv, &sv, runs));
    for (int lanes : {4, 8})
      if (VertexRunFn f = ChooseVertexGroups(setup, lanes))
        std::printf("  %d lanes %6.2f", lanes, BestNsPerVertex(f, setup, verts, &cv, &sv, runs));
    std::printf("\n");
  }
  return 0;
}
