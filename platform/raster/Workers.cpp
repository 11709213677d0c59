#include "Workers.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "Raster.h"

namespace raster {

namespace {

constexpr int kMaxWorkers = 64;
constexpr int32_t kBandShift = 3;  // bands of 8 rows, dealt round the workers

class Pool {
 public:
  ~Pool() { Resize(1); }

  int Size() {
    std::lock_guard<std::mutex> lock(configMutex_);
    if (requested_ == 0) {
      const unsigned hw = std::thread::hardware_concurrency();
      Resize(std::clamp<int>(hw ? int(hw) : 1, 1, kMaxWorkers));
    }
    return int(threads_.size()) + 1;
  }

  void Request(int count) {
    std::lock_guard<std::mutex> lock(configMutex_);
    if (count <= 0) {
      const unsigned hw = std::thread::hardware_concurrency();
      count = hw ? int(hw) : 1;
    }
    Resize(std::clamp(count, 1, kMaxWorkers));
  }

  void Run(int workers, void (*fn)(void*, int, int), void* ctx) {
    // Draws from several threads at once take turns.
    std::lock_guard<std::mutex> runLock(configMutex_);
    workers = std::clamp(workers, 1, int(threads_.size()) + 1);
    if (workers == 1) {
      fn(ctx, 0, 1);
      return;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      fn_ = fn;
      ctx_ = ctx;
      workers_ = workers;
      pending_ = workers - 1;
      ++generation_;
    }
    wake_.notify_all();
    fn(ctx, 0, workers);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return pending_ == 0; });
  }

 private:
  void Resize(int count) {
    requested_ = count;
    if (int(threads_.size()) + 1 == count) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
      ++generation_;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
    uint64_t start;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = false;
      start = generation_;
    }
    // Each thread starts from the generation current now, so a job posted before it first runs
    // is still seen.
    for (int i = 1; i < count; ++i) threads_.emplace_back([this, i, start] { Loop(i, start); });
  }

  void Loop(int index, uint64_t seen) {
    for (;;) {
      void (*fn)(void*, int, int);
      void* ctx;
      int workers;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return generation_ != seen; });
        seen = generation_;
        if (stop_) return;
        if (index >= workers_) continue;
        fn = fn_;
        ctx = ctx_;
        workers = workers_;
      }
      fn(ctx, index, workers);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (--pending_ == 0) done_.notify_one();
      }
    }
  }

  std::mutex configMutex_;
  int requested_ = 0;
  std::vector<std::thread> threads_;

  std::mutex mutex_;
  std::condition_variable wake_, done_;
  uint64_t generation_ = 0;
  bool stop_ = false;
  void (*fn_)(void*, int, int) = nullptr;
  void* ctx_ = nullptr;
  int workers_ = 1;
  int pending_ = 0;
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

struct RasterJob {
  const TriSetup* tris;
  size_t count;
  SpanFn span;
  const PixelContext* px;
};

void RasterWork(void* p, int worker, int workers) {
  const RasterJob& j = *static_cast<const RasterJob*>(p);
  for (size_t i = 0; i < j.count; ++i) {
    const TriSetup& t = j.tris[i];
    const int32_t b0 = t.y0 >> kBandShift, b1 = t.y1 >> kBandShift;
    // The first band of this triangle that belongs to this worker.
    int32_t b = b0 + ((worker - b0 % workers) % workers + workers) % workers;
    for (; b <= b1; b += workers)
      RasteriseRows(t, b << kBandShift, (b + 1) << kBandShift, j.span, *j.px);
  }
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

void RasteriseBatch(const TriSetup* tris, size_t count, int32_t clipY1, int32_t clipY2,
                    SpanFn span, const PixelContext& px) {
  RasterJob job{tris, count, span, &px};
  const int32_t bands = ((clipY2 - 1) >> kBandShift) - (clipY1 >> kBandShift) + 1;
  const int workers = count >= 16 ? std::min<int>(WorkerCount(), bands) : 1;
  RunOnWorkers(workers, RasterWork, &job);
}

}  // namespace raster
