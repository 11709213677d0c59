// The worker threads of the web build. A browser worker that never returns to its event loop
// stays on the engine's first, slow compiler tier: workers blocked on a condition variable drew a
// frame at less than half the speed of one thread. So each worker here parks in its event loop
// (emscripten_exit_with_live_runtime) and a job reaches it as a dispatched call; the caller takes
// items itself and then spins on an atomic count of the workers done (the page's main thread may
// not block, and the wait is a fraction of a frame).
//
// The thread count is the page's (navigator.hardwareConcurrency, or Module.tessarokThreads
// where the page sets it); one thread when the page is not cross-origin isolated, as it then has
// no shared memory.
#include "Workers.h"

#include <emscripten.h>

#include <algorithm>
#include <atomic>

#ifdef __EMSCRIPTEN_PTHREADS__
#include <emscripten/threading.h>
#include <pthread.h>
#endif

namespace workers {
namespace {

void RunSerially(uint32_t items, void (*fn)(void*, uint32_t), void* ctx) {
  for (uint32_t i = 0; i < items; ++i) fn(ctx, i);
}

#ifdef __EMSCRIPTEN_PTHREADS__

// clang-format off
EM_JS(int, PageThreadCount, (), {
  if (typeof crossOriginIsolated === 'undefined' || !crossOriginIsolated) return 1;
  var asked = Module['tessarokThreads'] | 0;
  return asked > 0 ? asked : (navigator.hardwareConcurrency | 0);
});
// clang-format on

int DefaultCount() { return std::clamp(PageThreadCount(), 1, kMaxWorkers); }

struct Job {
  void (*fn)(void*, uint32_t) = nullptr;
  void* ctx = nullptr;
  uint32_t items = 0;
  std::atomic<uint32_t> next{0};
  std::atomic<uint32_t> done{0};  // workers finished with this job
};

void Work(Job* job) {
  for (;;) {
    const uint32_t i = job->next.fetch_add(1, std::memory_order_relaxed);
    if (i >= job->items) return;
    job->fn(job->ctx, i);
  }
}

// Runs on a worker, from its event loop.
void RunDispatched(Job* job) {
  Work(job);
  job->done.fetch_add(1, std::memory_order_release);
}

void* Park(void*) {
  emscripten_exit_with_live_runtime();
  return nullptr;
}

struct Pool {
  pthread_t threads[kMaxWorkers];
  int started = 0;    // worker threads that exist
  int requested = 0;  // threads ParallelFor may use, the caller included; 0 until first asked
  bool running = false;

  // Starts workers up to count - 1. A page whose pool of browser workers is used up refuses
  // pthread_create; the pool then stays smaller.
  void Grow(int count) {
    requested = std::clamp(count, 1, kMaxWorkers);
    while (started + 1 < requested) {
      if (pthread_create(&threads[started], nullptr, Park, nullptr) != 0) break;
      ++started;
    }
    requested = std::min(requested, started + 1);
  }

  int Size() {
    if (requested == 0) Grow(DefaultCount());
    return requested;
  }

  void Run(uint32_t items, int maxWorkers, void (*fn)(void*, uint32_t), void* ctx) {
    const int helpers = std::min({maxWorkers - 1, Size() - 1, int(std::min<uint32_t>(items, kMaxWorkers)) - 1});
    // A job started from inside a job, or off the page's thread, runs where it is.
    if (helpers <= 0 || running || !emscripten_is_main_runtime_thread()) {
      RunSerially(items, fn, ctx);
      return;
    }
    running = true;
    Job job;
    job.fn = fn;
    job.ctx = ctx;
    job.items = items;
    for (int w = 0; w < helpers; ++w)
      emscripten_dispatch_to_thread(threads[w], EM_FUNC_SIG_VI, RunDispatched, nullptr, &job);
    Work(&job);
    // Every item is taken; the job lives on this stack until every worker has let go of it.
    while (job.done.load(std::memory_order_acquire) != uint32_t(helpers)) {
    }
    running = false;
  }
};

Pool& ThePool() {
  static Pool pool;
  return pool;
}

}  // namespace

int WorkerCount() { return ThePool().Size(); }

void ParallelFor(uint32_t items, int maxWorkers, void (*fn)(void* ctx, uint32_t item), void* ctx) {
  ThePool().Run(items, maxWorkers, fn, ctx);
}

void SetThreadCount(int count) { ThePool().Grow(count <= 0 ? DefaultCount() : count); }

#else  // a build without threads

}  // namespace

int WorkerCount() { return 1; }

void ParallelFor(uint32_t items, int, void (*fn)(void* ctx, uint32_t item), void* ctx) {
  RunSerially(items, fn, ctx);
}

void SetThreadCount(int) {}

#endif

}  // namespace workers
