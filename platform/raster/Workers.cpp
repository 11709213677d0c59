#include "Workers.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Raster.h"

namespace raster {

namespace {

constexpr int32_t kBandShift = 3;  // bands of 8 rows, dealt round the workers

// A fixed set of worker threads. Hand-off is through atomics with a short spin, because draws
// come in quick bursts (vertex stage, set-up, rasterisation per pass) and waking a sleeping
// thread costs hundreds of microseconds on a busy machine; an idle worker falls back to sleeping
// on a condition variable.
class Pool {
 public:
  ~Pool() {
    std::lock_guard<std::mutex> lock(configMutex_);
    Resize(1);
  }

  int Size() {
    std::lock_guard<std::mutex> lock(configMutex_);
    if (requested_ == 0) Resize(DefaultCount());
    return int(threads_.size()) + 1;
  }

  void Request(int count) {
    std::lock_guard<std::mutex> lock(configMutex_);
    Resize(std::clamp(count <= 0 ? DefaultCount() : count, 1, kMaxWorkers));
  }

  void Run(int workers, void (*fn)(void*, int, int), void* ctx) {
    // Draws from several threads at once take turns.
    std::lock_guard<std::mutex> runLock(configMutex_);
    workers = std::clamp(workers, 1, int(threads_.size()) + 1);
    if (workers == 1) {
      fn(ctx, 0, 1);
      return;
    }
    fn_ = fn;
    ctx_ = ctx;
    workers_ = workers;
    pending_.store(workers - 1);
    generation_.fetch_add(1);  // publishes the job (sequentially consistent)
    if (sleepers_.load() > 0) {
      std::lock_guard<std::mutex> lock(mutex_);
      wake_.notify_all();
    }
    fn(ctx, 0, workers);
    for (int spins = 0; pending_.load(std::memory_order_acquire) != 0; ++spins) Pause(spins);
  }

 private:
  static int DefaultCount() {
    const unsigned hw = std::thread::hardware_concurrency();
    return std::clamp<int>(hw ? int(hw) : 1, 1, kMaxWorkers);
  }

  static void Pause(int spins) {
    if (spins < 4096) {
#if defined(__SSE2__)
      _mm_pause();
#endif
    } else {
      std::this_thread::yield();
    }
  }

  void Resize(int count) {
    requested_ = count;
    if (int(threads_.size()) + 1 == count) return;
    stop_.store(true);
    generation_.fetch_add(1);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      wake_.notify_all();
    }
    for (std::thread& t : threads_) t.join();
    threads_.clear();
    stop_.store(false);
    // Each thread starts from the generation current now, so the next job is not missed.
    const uint64_t start = generation_.load();
    for (int i = 1; i < count; ++i) threads_.emplace_back([this, i, start] { Loop(i, start); });
  }

  void Loop(int index, uint64_t seen) {
    constexpr int kSpinBeforeSleep = 200000;  // about a millisecond or two of pause instructions
    for (;;) {
      uint64_t now = generation_.load();
      for (int spins = 0; now == seen && spins < kSpinBeforeSleep; ++spins) {
#if defined(__SSE2__)
        _mm_pause();
#endif
        now = generation_.load(std::memory_order_acquire);
      }
      if (now == seen) {
        std::unique_lock<std::mutex> lock(mutex_);
        sleepers_.fetch_add(1);
        wake_.wait(lock, [&] { return generation_.load() != seen; });
        sleepers_.fetch_sub(1);
        now = generation_.load();
      }
      seen = now;
      if (stop_.load()) return;
      if (index >= workers_) continue;
      fn_(ctx_, index, workers_);
      pending_.fetch_sub(1, std::memory_order_release);
    }
  }

  std::mutex configMutex_;  // held by Run and Resize: one job at a time
  int requested_ = 0;
  std::vector<std::thread> threads_;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::atomic<uint64_t> generation_{0};
  std::atomic<int> sleepers_{0};
  std::atomic<int> pending_{0};
  std::atomic<bool> stop_{false};
  // The job: written by Run before generation_ moves on, read by workers after they see it.
  void (*fn_)(void*, int, int) = nullptr;
  void* ctx_ = nullptr;
  int workers_ = 1;
};

Pool& ThePool() {
  static Pool pool;
  return pool;
}

struct VertexJob {
  const VertexStageSetup* setup;
  const uint8_t* data;
  uint32_t stride, first, count;
  ClipVertex* cv;
  ScreenVertex* sv;
};

void VertexWork(void* p, int worker, int workers) {
  const VertexJob& j = *static_cast<const VertexJob*>(p);
  const uint32_t begin = uint32_t(uint64_t(j.count) * worker / workers);
  const uint32_t end = uint32_t(uint64_t(j.count) * (worker + 1) / workers);
  if (end > begin)
    RunVertexStage(*j.setup, j.data, j.stride, j.first + begin, end - begin, j.cv + begin,
                   j.sv + begin);
}

}  // namespace

int WorkerCount() { return ThePool().Size(); }

void RunOnWorkers(int workers, void (*fn)(void*, int, int), void* ctx) {
  ThePool().Run(workers, fn, ctx);
}

void SetThreadCount(int count) { ThePool().Request(count); }

void RunVertexStageParallel(const VertexStageSetup& setup, const uint8_t* data, uint32_t stride,
                            uint32_t first, uint32_t count, ClipVertex* cv, ScreenVertex* sv) {
  VertexJob job{&setup, data, stride, first, count, cv, sv};
  const int workers = count >= 2048 ? std::min<int>(WorkerCount(), int(count / 1024)) : 1;
  RunOnWorkers(workers, VertexWork, &job);
}

void RasteriseOwnedRows(const TriSetup* tris, size_t count, int worker, int workers, SpanFn span,
                        const PixelContext& px) {
  for (size_t i = 0; i < count; ++i) {
    const TriSetup& t = tris[i];
    const int32_t b0 = t.y0 >> kBandShift, b1 = t.y1 >> kBandShift;
    // The first band of this triangle that belongs to this worker (band % workers == worker).
    int32_t b = b0 + ((worker - b0 % workers) % workers + workers) % workers;
    for (; b <= b1; b += workers) RasteriseRows(t, b << kBandShift, (b + 1) << kBandShift, span, px);
  }
}

}  // namespace raster
