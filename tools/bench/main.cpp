// bench: our platform against established peers, one line per figure:
//
//   NAME ours_ms=A peer_ms=B ratio=R        (R = A / B, each the median of several runs)
//
//   frame_SCENE_WxH  one frame of the program (Rendering.cpp's steps) through our Direct3D 9
//                    device on the headless host, against the same frame drawn by Mesa's
//                    llvmpipe through fixed-function OpenGL and read back with glReadPixels;
//   load_FILE        D3DXLoadMeshFromXA against Assimp's aiImportFile (aiProcess_Triangulate);
//   load_FILE_indexed  the same with aiProcess_JoinIdenticalVertices added.
//
// Runs from the build folder with no arguments. Options, for a quicker or a closer look:
//   --runs N     runs per figure (default 5)       --frames N   frames per run (default 12)
//   --png DIR    keep one frame of each renderer per frame figure, DIR/NAME_ours.png, _peer.png
//   --only TEXT  only the figures whose name contains TEXT
//   --threads N  our rasteriser's threads (default: one per core it may run on)
//   --peer 0     our figures only, without llvmpipe (peer_ms=0): for callgrind and the like
//   --split 1    after each frame figure, where our frame's time goes:
//                split_NAME setup_ms= clear_ms= scene_ms= present_ms= lighting_ms= (medians per
//                frame; lighting_ms is the scene lit less the same scene drawn with lighting off)
//
//   alloc_frame_demo count=N   heap allocations (any thread) in 100 demo frames after warm-up.
#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "AllocCount.h"
#include "Camera.h"
#include "GlPeer.h"
#include "LoadBench.h"
#include "OursDevice.h"
#include "Scene.h"
#include "host/headless/Headless.h"
#include "raster/Raster.h"
#include "common/Workers.h"

namespace {

struct Options {
  int runs = 5;
  int frames = 12;
  std::string png;
  std::string only;
  bool split = false;
  bool peer = true;
  int threads = 0;  // 0: the rasteriser's default, one per core
};

double Median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void PrintFigure(const std::string& name, double ours, double peer) {
  printf("%s ours_ms=%.3f peer_ms=%.3f ratio=%.3f\n", name.c_str(), ours, peer, peer > 0 ? ours / peer : 0.0);
  fflush(stdout);
}

bool Wanted(const Options& o, const std::string& name) {
  return o.only.empty() || name.find(o.only) != std::string::npos;
}

int CoresAvailable() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
  return int(std::thread::hardware_concurrency());
}

template <typename F>
double TimeMs(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void SavePeerPng(const std::string& path, const bench::GlPeer& peer) {
  headless::CapturedFrame f;
  f.number = 1;
  f.window = 0;
  f.format = host::PixelFormat::R5G6B5;
  f.width = peer.width();
  f.height = peer.height();
  f.argb.resize(size_t(f.width) * f.height);
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) {
      // GL's rows run bottom to top.
      const uint16_t v = peer.pixels()[size_t(f.height - 1 - y) * f.width + x];
      const uint32_t r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
      f.argb[size_t(y) * f.width + x] =
          0xFF000000u | ((r * 255 + 15) / 31) << 16 | ((g * 255 + 31) / 63) << 8 | ((b * 255 + 15) / 31);
    }
  headless::WritePng(path, f);
}

void SaveOursPng(const std::string& path) {
  if (const headless::CapturedFrame* f = headless::LastFrame()) headless::WritePng(path, *f);
}

bool LoadFigures(const Options& o, bench::OursDevice* device) {
  if (chdir(BENCH_TESTDATA_DIR) != 0) {
    fprintf(stderr, "bench: cannot enter %s\n", BENCH_TESTDATA_DIR);
    return false;
  }
  // Loads take milliseconds and vary with the machine far more than frames do: more of them.
  const int runs = std::max(o.runs, 21);
  for (const char* model : {"knot", "Dwarf", "heli"}) {
    const std::string file = std::string(model) + ".x";
    for (bool indexed : {false, true}) {
      const std::string name = std::string("load_") + model + (indexed ? "_indexed" : "");
      if (!Wanted(o, name)) continue;
      const unsigned flags = indexed ? bench::AssimpIndexedFlags() : bench::AssimpDrawableFlags();
      std::vector<double> ours, peer;
      // One of each first: file cache, allocator and Assimp's importer registry warm.
      bench::OursLoadMs(device->device(), file.c_str());
      bench::AssimpLoadMs(file.c_str(), flags);
      for (int r = 0; r < runs; ++r) {
        ours.push_back(bench::OursLoadMs(device->device(), file.c_str()));
        peer.push_back(bench::AssimpLoadMs(file.c_str(), flags));
      }
      if (*std::min_element(ours.begin(), ours.end()) < 0 || *std::min_element(peer.begin(), peer.end()) < 0) {
        fprintf(stderr, "bench: %s did not load\n", file.c_str());
        return false;
      }
      PrintFigure(name, Median(ours), Median(peer));
    }
  }
  return true;
}

bool FrameFigure(const Options& o, bench::SceneKind kind, int width, int height, bench::GlPeer* peer) {
  const std::string name =
      std::string("frame_") + bench::SceneName(kind) + "_" + std::to_string(width) + "x" + std::to_string(height);
  if (!Wanted(o, name)) return true;
  std::string error;
  bench::OursDevice ours;
  bench::Scene scene;
  if (!ours.Create(width, height, &error) ||
      !bench::LoadScene(kind, ours.device(), BENCH_DEMO_DIR, BENCH_TESTDATA_DIR, &scene, &error) ||
      (peer && (!peer->SetSize(width, height, &error) || !peer->Upload(scene, &error)))) {
    fprintf(stderr, "bench: %s: %s\n", name.c_str(), error.c_str());
    bench::ReleaseScene(&scene);
    return false;
  }
  fprintf(stderr, "bench: %s: %zu triangles in %zu objects, world scale %.4g\n", name.c_str(), scene.Triangles(),
          scene.objects.size(), scene.objects.empty() ? 0.0 : double(scene.objects[0].world._11));

  // The program's first frame is drawn with lighting off (it turns it on at the end of the
  // scene); from the second on every frame is lit. Two frames each, so both are past that and warm.
  for (int k = 0; k < 2; ++k) {
    ours.Frame(scene, 0);
    if (peer) peer->Frame(0);
  }
  if (!o.png.empty()) {
    SaveOursPng(o.png + "/" + name + "_ours.png");
    if (peer) SavePeerPng(o.png + "/" + name + "_peer.png", *peer);
  }
  std::vector<double> oursMs, peerMs;
  const int frames = o.frames;
  for (int r = 0; r < o.runs; ++r) {
    oursMs.push_back(TimeMs([&] {
                       for (int k = 0; k < frames; ++k) ours.Frame(scene, bench::YawOfFrame(k, frames));
                     }) / frames);
    if (peer)
      peerMs.push_back(TimeMs([&] {
                         for (int k = 0; k < frames; ++k) peer->Frame(bench::YawOfFrame(k, frames));
                       }) / frames);
  }
  if (peer) peer->FreeScene();
  PrintFigure(name, Median(oursMs), Median(peerMs));
  if (o.split) {
    std::vector<double> setup, clear, draws, present;
    for (int r = 0; r < o.runs; ++r) {
      bench::OursDevice::Split s;
      for (int k = 0; k < frames; ++k) ours.Frame(scene, bench::YawOfFrame(k, frames), &s);
      setup.push_back(s.setup / frames);
      clear.push_back(s.clear / frames);
      draws.push_back(s.scene / frames);
      present.push_back(s.present / frames);
    }
    std::vector<double> unlit;
    for (int r = 0; r < o.runs; ++r) {
      bench::OursDevice::Split s;
      ours.Frame(scene, 0, nullptr, false);  // the frame that switches lighting off
      for (int k = 0; k < frames; ++k) ours.Frame(scene, bench::YawOfFrame(k, frames), &s, false);
      unlit.push_back(s.scene / frames);
    }
    printf("split_%s setup_ms=%.3f clear_ms=%.3f scene_ms=%.3f present_ms=%.3f lighting_ms=%.3f\n", name.c_str(),
           Median(setup), Median(clear), Median(draws), Median(present), Median(draws) - Median(unlit));
    fflush(stdout);
  }
  bench::ReleaseScene(&scene);
  return true;
}

// Heap allocations in 100 steady-state frames of the demo (after the two that light it and warm
// every buffer up): a frame should need none.
bool AllocFigure(const Options& o) {
  const std::string name = "alloc_frame_demo";
  if (!Wanted(o, name)) return true;
  std::string error;
  bench::OursDevice ours;
  bench::Scene scene;
  if (!ours.Create(1280, 1024, &error) ||
      !bench::LoadScene(bench::SceneKind::Demo, ours.device(), BENCH_DEMO_DIR, BENCH_TESTDATA_DIR, &scene, &error)) {
    fprintf(stderr, "bench: %s: %s\n", name.c_str(), error.c_str());
    bench::ReleaseScene(&scene);
    return false;
  }
  constexpr int kFrames = 100;
  for (int k = 0; k < 2; ++k) ours.Frame(scene, bench::YawOfFrame(k, kFrames));
  bench::StartAllocCount();
  for (int k = 0; k < kFrames; ++k) ours.Frame(scene, bench::YawOfFrame(k, kFrames));
  const uint64_t count = bench::StopAllocCount();
  printf("%s count=%llu frames=%d\n", name.c_str(), static_cast<unsigned long long>(count), kFrames);
  fflush(stdout);
  bench::ReleaseScene(&scene);
  return true;
}

int ParseOptions(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) {
      fprintf(stderr, "bench: missing value after %s\n", arg.c_str());
      return 2;
    }
    const char* value = argv[++i];
    if (arg == "--runs" || arg == "--frames") {
      const int v = atoi(value);
      if (v < 1 || v > 1000) {
        fprintf(stderr, "bench: bad %s\n", arg.c_str());
        return 2;
      }
      (arg == "--runs" ? o->runs : o->frames) = v;
    } else if (arg == "--png") {
      o->png = value;
    } else if (arg == "--only") {
      o->only = value;
    } else if (arg == "--threads") {
      o->threads = atoi(value);
    } else if (arg == "--peer") {
      o->peer = atoi(value) != 0;
    } else if (arg == "--split") {
      o->split = atoi(value) != 0;
    } else {
      fprintf(stderr, "usage: bench [--runs N] [--frames N] [--png DIR] [--only TEXT] [--threads N] [--peer 0] [--split 1]\n");
      return 2;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (int code = ParseOptions(argc, argv, &o)) return code;

  if (o.threads > 0) workers::SetThreadCount(o.threads);
  bench::GlPeer glPeer;
  bench::GlPeer* peer = o.peer ? &glPeer : nullptr;
  std::string error;
  if (peer && (!peer->Init(&error) || !peer->SetSize(64, 64, &error))) {
    fprintf(stderr, "bench: the llvmpipe peer: %s\n", error.c_str());
    return 1;
  }
  // llvmpipe starts its rasteriser threads with the context; one frame makes sure.
  if (peer) peer->Frame(0);
  const char* lpEnv = getenv("LP_NUM_THREADS");
  printf("cores=%d ours_threads=%d llvmpipe_threads=%d LP_NUM_THREADS=%s\n", CoresAvailable(),
         workers::WorkerCount(), peer ? bench::CountLlvmpipeThreads() : 0, lpEnv ? lpEnv : "(default)");
  printf("peer=%s\n", peer ? peer->Renderer().c_str() : "(none)");
  fflush(stdout);

  bench::OursDevice loader;
  if (!loader.Create(1280, 1024, &error)) {
    fprintf(stderr, "bench: our device: %s\n", error.c_str());
    return 1;
  }
  if (peer && !LoadFigures(o, &loader)) return 1;
  loader.Release();

  bool ok = true;
  // Three sizes, so the figures show how the frame's cost grows with its pixels.
  for (bench::SceneKind kind : {bench::SceneKind::Demo, bench::SceneKind::Knot, bench::SceneKind::Dwarf})
    for (auto size : {std::pair<int, int>{640, 512}, std::pair<int, int>{1280, 1024}, std::pair<int, int>{1920, 1080}})
      ok = FrameFigure(o, kind, size.first, size.second, peer) && ok;
  ok = AllocFigure(o) && ok;
  return ok ? 0 : 1;
}
