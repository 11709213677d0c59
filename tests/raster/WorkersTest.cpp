// The worker pool hands out the rasteriser's items: each item must run once, whatever the thread
// count, the job's width and however unevenly the items take time (a slow item makes the others
// take from the back of its taker's stretch).
#include <gtest/gtest.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "common/Workers.h"

namespace {

struct Job {
  std::vector<std::atomic<int>> runs;
  uint32_t slow;  // this item sleeps a little
};

void Count(void* p, uint32_t item) {
  Job& job = *static_cast<Job*>(p);
  if (item == job.slow) std::this_thread::sleep_for(std::chrono::milliseconds(3));
  job.runs[item].fetch_add(1);
}

TEST(Workers, EveryItemRunsOnceAtAnyWidth) {
  for (int threads : {1, 3, 8}) {
    workers::SetThreadCount(threads);
    for (int width : {1, 2, threads, workers::kMaxWorkers}) {
      for (uint32_t items : {0u, 1u, 2u, 7u, 64u, 1000u}) {
        for (uint32_t slow : {0u, items / 2, ~0u}) {
          Job job{std::vector<std::atomic<int>>(items), slow};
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

double ProcessCpuMs() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Between jobs (a paced viewer's frames) the workers sleep: seven workers that spun would spend
// about 7 x the time waited.
TEST(Workers, IdleWorkersSleep) {
  workers::SetThreadCount(8);
  Job job{std::vector<std::atomic<int>>(256), ~0u};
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
