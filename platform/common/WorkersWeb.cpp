// The worker threads of the web build. A browser worker that never returns to its event loop
// stays on the engine's first, slow compiler tier: workers blocked on a condition variable drew a
// frame at less than half the speed of one thread. So each worker here parks in its event loop
// (emscripten_exit_with_live_runtime) and is fed by a dispatched call, a session: it takes part in
// every job that opens while it stays, and goes back to its event loop after 2 ms without one
// (a dispatch for every job arrived too late to help with most of a frame's small jobs: 4
// threads drew 1280x1024 in 56 ms, against 19 ms this way). The caller takes items itself and
// then spins until the workers that joined are done (the page's main thread may not block, and
// the wait is a fraction of a frame).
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

// A job is open to workers from the moment ticket holds its generation (high 32 bits) until the
// caller sets the closed bit; the low bits count the workers that joined it, which the caller
// waits for. A worker joins with a compare-exchange on the generation it saw, so one that comes
// late never touches the next job's count. The job's fields are written before it opens and
// read only by workers that joined it.
constexpr uint64_t kClosed = 1ull << 31;
constexpr uint64_t kJoinMask = kClosed - 1;
// A dispatched worker stays for the next job this long before it goes back to its event loop:
// a frame's draws come as many small jobs a fraction of a millisecond apart, and a dispatch
// takes about as long to arrive as a small job takes to run.
constexpr double kLingerMs = 2.0;

// A worker's thread function: it returns to its event loop at once and lives on there.
void* Park(void*) {
  emscripten_exit_with_live_runtime();
  return nullptr;
}

struct Pool {
  pthread_t threads[kMaxWorkers];
  std::atomic<bool> lingering[kMaxWorkers] = {};  // the worker is in a session, watching ticket
  int started = 0;    // worker threads that exist
  int requested = 0;  // threads ParallelFor may use, the caller included; 0 until first asked
  bool running = false;

  uint64_t generation = 0;  // written by Run only
  std::atomic<uint64_t> ticket{0};
  std::atomic<int> maxJoin{0};
  std::atomic<uint32_t> next{0};
  std::atomic<uint32_t> left{0};
  void (*fn)(void*, uint32_t) = nullptr;
  void* ctx = nullptr;
  uint32_t items = 0;

  void Work() {
    for (;;) {
      const uint32_t i = next.fetch_add(1, std::memory_order_relaxed);
      if (i >= items) return;
      fn(ctx, i);
    }
  }

  bool Join(uint64_t gen) {
    uint64_t t = ticket.load();
    for (;;) {
      if ((t >> 32) != gen || (t & kClosed) || int(t & kJoinMask) >= maxJoin.load(std::memory_order_relaxed))
        return false;
      if (ticket.compare_exchange_weak(t, t + 1)) return true;
    }
  }

  // A worker's session, run from its event loop: every job that opens while it stays.
  void Session(int w) {
    uint64_t seen = 0;  // a generation this session has not taken part in is new to it
    double idleSince = emscripten_get_now();
    for (;;) {
      const uint64_t gen = ticket.load(std::memory_order_acquire) >> 32;
      if (gen != seen && !(ticket.load() & kClosed)) {
        seen = gen;
        if (Join(gen)) {
          Work();
          left.fetch_add(1, std::memory_order_release);
        }
        idleSince = emscripten_get_now();
        continue;
      }
      if (emscripten_get_now() - idleSince < kLingerMs) continue;
      // Leaving: the caller dispatches anew to a worker that is not lingering. It looks after
      // opening its job, and this looks again after saying so: one of the two sees the other.
      lingering[w].store(false);
      const uint64_t t = ticket.load();
      if ((t >> 32) == seen || (t & kClosed)) return;
      if (lingering[w].exchange(true)) return;  // the caller has dispatched a new session
      idleSince = emscripten_get_now();
    }
  }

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

  void Run(uint32_t count, int maxWorkers, void (*f)(void*, uint32_t), void* c) {
    const int helpers = std::min({maxWorkers - 1, Size() - 1, int(std::min<uint32_t>(count, kMaxWorkers)) - 1});
    // A job started from inside a job, or off the page's thread, runs where it is.
    if (helpers <= 0 || running || !emscripten_is_main_runtime_thread()) {
      RunSerially(count, f, c);
      return;
    }
    running = true;
    fn = f;
    ctx = c;
    items = count;
    maxJoin.store(helpers, std::memory_order_relaxed);
    next.store(0, std::memory_order_relaxed);
    left.store(0, std::memory_order_relaxed);
    ticket.store(++generation << 32);  // opens the job; publishes the fields above
    for (int w = 0; w < helpers; ++w) {
      if (lingering[w].exchange(true)) continue;
      emscripten_dispatch_to_thread(threads[w], EM_FUNC_SIG_VI, RunSession, nullptr, w);
    }
    Work();
    // Every item is taken: close the job, then wait for those who joined to finish theirs.
    const uint64_t t = ticket.fetch_or(kClosed);
    const uint32_t joined = uint32_t(t & kJoinMask);
    while (left.load(std::memory_order_acquire) != joined) {
    }
    running = false;
  }

  static void RunSession(int w);
};

Pool& ThePool() {
  static Pool pool;
  return pool;
}

void Pool::RunSession(int w) { ThePool().Session(w); }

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
