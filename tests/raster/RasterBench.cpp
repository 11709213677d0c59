// raster_bench: milliseconds per frame for a frame like the program's: 1920x1080 R5G6B5 with a
// D24S8 depth buffer, cleared, then three lit, textured, depth-tested meshes (about 52k triangles
// in all) under one white point light, world scale 5, without NORMALIZENORMALS.
//
// Usage: raster_bench [FRAMES [THREADS...]]   (--help says more)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "Raster.h"
#include "RasterTestUtil.h"

using namespace raster;

namespace {

struct Vertex {
  float x, y, z, nx, ny, nz, u, v;
};
constexpr uint32_t kFvf = fvf::Xyz | fvf::Normal | 0x100;

// A torus of rings x sides quads in the xy plane: R = 1, r = 0.4, uv wrapping twice around.
void Torus(int rings, int sides, std::vector<Vertex>* v, std::vector<uint16_t>* idx) {
  const float pi2 = 6.2831853f;
  for (int i = 0; i <= rings; ++i)
    for (int j = 0; j <= sides; ++j) {
      const float a = pi2 * i / rings, b = pi2 * j / sides;
      const float cx = std::cos(a), cy = std::sin(a);
      const float nx = std::cos(b) * cx, ny = std::cos(b) * cy, nz = std::sin(b);
      v->push_back({(1 + 0.4f * std::cos(b)) * cx, (1 + 0.4f * std::cos(b)) * cy, 0.4f * nz, nx,
                    ny, nz, 4.0f * i / rings, 2.0f * j / sides});
    }
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < sides; ++j) {
      const uint16_t a = uint16_t(i * (sides + 1) + j), b = uint16_t(a + sides + 1);
      idx->insert(idx->end(), {a, b, uint16_t(a + 1), uint16_t(a + 1), b, uint16_t(b + 1)});
    }
}

void Set(float* m, std::initializer_list<float> values) {
  int i = 0;
  for (float f : values) m[i++] = f;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<int> args = rastertest::BenchCounts(
      argc, argv, 64,
      "usage: raster_bench [FRAMES [THREADS...]]\n"
      "  Milliseconds per frame of a frame like the program's at 1920x1080 (three lit, textured\n"
      "  meshes), FRAMES frames (default 30) on each thread count (default 1 and all cores).\n");
  const int frames = args.empty() ? 30 : args[0];
  std::vector<int> threadCounts(args.size() > 1 ? args.begin() + 1 : args.end(), args.end());
  if (threadCounts.empty()) threadCounts = {1, int(std::thread::hardware_concurrency())};

  const int W = 1920, H = 1080;
  std::vector<uint16_t> color(size_t(W) * H);
  std::vector<uint32_t> depth(size_t(W) * H);
  const RenderTarget rt{color.data(), W, H, W * 2, format::R5G6B5, depth.data(), W, H, W * 4};

  std::vector<Vertex> verts;
  std::vector<uint16_t> idx;
  Torus(96, 90, &verts, &idx);
  const uint32_t tris = uint32_t(idx.size() / 3);

  std::vector<uint32_t> texels(256 * 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x)
      texels[y * 256 + x] = 0xFF000000u | uint32_t(x << 16) | uint32_t(y << 8) |
                            uint32_t(((x >> 4) ^ (y >> 4)) & 1 ? 0xC0 : 0x40);
  const RasterTexture tex{texels.data(), 256, 256, false};

  DeviceState s;
  ResetDeviceState(&s, true, W, H);
  // Camera at (0, 0, -20) looking at the origin; 45 degree field of view.
  Set(s.view, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 20, 1});
  const float ys = 1.0f / std::tan(3.14159265f / 8), xs = ys / (float(W) / H);
  const float zn = 1, zf = 1000;
  Set(s.projection, {xs, 0, 0, 0, 0, ys, 0, 0, 0, 0, zf / (zf - zn), 1, 0, 0, -zn * zf / (zf - zn), 0});
  s.material.Diffuse[0] = s.material.Diffuse[1] = s.material.Diffuse[2] = s.material.Diffuse[3] = 1;
  s.material.Ambient[0] = s.material.Ambient[1] = s.material.Ambient[2] = 1;
  SetLightAt(&s, 0, rastertest::ProgramLight());
  EnableLightAt(&s, 0, true);
  s.renderStates[rs::Ambient] = 0x00202020;
  s.texture0 = &tex;

  const VertexStream vs{verts.data(), sizeof(Vertex), kFvf, uint32_t(verts.size())};
  const IndexStream is{idx.data(), 2, uint32_t(idx.size())};
  const float c = std::cos(1.0f), sn = std::sin(1.0f);
  std::printf("raster_bench: %dx%d R5G6B5 + D24S8, 3 meshes x %u = %u triangles, %d frames\n", W, H,
              tris, 3 * tris, frames);
  for (int threads : threadCounts) {
    SetThreadCount(threads);
    auto frame = [&] {
      Clear(s, rt, clearflag::Target | clearflag::ZBuffer, 0x006464C8, 1.0f, 0);
      for (int k = 0; k < 3; ++k) {
        // Scale 5, tilted about x, placed side by side.
        Set(s.world, {5, 0, 0, 0, 0, 5 * c, 5 * sn, 0, 0, -5 * sn, 5 * c, 0, -12.0f + 12 * k, 0, 0, 1});
        DrawIndexed(s, rt, vs, prim::TriangleList, is, 0, 0, tris);
      }
      Flush();  // the frame is drawn here, as the device's Present would
    };
    for (int i = 0; i < 3; ++i) frame();
    // The machine may be shared: the median and the best frame say more than the mean.
    std::vector<double> times;
    for (int i = 0; i < frames; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      frame();
      times.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(times.begin(), times.end());
    std::printf("threads %2d: median %7.2f ms/frame, best %7.2f ms (%.1f fps at the median)\n",
                threads, times[times.size() / 2], times[0], 1000.0 / times[times.size() / 2]);
  }
  size_t covered = 0;
  for (uint32_t d : depth) covered += d != 0xFFFFFF00u;  // depth written: a mesh is there
  std::printf("pixels drawn in the last frame: %.1f%% of the target\n", 100.0 * covered / color.size());
  return 0;
}
