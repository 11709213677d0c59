// Figures for the conversions the device runs per frame and for loading the real textures.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "common/pixelformat.h"
#include "common/winpath.h"
#include "d3dx9/image/ImageDecode.h"

namespace {

constexpr uint32_t kW = 1280, kH = 1024;  // a back buffer

// The fixed seed gives the same data on each run, which keeps timings comparable. The unsigned
// multiplication wraps modulo 2^32 by design.
std::vector<uint32_t> Noise(size_t n) {
  std::vector<uint32_t> v(n);
  uint32_t s = 12345;
  for (uint32_t& x : v) x = (s = s * 1664525u + 1013904223u);
  return v;
}

// Buffers are set up before the loop, so only the conversion is timed. Both pitches are tight: 4
// bytes per source texel, 2 per encoded one.
void BM_Encode565(benchmark::State& state) {
  const std::vector<uint32_t> src = Noise(size_t(kW) * kH);
  std::vector<uint8_t> dst(size_t(kW) * kH * 2);
  for (auto _ : state) {
    pixel::EncodeSurface(pixel::kFmtR5G6B5, src.data(), kW * 4, kW, kH, dst.data(), kW * 2);
    benchmark::DoNotOptimize(dst.data());
  }
  // Makes the report show texels per second. iterations() is 64-bit and comes first, so the
  // product doesn't overflow 32 bits.
  state.SetItemsProcessed(state.iterations() * kW * kH);
}
BENCHMARK(BM_Encode565);

void BM_Decode565(benchmark::State& state) {
  // Two 16-bit texels fit in each 32-bit word, so half as many words cover the surface: 655360
  // words, or 2621440 bytes.
  const std::vector<uint32_t> noise = Noise(size_t(kW) * kH / 2);
  const uint8_t* src = reinterpret_cast<const uint8_t*>(noise.data());
  std::vector<uint32_t> dst(size_t(kW) * kH);
  for (auto _ : state) {
    pixel::DecodeSurface(pixel::kFmtR5G6B5, src, kW * 2, kW, kH, dst.data(), kW * 4);
    benchmark::DoNotOptimize(dst.data());
  }
  state.SetItemsProcessed(state.iterations() * kW * kH);
}
BENCHMARK(BM_Decode565);

void BM_DecodeDxt1(benchmark::State& state) {
  const uint32_t w = 512, h = 512;
  // DXT1 takes half a byte per texel, so one word covers eight: 32768 words for 512x512. That
  // matches 128 block rows with a pitch of 512 / 4 * 8 = 1024 bytes.
  const std::vector<uint32_t> noise = Noise(size_t(w) * h / 8);
  const uint8_t* src = reinterpret_cast<const uint8_t*>(noise.data());
  std::vector<uint32_t> dst(size_t(w) * h);
  for (auto _ : state) {
    pixel::DecodeSurface(pixel::kFmtDxt1, src, w / 4 * 8, w, h, dst.data(), w * 4);
    benchmark::DoNotOptimize(dst.data());
  }
  state.SetItemsProcessed(state.iterations() * w * h);
}
BENCHMARK(BM_DecodeDxt1);

// The file is read once, outside the timed loop, so disk speed doesn't count. The texture is
// created inside it, so allocating and freeing the levels does.
void LoadFile(benchmark::State& state, const char* name) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(std::string(TESSAROK_TESTDATA) + "/" + name, 64u << 20, &bytes)) {
    state.SkipWithError("test file missing");
    return;
  }
  for (auto _ : state) {
    image::Texture tex;
    if (!image::DecodeTexture(bytes.data(), bytes.size(), &tex)) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(tex.levels.data());
  }
}
// The sizes differ: tiger.bmp and top.tga are 256x256, the other two 512x512. Compare a figure
// with earlier runs of the same file, not with its neighbours.
BENCHMARK_CAPTURE(LoadFile, tiger_bmp, "tiger.bmp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadFile, lobby_jpg, "lobbyxpos.JPG")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadFile, top_tga, "top.tga")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadFile, armor_dds, "Armor.dds")->Unit(benchmark::kMillisecond);

}  // namespace

// Defines main, so it has to stay outside the unnamed namespace.
BENCHMARK_MAIN();
