// Figures for the per-frame host work: widening and scaling a frame into a window, and the
// headless host's copy of every presented frame. A tool that prints figures, not a test.
#include <benchmark/benchmark.h>

#include <vector>

#include "common/pixelformat.h"
#include "host/Host.h"
#include "host/headless/Headless.h"
#include "host/sdl/Blit.h"

namespace {

std::vector<uint16_t> Frame565(int w, int h) {
  std::vector<uint16_t> p(size_t(w) * size_t(h));
  for (size_t i = 0; i < p.size(); ++i) p[i] = uint16_t(i * 2654435761u >> 7);
  return p;
}

// The alternative to the arithmetic widening: one 256 KB table lookup a pixel.
void BM_Widen565Table(benchmark::State& state) {
  static std::vector<uint32_t> table = [] {
    std::vector<uint32_t> t(65536);
    for (uint32_t v = 0; v < 65536; ++v) t[v] = pixel::Rgb565ToArgb(uint16_t(v));
    return t;
  }();
  std::vector<uint16_t> src = Frame565(1280, 1024);
  std::vector<uint32_t> dst(src.size());
  for (auto _ : state) {
    for (size_t i = 0; i < src.size(); ++i) dst[i] = table[src[i]];
    benchmark::DoNotOptimize(dst.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(src.size()));
}
BENCHMARK(BM_Widen565Table)->Unit(benchmark::kMillisecond);

void BM_Widen565Arithmetic(benchmark::State& state) {
  std::vector<uint16_t> src = Frame565(1280, 1024);
  std::vector<uint32_t> dst(src.size());
  for (auto _ : state) {
    blit::Widen565Row(src.data(), dst.data(), int(src.size()));
    benchmark::DoNotOptimize(dst.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(src.size()));
}
BENCHMARK(BM_Widen565Arithmetic)->Unit(benchmark::kMillisecond);

// Args: source w, h, window w, h, 0 for a 5:6:5 frame or 1 for X8R8G8B8.
void BM_Blit(benchmark::State& state) {
  const int sw = int(state.range(0)), sh = int(state.range(1));
  const int dw = int(state.range(2)), dh = int(state.range(3));
  const bool argb = state.range(4) != 0;
  std::vector<uint16_t> src16 = Frame565(sw, sh);
  std::vector<uint32_t> src32(size_t(sw) * size_t(sh), 0x00336699);
  host::Frame frame = argb ? host::Frame{src32.data(), sw, sh, sw * 4, host::PixelFormat::X8R8G8B8}
                           : host::Frame{src16.data(), sw, sh, sw * 2, host::PixelFormat::R5G6B5};
  std::vector<uint32_t> dst(size_t(dw) * size_t(dh));
  for (auto _ : state) {
    blit::Blit(frame, dst.data(), dw * 4, dw, dh, blit::Target::XRGB8888);
    benchmark::DoNotOptimize(dst.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * dw * dh);
}
BENCHMARK(BM_Blit)
    ->Args({1280, 1024, 1280, 1024, 0})
    ->Args({1280, 1024, 1920, 1080, 0})
    ->Args({1920, 1080, 1920, 1080, 0})
    ->Args({1280, 1024, 1280, 1024, 1})
    ->Unit(benchmark::kMillisecond);

void BM_HeadlessPresent(benchmark::State& state) {
  headless::Reset();
  std::vector<uint16_t> src = Frame565(1280, 1024);
  host::Frame frame{src.data(), 1280, 1024, 1280 * 2, host::PixelFormat::R5G6B5};
  for (auto _ : state) host::Present(1, frame);
  state.SetItemsProcessed(int64_t(state.iterations()) * 1280 * 1024);
}
BENCHMARK(BM_HeadlessPresent)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
