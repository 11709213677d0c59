// The worker pool hands out the rasteriser's items: each item must run once, whatever the thread
// count, the job's width and however unevenly the items take time (a slow item makes the others
// take from the back of its taker's stretch). A job goes to as many threads as its items' cost
// (the last time) is worth, and idle workers sleep.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "common/Workers.h"

namespace {

using std::chrono::microseconds;

struct Job {
  std::vector<std::atomic<int>> runs;
  uint32_t slow;                     // this item sleeps 3 ms
  microseconds each{0};              // every item takes this long (the thread stays busy)
  std::vector<std::thread::id> by;   // empty, or who ran each item
};

void Count(void* p, uint32_t item) {
  Job& job = *static_cast<Job*>(p);
  if (item == job.slow) std::this_thread::sleep_for(std::chrono::milliseconds(3));
  const auto until = std::chrono::steady_clock::now() + job.each;
  while (std::chrono::steady_clock::now() < until) {
  }
  if (!job.by.empty()) job.by[item] = std::this_thread::get_id();
  job.runs[item].fetch_add(1);
}

TEST(Workers, EveryItemRunsOnceAtAnyWidth) {
  for (int threads : {1, 3, 8}) {
    workers::SetThreadCount(threads);
    for (int width : {1, 2, threads, workers::kMaxWorkers}) {
      for (uint32_t items : {0u, 1u, 2u, 7u, 64u, 1000u}) {
        for (uint32_t slow : {0u, items / 2, ~0u}) {
          // Items of 20 us: enough that the pool spreads the jobs of more than a few.
          Job job{std::vector<std::atomic<int>>(items), slow, microseconds(20), {}};
          workers::ParallelFor(items, width, Count, &job);
          for (uint32_t i = 0; i < items; ++i)
            ASSERT_EQ(job.runs[i].load(), 1) << "threads " << threads << " width " << width
                                             << " items " << items << " item " << i;
        }
      }
    }
  }
  workers::SetThreadCount(0);
}

// The threads that ran the job's items.
size_t Takers(const Job& job) {
  std::vector<std::thread::id> ids(job.by);
  std::sort(ids.begin(), ids.end());
  return size_t(std::unique(ids.begin(), ids.end()) - ids.begin());
}

// Voluntary context switches of the process's other threads (the workers) so far.
long WorkerSwitches() {
  rusage all, caller;
  getrusage(RUSAGE_SELF, &all);
  getrusage(RUSAGE_THREAD, &caller);
  return all.ru_nvcsw - caller.ru_nvcsw;
}

// The pool learns from a job what its items cost: a job of items that cost next to nothing runs
// on the caller's thread and wakes nobody (a wake-up would cost more than the job: each woken
// worker switches in and out, which the process's voluntary switches count), even after one slow
// run; one of slow items spreads over the threads.
TEST(Workers, AJobTakesThreadsByWhatItsItemsCost) {
  workers::SetThreadCount(4);
  Job cheap{std::vector<std::atomic<int>>(1000), ~0u, microseconds(0), {}};
  for (int run = 0; run < 3; ++run) workers::ParallelFor(1000, 4, Count, &cheap);
  const long switches = WorkerSwitches();
  for (int run = 0; run < 20; ++run) {
    workers::ParallelFor(1000, 4, Count, &cheap);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));  // time for a woken worker to sleep again
  }
  EXPECT_LT(WorkerSwitches() - switches, 10);
  for (auto& r : cheap.runs) ASSERT_EQ(r.load(), 23);
  // One run of slow items (a taker preempted on a loaded machine looks the same) does not wake
  // the workers for the cheap runs after it.
  Job slowOnce{std::vector<std::atomic<int>>(1000), ~0u, microseconds(20), {}};
  workers::ParallelFor(1000, 4, Count, &slowOnce);
  const long afterSlow = WorkerSwitches();
  for (int run = 0; run < 3; ++run) {
    workers::ParallelFor(1000, 4, Count, &cheap);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_LT(WorkerSwitches() - afterSlow, 3);
  bool spread = false;
  for (int run = 0; run < 4 && !spread; ++run) {
    // 64 items of 1 ms (asleep, so the workers get a core even on a small machine).
    Job job{std::vector<std::atomic<int>>(64), ~0u, microseconds(0), std::vector<std::thread::id>(64)};
    workers::ParallelFor(64, 4, [](void* p, uint32_t item) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      Count(p, item);
    }, &job);
    for (auto& r : job.runs) ASSERT_EQ(r.load(), 1);
    spread = Takers(job) > 1;
  }
  EXPECT_TRUE(spread);
  workers::SetThreadCount(0);
}

double ProcessCpuMs() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Between jobs (a paced viewer's frames) the workers sleep: seven workers that spun would spend
// about 7 x the time waited.
TEST(Workers, IdleWorkersSleep) {
  workers::SetThreadCount(8);
  Job job{std::vector<std::atomic<int>>(256), ~0u, microseconds(0), {}};
  for (int round = 0; round < 3; ++round) {
    for (auto& r : job.runs) r.store(0);
    workers::ParallelFor(256, 8, Count, &job);
    const double cpu0 = ProcessCpuMs();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_LT(ProcessCpuMs() - cpu0, 30.0) << "round " << round;
  }
  workers::SetThreadCount(0);
}

}  // namespace
