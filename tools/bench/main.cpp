// bench: our platform against established peers, one line per figure:
//
//   NAME threads=N ours_ms=A peer_ms=B ratio=R ours_cpu_ms=C peer_cpu_ms=D cpu_ratio=Q
//        gl_ms=E gl_cpu_ms=F gl_ratio=G      (the GL device; left out with --gl 0)
//     frame_SCENE_WxH  one frame of the program (Rendering.cpp's steps) through our Direct3D 9
//                      device on the headless host, against the same frame drawn by Mesa's
//                      llvmpipe through fixed-function OpenGL and read back with glReadPixels,
//                      both sides on N threads (ours: the rasteriser's threads; llvmpipe:
//                      LP_NUM_THREADS=N). A and B are wall milliseconds per frame, C and D the
//                      process's CPU milliseconds per frame over the frame loop (all threads),
//                      each the median of several runs; R = A / B and Q = C / D: lower is better.
//                      E and F: the same device drawing through OpenGL (TESSAROK_DEVICE=gl, its
//                      renderer on N threads too), G = E / A. On llvmpipe, a software renderer,
//                      that side is slower than ours: the GL device is for machines with a GPU.
//   NAME ours_ms=A peer_ms=B ratio=R
//     load_FILE        D3DXLoadMeshFromXA against Assimp's aiImportFile (aiProcess_Triangulate);
//     load_FILE_indexed  the same with aiProcess_JoinIdenticalVertices added.
//   alloc_frame_demo count=N   heap allocations (any thread) in 100 demo frames after warm-up.
//   split_NAME (--split 1)     where our frame's time goes; lighting_ms is the scene lit less the
//                              same scene drawn with lighting off.
//
// Each side of a frame figure runs in a fresh process of its own (this program again, with
// --side), so llvmpipe's thread count can be set before its screen exists and each side's CPU
// time is its own.
//
// Runs from the build folder with no arguments; see Usage() for the options.
#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "AllocCount.h"
#include "Child.h"
#include "Camera.h"
#include "GlPeer.h"
#include "LoadBench.h"
#include "OursDevice.h"
#include "Scene.h"
#include "host/headless/Headless.h"
#include "raster/Raster.h"
#include "common/DeviceChoice.h"
#include "common/Workers.h"
#include "gl/GlBackend.h"

namespace {

struct Options {
  int runs = 5;
  int frames = 12;
  std::string png;
  std::string only;
  bool split = false;
  bool peer = true;
  bool gl = true;  // the GL device's side
  int threads = 0;  // 0: the set 1, 2, 4 and every core this process may run on
  // A child's part (RunSelf): one side of one frame figure.
  std::string side;
  std::string figure;
};

const char kUsage[] =
    "usage: bench [--runs N] [--frames N] [--png DIR] [--only TEXT] [--threads N] [--peer 0] [--gl 0]\n"
    "             [--split 1]\n"
    "  Frame figures of our Direct3D 9 device (ours) against Mesa's llvmpipe (peer), and load\n"
    "  figures of our .x loader against Assimp. Lines:\n"
    "    frame_SCENE_WxH threads=N ours_ms=A peer_ms=B ratio=R ours_cpu_ms=C peer_cpu_ms=D cpu_ratio=Q\n"
    "      gl_ms=E gl_cpu_ms=F gl_ratio=G   (our device on OpenGL, without --gl 0; G = E / A)\n"
    "    load_FILE ours_ms=A peer_ms=B ratio=R\n"
    "  *_ms: wall milliseconds per frame (or load); *_cpu_ms: process CPU milliseconds per frame,\n"
    "  all threads; medians of the runs. ratio = ours / peer: lower is better (below 1 we win).\n"
    "  --runs N     runs per figure (default 5)       --frames N   frames per run (default 12)\n"
    "  --png DIR    DIR/NAME_ours.png, _gl.png and _peer.png, one frame of each frame figure\n"
    "  --only TEXT  only the figures whose name contains TEXT\n"
    "  --threads N  both sides on N threads (default: 1, 2, 4 and all cores, each in turn)\n"
    "  --peer 0     our figures only, no llvmpipe and no load figures (peer figures 0)\n"
    "  --gl 0       without our device's OpenGL side (gl figures 0)\n"
    "  --split 1    after each frame figure, where our frame's time goes (split_NAME ...)\n";

int Usage(FILE* to, int code) {
  fputs(kUsage, to);
  return code;
}

double Median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double Ratio(double ours, double peer) { return peer > 0 ? ours / peer : 0.0; }

void PrintFigure(const std::string& name, double ours, double peer) {
  printf("%s ours_ms=%.3f peer_ms=%.3f ratio=%.3f\n", name.c_str(), ours, peer, Ratio(ours, peer));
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

// CPU time of the whole process, every thread counted.
double CpuMs() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double WallMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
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

struct FrameFigure {
  std::string name;
  bench::SceneKind kind;
  int width, height;
};

std::vector<FrameFigure> FrameFigures(const Options& o) {
  std::vector<FrameFigure> figures;
  // Three sizes, so the figures show how the frame's cost grows with its pixels.
  for (bench::SceneKind kind : {bench::SceneKind::Demo, bench::SceneKind::Knot, bench::SceneKind::Dwarf})
    for (auto size : {std::pair<int, int>{640, 512}, std::pair<int, int>{1280, 1024}, std::pair<int, int>{1920, 1080}}) {
      const std::string name = std::string("frame_") + bench::SceneName(kind) + "_" + std::to_string(size.first) +
                               "x" + std::to_string(size.second);
      if (Wanted(o, name)) figures.push_back({name, kind, size.first, size.second});
    }
  return figures;
}

// The sides a frame figure compares, each run in a process of its own. A further device of ours
// is one more name here, a case in RunSide that draws through it and its columns in
// RunFrameFigures.
const char kOurs[] = "ours";
const char kOursGl[] = "gl";  // our device on its OpenGL backend
const char kPeer[] = "peer";

// One side of one frame figure, in this (child) process: the scene loaded through our D3DX on
// our device, as the program loads it, then drawn by the side's renderer. Prints
//   measure threads=T ms=A cpu_ms=C   (T: the side's rendering threads; medians per frame)
// and, for --split, the split_ line.
int RunSide(const Options& o) {
  const bool peerSide = o.side == kPeer;
  const bool glSide = o.side == kOursGl;
  if (!peerSide && !glSide && o.side != kOurs) {
    fprintf(stderr, "bench: no side %s\n", o.side.c_str());
    return 2;
  }
  FrameFigure figure{};
  bool found = false;
  for (const FrameFigure& f : FrameFigures(Options{})) {
    if (f.name == o.figure) figure = f, found = true;
  }
  if (!found) {
    fprintf(stderr, "bench: no figure %s\n", o.figure.c_str());
    return 2;
  }
  // The peer's and the GL device's processes load the scene with one thread of ours, so no idle
  // worker of ours sits beside llvmpipe's.
  workers::SetThreadCount(peerSide || glSide ? 1 : o.threads);
  if (glSide) {
    setenv("LP_NUM_THREADS", std::to_string(o.threads).c_str(), 1);
    setenv("TESSAROK_DEVICE", "gl", 1);
  }
  bench::GlPeer glPeer;
  bench::GlPeer* peer = peerSide ? &glPeer : nullptr;
  std::string error;
  if (peer) {
    // llvmpipe reads it once, when its screen is made with the context.
    setenv("LP_NUM_THREADS", std::to_string(o.threads).c_str(), 1);
    if (!peer->Init(&error)) {
      fprintf(stderr, "bench: the llvmpipe peer: %s\n", error.c_str());
      return 1;
    }
    printf("renderer %s\n", peer->Renderer().c_str());
  }
  bench::OursDevice ours;
  bench::Scene scene;
  if (!ours.Create(figure.width, figure.height, &error) ||
      !bench::LoadScene(figure.kind, ours.device(), BENCH_DEMO_DIR, BENCH_TESTDATA_DIR, &scene, &error) ||
      (peer && (!peer->SetSize(figure.width, figure.height, &error) || !peer->Upload(scene, &error)))) {
    fprintf(stderr, "bench: %s: %s\n", figure.name.c_str(), error.c_str());
    bench::ReleaseScene(&scene);
    return 1;
  }
  if (o.side == kOurs)
    fprintf(stderr, "bench: %s: %zu triangles in %zu objects, world scale %.4g\n", figure.name.c_str(),
            scene.Triangles(), scene.objects.size(), scene.objects.empty() ? 0.0 : double(scene.objects[0].world._11));
  auto frame = [&](float yaw) {
    if (peer)
      peer->Frame(yaw);
    else
      ours.Frame(scene, yaw);
  };

  // The program's first frame is drawn with lighting off (it turns it on at the end of the
  // scene); from the second on every frame is lit. Two frames, so both are past that and warm
  // (llvmpipe has started its threads by then).
  for (int k = 0; k < 2; ++k) frame(0);
  // The device falls back to software when it cannot have a GL context: no figures then.
  if (glSide && gl::Uploads() == 0) {
    fprintf(stderr, "bench: %s: our device did not draw through OpenGL\n", figure.name.c_str());
    bench::ReleaseScene(&scene);
    return 1;
  }
  if (glSide) printf("renderer %s\n", bench::CurrentGlRenderer().c_str());
  if (!o.png.empty()) {
    if (peer)
      SavePeerPng(o.png + "/" + figure.name + "_peer.png", *peer);
    else
      SaveOursPng(o.png + "/" + figure.name + "_" + o.side + ".png");
  }
  std::vector<double> wallMs, cpuMs;
  const int frames = o.frames;
  for (int r = 0; r < o.runs; ++r) {
    const double wall0 = WallMs(), cpu0 = CpuMs();
    for (int k = 0; k < frames; ++k) frame(bench::YawOfFrame(k, frames));
    cpuMs.push_back((CpuMs() - cpu0) / frames);
    wallMs.push_back((WallMs() - wall0) / frames);
  }
  if (peer) peer->FreeScene();
  printf("measure threads=%d ms=%.3f cpu_ms=%.3f\n",
         peer || glSide ? bench::CountLlvmpipeThreads() : workers::WorkerCount(), Median(wallMs), Median(cpuMs));
  if (o.split && o.side == kOurs) {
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
    printf("split_%s threads=%d setup_ms=%.3f clear_ms=%.3f scene_ms=%.3f present_ms=%.3f lighting_ms=%.3f\n",
           figure.name.c_str(), o.threads, Median(setup), Median(clear), Median(draws), Median(present),
           Median(draws) - Median(unlit));
  }
  fflush(stdout);
  bench::ReleaseScene(&scene);
  return 0;
}

// What a side's process measured.
struct SideResult {
  double ms = 0, cpuMs = 0;
  int threads = 0;          // rendering threads the side had
  std::string renderer;     // the peer's GL_RENDERER
  std::vector<std::string> passOn;  // split_ lines
};

bool RunSideProcess(const Options& o, const char* side, const FrameFigure& figure, int threads, SideResult* result) {
  std::vector<std::string> args = {"--side", side, "--figure", figure.name, "--threads", std::to_string(threads),
                                   "--runs", std::to_string(o.runs), "--frames", std::to_string(o.frames),
                                   "--split", o.split ? "1" : "0"};
  if (!o.png.empty()) args.insert(args.end(), {"--png", o.png});
  std::string output, error;
  if (!bench::RunSelf(args, &output, &error)) {
    fprintf(stderr, "bench: %s, %s side, %d threads: %s\n", figure.name.c_str(), side, threads, error.c_str());
    return false;
  }
  bool measured = false;
  size_t at = 0;
  while (at < output.size()) {
    size_t end = output.find('\n', at);
    if (end == std::string::npos) end = output.size();
    const std::string line = output.substr(at, end - at);
    at = end + 1;
    if (line.compare(0, 9, "renderer ") == 0)
      result->renderer = line.substr(9);
    else if (line.compare(0, 6, "split_") == 0)
      result->passOn.push_back(line);
    else if (sscanf(line.c_str(), "measure threads=%d ms=%lf cpu_ms=%lf", &result->threads, &result->ms,
                    &result->cpuMs) == 3)
      measured = true;
  }
  if (!measured) fprintf(stderr, "bench: %s, %s side: no figures\n", figure.name.c_str(), side);
  return measured;
}

// Every frame figure at this thread count, ours and the peer each in a fresh process, one after
// the other per figure so both see the same machine.
bool RunFrameFigures(const Options& o, int threads) {
  bool ok = true, header = false;
  for (const FrameFigure& figure : FrameFigures(o)) {
    SideResult ours, peer, gl;
    if (!RunSideProcess(o, kOurs, figure, threads, &ours) || (o.peer && !RunSideProcess(o, kPeer, figure, threads, &peer)) ||
        (o.gl && !RunSideProcess(o, kOursGl, figure, threads, &gl))) {
      ok = false;
      continue;
    }
    if (!header) {
      printf("threads=%d ours_threads=%d llvmpipe_threads=%d LP_NUM_THREADS=%d%s%s\n", threads, ours.threads,
             peer.threads, threads, o.peer ? " peer=" : "", peer.renderer.c_str());
      if (o.gl)
        printf("gl: our device on OpenGL, renderer %s (%d threads)%s\n", gl.renderer.c_str(), gl.threads,
               devicechoice::IsSoftwareRenderer(gl.renderer.c_str())
                   ? ": a software renderer, so gl is slower than ours here; the GL device is for "
                     "machines with a GPU, where the frame leaves the CPU"
                   : "");
      header = true;
    }
    printf("%s threads=%d ours_ms=%.3f peer_ms=%.3f ratio=%.3f ours_cpu_ms=%.3f peer_cpu_ms=%.3f cpu_ratio=%.3f",
           figure.name.c_str(), threads, ours.ms, peer.ms, Ratio(ours.ms, peer.ms), ours.cpuMs, peer.cpuMs,
           Ratio(ours.cpuMs, peer.cpuMs));
    // Without the GL side its columns would only be zeros.
    if (o.gl) printf(" gl_ms=%.3f gl_cpu_ms=%.3f gl_ratio=%.3f", gl.ms, gl.cpuMs, Ratio(gl.ms, ours.ms));
    printf("\n");
    for (const std::string& line : ours.passOn) printf("%s\n", line.c_str());
    fflush(stdout);
  }
  return ok;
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
    if (arg == "--help" || arg == "-h") {
      Usage(stdout, 0);
      return -1;
    }
    if (i + 1 >= argc) {
      fprintf(stderr, "bench: missing value after %s\n", arg.c_str());
      return Usage(stderr, 2);
    }
    const char* value = argv[++i];
    char* end = nullptr;
    const long number = strtol(value, &end, 10);
    const bool isNumber = end != value && *end == '\0';
    if (arg == "--runs" || arg == "--frames" || arg == "--threads") {
      const long most = arg == "--threads" ? workers::kMaxWorkers : 1000;
      if (!isNumber || number < 1 || number > most) {
        fprintf(stderr, "bench: bad %s %s (1 to %ld)\n", arg.c_str(), value, most);
        return Usage(stderr, 2);
      }
      (arg == "--runs" ? o->runs : arg == "--frames" ? o->frames : o->threads) = int(number);
    } else if (arg == "--png") {
      o->png = value;
    } else if (arg == "--only") {
      o->only = value;
    } else if (arg == "--peer" || arg == "--split" || arg == "--gl") {
      if (!isNumber) {
        fprintf(stderr, "bench: bad %s %s (0 or 1)\n", arg.c_str(), value);
        return Usage(stderr, 2);
      }
      (arg == "--peer" ? o->peer : arg == "--gl" ? o->gl : o->split) = number != 0;
    } else if (arg == "--side") {
      o->side = value;
    } else if (arg == "--figure") {
      o->figure = value;
    } else {
      fprintf(stderr, "bench: unknown option %s\n", arg.c_str());
      return Usage(stderr, 2);
    }
  }
  return 0;
}

// 1, 2, 4 and all cores, as far as the cores go: --threads N alone when given.
std::vector<int> ThreadCounts(const Options& o) {
  if (o.threads > 0) return {o.threads};
  const int all = std::min(CoresAvailable(), workers::kMaxWorkers);
  std::vector<int> counts;
  for (int n : {1, 2, 4}) {
    if (n < all) counts.push_back(n);
  }
  counts.push_back(all);
  return counts;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (int code = ParseOptions(argc, argv, &o)) return code < 0 ? 0 : code;
  // The scenes are loaded from their own folders (LoadScene enters them): a relative --png
  // folder is taken from where the bench was started.
  char cwd[4096];
  if (!o.png.empty() && o.png[0] != '/' && getcwd(cwd, sizeof cwd)) o.png = std::string(cwd) + "/" + o.png;
  if (!o.side.empty()) return RunSide(o);

  const std::vector<int> counts = ThreadCounts(o);
  std::string list;
  for (int n : counts) list += (list.empty() ? "" : ",") + std::to_string(n);
  printf("cores=%d threads=%s\n", CoresAvailable(), list.c_str());
  printf("columns: ours = our Direct3D 9 device, peer = %s; *_ms wall ms per frame (load: per load), *_cpu_ms "
         "process CPU ms per frame (all threads); ratio and cpu_ratio = ours / peer, lower is better; gl = %s\n",
         o.peer ? "Mesa's llvmpipe (frames), Assimp (loads)" : "none (--peer 0)",
         o.gl ? "our device drawing through OpenGL (TESSAROK_DEVICE=gl), gl_ratio = gl / ours" : "none (--gl 0)");
  fflush(stdout);

  std::string error;
  bool ok = true;
  if (o.peer) {
    bench::OursDevice loader;
    if (!loader.Create(1280, 1024, &error)) {
      fprintf(stderr, "bench: our device: %s\n", error.c_str());
      return 1;
    }
    ok = LoadFigures(o, &loader);
  }
  for (int threads : counts) ok = RunFrameFigures(o, threads) && ok;
  ok = AllocFigure(o) && ok;
  return ok ? 0 : 1;
}
