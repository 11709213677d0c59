// A small render target with its own memory, and helpers the raster tests share.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Raster.h"

namespace rastertest {

// The benches take up to most whole numbers: --help prints the usage and exits 0; anything
// else that is not a number of at least 1, or one too many, prints it on stderr and exits 2.
inline std::vector<int> BenchCounts(int argc, char** argv, int most, const char* usage) {
  std::vector<int> counts;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(usage, stdout);
      std::exit(0);
    }
    char* end = nullptr;
    const long n = std::strtol(argv[i], &end, 10);
    if (end == argv[i] || *end != '\0' || n < 1 || n > 1000000 || i > most) {
      std::fputs(usage, stderr);
      std::exit(2);
    }
    counts.push_back(int(n));
  }
  return counts;
}

struct Target {
  int width, height;
  uint32_t format;
  std::vector<uint32_t> color;  // 16-bit formats use the first half
  std::vector<uint32_t> depth;
  raster::RenderTarget rt{};

  Target(int w, int h, uint32_t fmt = raster::format::X8R8G8B8, bool withDepth = true)
      : width(w), height(h), format(fmt), color(size_t(w) * h), depth(withDepth ? size_t(w) * h : 0) {
    rt.color = color.data();
    rt.width = w;
    rt.height = h;
    rt.pitch = fmt == raster::format::R5G6B5 ? w * 2 : w * 4;
    rt.format = fmt;
    rt.depth = withDepth ? depth.data() : nullptr;
    rt.depthWidth = withDepth ? w : 0;
    rt.depthHeight = withDepth ? h : 0;
    rt.depthPitch = w * 4;
  }
  // Draws and clears may be queued (Raster.h): whatever reads, writes or frees the memory
  // flushes first, as the device does.
  ~Target() { raster::Flush(); }
  Target(const Target&) = delete;
  Target& operator=(const Target&) = delete;
  void Fill(uint32_t v) {
    raster::Flush();
    std::fill(color.begin(), color.end(), v);
  }
  uint32_t Pixel(int x, int y) const {
    raster::Flush();
    if (format == raster::format::R5G6B5) {
      uint16_t v;
      std::memcpy(&v, reinterpret_cast<const uint8_t*>(color.data()) + (size_t(y) * width + x) * 2, 2);
      return v;
    }
    return color[size_t(y) * width + x];
  }
  uint32_t Depth24(int x, int y) const {
    raster::Flush();
    return depth[size_t(y) * width + x] >> 8;
  }
  // The whole colour buffer, then the whole depth buffer: what two draws compare.
  std::vector<uint32_t> ColorThenDepth() const {
    raster::Flush();
    std::vector<uint32_t> all = color;
    all.insert(all.end(), depth.begin(), depth.end());
    return all;
  }
};

// The program's one light: a white point light at (2, 25, -25), diffuse and ambient 1, range
// 100, no fall-off with distance.
inline raster::Light ProgramLight() {
  raster::Light l{};
  l.Type = raster::light::Point;
  l.Diffuse[0] = l.Diffuse[1] = l.Diffuse[2] = 1;
  l.Ambient[0] = l.Ambient[1] = l.Ambient[2] = 1;
  l.Position[0] = 2, l.Position[1] = 25, l.Position[2] = -25;
  l.Range = 100;
  l.Attenuation0 = 1;
  return l;
}

}  // namespace rastertest

namespace rastertest {

// Screen-space vertex: XYZRHW | DIFFUSE | TEX1.
struct TVertex {
  float x, y, z, rhw;
  uint32_t color;
  float u, v;
};
constexpr uint32_t kTVertexFvf = 0x004 | 0x040 | 0x100;

// Model-space vertex: XYZ | NORMAL | DIFFUSE | TEX1.
struct LVertex {
  float x, y, z;
  float nx, ny, nz;
  uint32_t color;
  float u, v;
};
constexpr uint32_t kLVertexFvf = 0x002 | 0x010 | 0x040 | 0x100;

// Model-space vertex without colour: XYZ | NORMAL.
struct NVertex {
  float x, y, z;
  float nx, ny, nz;
};
constexpr uint32_t kNVertexFvf = 0x002 | 0x010;

template <typename V>
int32_t Draw(const raster::DeviceState& s, const Target& t, uint32_t fvf, const V* v, uint32_t n,
             uint32_t prim, uint32_t primCount, const uint16_t* idx = nullptr, uint32_t idxCount = 0) {
  const raster::VertexStream vs{v, sizeof(V), fvf, n};
  const raster::IndexStream is{idx, 2, idxCount};
  return raster::DrawIndexed(s, t.rt, vs, prim, is, 0, 0, primCount);
}

inline void Identity(float* m) {
  for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

// Left-handed perspective projection, as the program's D3DX call builds it.
inline void PerspectiveFovLH(float* m, float fovy, float aspect, float zn, float zf) {
  const float ys = 1.0f / std::tan(fovy * 0.5f), xs = ys / aspect;
  for (int i = 0; i < 16; ++i) m[i] = 0.0f;
  m[0] = xs;
  m[5] = ys;
  m[10] = zf / (zf - zn);
  m[11] = 1.0f;
  m[14] = -zn * zf / (zf - zn);
}

inline uint32_t Channel(uint32_t argb, int shift) { return (argb >> shift) & 0xFF; }

}  // namespace rastertest
