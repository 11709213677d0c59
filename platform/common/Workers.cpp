#include "Workers.h"

#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif


namespace workers {

namespace {

class Pool;
Pool& ThePool();

inline void CpuPause() {
#if defined(__SSE2__)
  _mm_pause();
#endif
}

// Sleeping and waking: a futex word of each worker's own, so the caller wakes exactly the
// workers a job may use, and a woken worker goes straight to the job. With one mutex and
// condition variable every woken worker queued on the mutex in turn.
void FutexWait(std::atomic<uint32_t>* word, uint32_t value) {
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAIT_PRIVATE, value, nullptr, nullptr, 0);
}

void FutexWake(std::atomic<uint32_t>* word) {
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

int64_t NowNs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// How long the caller spins for the workers still on their last items before it sleeps: about
// what an item takes, far less than a wake-up costs.
constexpr int64_t kCallerSpinNs = 20000;

// A job takes no more threads than have about this much of its work each: a woken worker costs
// the caller some 15 us (the wake-up's system call, in a virtual machine), itself as much again,
// and comes 100 us or more after the job opened, too late to help with less.
constexpr int64_t kWorkPerThreadNs = 150000;

// A fixed set of worker threads. The rasteriser hands out a frame's work in a few big jobs
// (Frame.h), so a worker with nothing to do sleeps on its futex word: an idle worker costs
// nothing, and a paced viewer's frame costs no more CPU than the work it needs. Only as many as
// the job can use are woken: no more than its items, and no more than the job's items cost the
// last time (per item) is worth. The caller, once every item is taken, spins briefly for the
// workers still on their last item and then sleeps as well.
//
// Each taker of a job (the caller and the workers that join) owns a stretch of the items and
// works through it from the front; one that has finished its own takes items from the back of the
// others'. Worker i takes stretch i of every job it may join (a job narrower than the pool is
// open to workers 1 .. width - 1 only), so the same thread mostly takes the same items every
// frame: a band's rows, depth and texels stay in that core's cache, neighbouring bands (which
// share triangles) go to the same core, and less goes from core to core.
//
// Joining a job: ticket_ holds the job's generation (high 32 bits), a "closed" bit and the number
// of workers that joined. A worker joins with a compare-exchange while the job is open; the
// caller closes it once every item is taken and then waits only for the workers that joined.
class Pool {
 public:
  Pool() { pthread_atfork(nullptr, nullptr, [] { ThePool().ForgetWorkersAfterFork(); }); }
  ~Pool() {
    std::lock_guard<std::mutex> lock(runMutex_);
    Resize(1);
  }

  int Size() {
    std::lock_guard<std::mutex> lock(runMutex_);
    if (requested_ == 0) Resize(DefaultCount());
    return int(threads_.size()) + 1;
  }

  void Request(int count) {
    std::lock_guard<std::mutex> lock(runMutex_);
    Resize(std::clamp(count <= 0 ? DefaultCount() : count, 1, kMaxWorkers));
  }

  void Run(uint32_t items, int maxWorkers, void (*fn)(void*, uint32_t), void* ctx) {
    std::lock_guard<std::mutex> lock(runMutex_);  // one job at a time
    if (maxWorkers <= 1 || threads_.empty() || items <= 1) {
      for (uint32_t i = 0; i < items; ++i) fn(ctx, i);
      return;
    }
    Cost& cost = CostOf(fn);
    if (cost.nsPerItem > 0)
      maxWorkers = int(std::clamp<int64_t>(int64_t(items) * cost.nsPerItem / kWorkPerThreadNs, 1, maxWorkers));
    if (maxWorkers <= 1) {
      const int64_t t0 = NowNs();
      for (uint32_t i = 0; i < items; ++i) fn(ctx, i);
      cost.Learn((NowNs() - t0) / items);
      return;
    }
    fn_ = fn;
    ctx_ = ctx;
    workNs_.store(0, std::memory_order_relaxed);
    // No more workers than items beyond the caller's own: the caller waits for every worker
    // that joined, even one that finds nothing left, and on a busy machine that wait stalls.
    const int useful = int(std::min<uint32_t>(items - 1, kMaxWorkers));
    const int maxJoin = std::min({maxWorkers - 1, int(threads_.size()), useful});
    maxJoin_.store(maxJoin, std::memory_order_relaxed);
    takers_ = maxJoin + 1;
    for (int k = 0; k < takers_; ++k)
      slots_[k].range.store(Range(uint32_t(uint64_t(items) * k / takers_),
                                  uint32_t(uint64_t(items) * (k + 1) / takers_)),
                            std::memory_order_relaxed);
    left_.store(0, std::memory_order_relaxed);
    const uint64_t gen = ++generation_;
    ticket_.store(gen << 32);  // opens the job; publishes the fields above
    for (int i = 1; i <= maxJoin; ++i) Wake(i);
    Work(0);
    // Every item is taken: close the job and wait for those who joined to finish theirs.
    uint64_t t = ticket_.load();
    while (!ticket_.compare_exchange_weak(t, t | kClosed)) {
    }
    WaitFor(uint32_t(t & kJoinMask));
    cost.Learn(workNs_.load() / items);
  }

 private:
  static constexpr uint64_t kClosed = 1ull << 31;
  static constexpr uint64_t kJoinMask = kClosed - 1;
  enum : uint32_t { kAwake, kAsleep };

  // Waits until the workers that joined the job are done.
  void WaitFor(uint32_t joined) {
    if (left_.load() == joined) return;
    const int64_t spinUntil = NowNs() + kCallerSpinNs;
    for (int spins = 0; left_.load() != joined; ++spins) {
      if ((spins & 63) != 0 || NowNs() < spinUntil) {
        CpuPause();
        continue;
      }
      // A worker that finishes reads callerWaiting_ after counting itself in left_, so either
      // it sees the flag and wakes the caller or the caller sees its count.
      callerWaiting_.store(true);
      for (uint32_t l = left_.load(); l != joined; l = left_.load()) FutexWait(&left_, l);
      callerWaiting_.store(false);
      return;
    }
  }

  void Wake(int i) {
    if (sleepers_[i].state.exchange(kAwake) == kAsleep) FutexWake(&sleepers_[i].state);
  }

  // The child of a fork has none of the workers, and joining them at exit would wait forever:
  // it lets them go (their stacks stay mapped, a small leak in a process that just forked) and
  // starts new ones on its first job. The lock is made anew, as a thread may have held it when
  // the fork happened.
  void ForgetWorkersAfterFork() {
    for (std::thread& t : threads_) t.detach();
    threads_.clear();
    new (&runMutex_) std::mutex();
    callerWaiting_.store(false);
    requested_ = 0;
    for (Sleeper& s : sleepers_) s.state.store(kAwake);
    stop_.store(false);
  }

  // The cores this process may run on (taskset, cgroups' cpusets), not all the machine has:
  // more threads than cores only spin against each other.
  static int DefaultCount() {
    cpu_set_t set;
    int n = 0;
    if (sched_getaffinity(0, sizeof set, &set) == 0) n = CPU_COUNT(&set);
    if (n <= 0) n = int(std::thread::hardware_concurrency());
    return std::clamp<int>(n ? n : 1, 1, kMaxWorkers);
  }

  // A stretch of items: next in the low half, end in the high half.
  static uint64_t Range(uint32_t next, uint32_t end) { return uint64_t(end) << 32 | next; }

  // Takes the front item of slot k's stretch (or, stealing, the back one); false when empty.
  bool Take(int k, bool back, uint32_t* item) {
    std::atomic<uint64_t>& r = slots_[k].range;
    uint64_t v = r.load(std::memory_order_relaxed);
    for (;;) {
      const uint32_t next = uint32_t(v), end = uint32_t(v >> 32);
      if (next >= end) return false;
      const uint64_t taken = back ? Range(next, end - 1) : Range(next + 1, end);
      if (r.compare_exchange_weak(v, taken, std::memory_order_relaxed)) {
        *item = back ? end - 1 : next;
        return true;
      }
    }
  }

  void Work(int own) {
    const int64_t t0 = NowNs();
    uint32_t i;
    while (Take(own, false, &i)) fn_(ctx_, i);
    for (int d = 1; d < takers_; ++d) {
      const int k = (own + d) % takers_;
      while (Take(k, true, &i)) fn_(ctx_, i);
    }
    workNs_.fetch_add(NowNs() - t0);
  }

  // What a kind of job (its fn) costs per item: the less of its last two runs. A run stretched
  // by the taker being preempted (a loaded machine) then does not wake every worker for the
  // next, while a job that really grew is spread from its second run on.
  struct Cost {
    void (*fn)(void*, uint32_t) = nullptr;
    int64_t nsPerItem = 0;  // 0: not known yet
    int64_t lastNs = 0;     // the last run's own figure
    void Learn(int64_t ns) {
      ns = std::max<int64_t>(1, ns);
      nsPerItem = lastNs ? std::min(lastNs, ns) : ns;
      lastNs = ns;
    }
  };

  Cost& CostOf(void (*fn)(void*, uint32_t)) {
    for (Cost& c : costs_)
      if (c.fn == fn) return c;
    Cost& c = costs_[nextCost_++ % kCosts];
    c = Cost{fn, 0};
    return c;
  }

  // Whether worker index may join the job of generation gen (then it takes stretch index).
  bool Join(uint64_t gen, int index) {
    uint64_t t = ticket_.load();
    for (;;) {
      if ((t >> 32) != gen || (t & kClosed) || index > maxJoin_.load(std::memory_order_relaxed)) return false;
      if (ticket_.compare_exchange_weak(t, t + 1)) return true;
    }
  }

  // index: 1 .. the number of workers; the caller is 0.
  void Loop(int index) {
    std::atomic<uint32_t>& state = sleepers_[index].state;
    uint64_t seen = ticket_.load() >> 32;
    for (;;) {
      uint64_t gen = ticket_.load() >> 32;
      // Straight to sleep: a worker that spun between jobs cost more CPU than the wake-ups
      // it saved. Asleep is announced before the last look at ticket_, so either the caller
      // sees it and wakes this worker or this worker sees the new job.
      while (gen == seen && !stop_.load()) {
        state.store(kAsleep);
        if ((ticket_.load() >> 32) == seen && !stop_.load()) FutexWait(&state, kAsleep);
        state.store(kAwake);
        gen = ticket_.load() >> 32;
      }
      if (stop_) return;
      seen = gen;
      if (!Join(gen, index)) continue;
      Work(index);
      left_.fetch_add(1);
      if (callerWaiting_.load()) FutexWake(&left_);
    }
  }

  void Resize(int count) {
    requested_ = count;
    if (int(threads_.size()) + 1 == count) return;
    stop_ = true;
    for (int i = 1; i <= int(threads_.size()); ++i) Wake(i);
    for (std::thread& t : threads_) t.join();
    threads_.clear();
    stop_ = false;
    for (int i = 1; i < count; ++i) threads_.emplace_back([this, i] { Loop(i); });
  }

  std::mutex runMutex_;
  int requested_ = 0;
  std::vector<std::thread> threads_;
  static constexpr int kCosts = 8;  // kinds of job remembered
  Cost costs_[kCosts];               // the caller's alone, under runMutex_
  int nextCost_ = 0;

  std::atomic<bool> callerWaiting_{false};
  std::atomic<bool> stop_{false};
  uint64_t generation_ = 0;  // written by Run only
  // The counters every taker writes each have a cache line of their own, away from the job's
  // fields that every taker reads.
  alignas(64) std::atomic<uint64_t> ticket_{0};
  alignas(64) std::atomic<uint32_t> left_{0};
  std::atomic<int64_t> workNs_{0};  // the takers' time in the job's items; counted before left_
  // The job: written before ticket_ opens it, read only by workers that joined it.
  alignas(64) void (*fn_)(void*, uint32_t) = nullptr;
  void* ctx_ = nullptr;
  int takers_ = 0;
  std::atomic<int> maxJoin_{0};
  struct alignas(64) Slot {
    std::atomic<uint64_t> range{0};
  };
  Slot slots_[kMaxWorkers + 1];
  struct alignas(64) Sleeper {
    std::atomic<uint32_t> state{kAwake};
  };
  Sleeper sleepers_[kMaxWorkers + 1];
};

Pool& ThePool() {
  static Pool pool;
  return pool;
}

}  // namespace

int WorkerCount() { return ThePool().Size(); }

void ParallelFor(uint32_t items, int maxWorkers, void (*fn)(void*, uint32_t), void* ctx) {
  ThePool().Run(items, maxWorkers, fn, ctx);
}

void SetThreadCount(int count) { ThePool().Request(count); }

}  // namespace workers
