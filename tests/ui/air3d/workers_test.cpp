/*
 * Checks workers::run, which spreads n numbered tasks over kept threads and returns when they are
 * done. The hits helper counts how often each index ran, and several tests use it both as a check
 * and as a way to get threads started. The others look at which threads ran the tasks, how many
 * threads exist, and whether jobs from several callers stay apart. The pool is shared by the whole
 * process, so the tests compare thread counts with limits or earlier readings rather than fixed
 * totals.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "ui/air3d/render.hpp"
#include "ui/air3d/workers.hpp"

namespace workers = ui::air3d::workers;

namespace {

// Runs a job of n tasks and returns how often each index ran.
std::vector<int> hits(std::size_t n) {
  // Atomics can't be copied or moved, so the vector is made at its full size and the counts are
  // copied out afterwards. The tasks hold a reference to it, so run must not return while one is
  // still working.
  std::vector<std::atomic<int>> seen(n);
  workers::run(n, [&](std::size_t i) { seen[i].fetch_add(1); });
  std::vector<int> out;
  for (auto& s : seen) out.push_back(s.load());
  return out;
}

}  // namespace

TEST(Air3dWorkers, EveryTaskRunsExactlyOnce) {
  for (std::size_t n : {0u, 1u, 2u, 7u, 16u, 40u}) {
    const std::vector<int> h = hits(n);
    ASSERT_EQ(h.size(), n);
    for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(h[i], 1) << "task " << i << " of " << n;
  }
}

TEST(Air3dWorkers, OneTaskRunsOnTheCaller) {
  // A default id stands for no thread, so the test also fails if the task doesn't run.
  std::thread::id ran;
  workers::run(1, [&](std::size_t) { ran = std::this_thread::get_id(); });
  EXPECT_EQ(ran, std::this_thread::get_id());
}

TEST(Air3dWorkers, ThreadsAreMadeOnceAndKept) {
  // This job brings up the threads that a job of eight needs, so the fifty repeats below must find
  // them already there.
  hits(8);
  const std::size_t after_first = workers::threads_started();
  EXPECT_GE(after_first, 1u);
  for (int k = 0; k < 50; ++k) hits(8);
  EXPECT_EQ(workers::threads_started(), after_first);
  // However large the job, the pool stays within the shading limit.
  hits(200);
  // One is taken off for the calling thread, which works on the job too.
  EXPECT_LE(workers::threads_started(), ui::air3d::MAX_WORKERS - 1);
}

TEST(Air3dWorkers, ManyCallersAtOnceEachFinishTheirOwnJob) {
  // The callers only count wrong results here, and the one expectation runs on the test's own
  // thread. In all, 6 * 40 * 12 = 2880 counts are checked.
  std::atomic<int> wrong{0};
  std::vector<std::thread> callers;
  for (int c = 0; c < 6; ++c)
    callers.emplace_back([&] {
      for (int k = 0; k < 40; ++k) {
        for (int h : hits(12))
          if (h != 1) wrong.fetch_add(1);
      }
    });
  for (auto& t : callers) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST(Air3dWorkers, TheCallerWaitsForSlowTasks) {
  std::atomic<int> done{0};
  // Task i sleeps 2 * i milliseconds, so the last one takes 10 ms while the first ends at once. A
  // run that returned early would leave done below 6.
  workers::run(6, [&](std::size_t i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2 * int(i)));
    done.fetch_add(1);
  });
  EXPECT_EQ(done.load(), 6);
}

TEST(Air3dWorkers, AJobKeepsToItsThreadCount) {
  hits(16);  // threads to spare
  for (const std::size_t threads : {1u, 2u, 3u}) {
    std::mutex m;
    std::set<std::thread::id> seen;
    workers::run(
        64,
        [&](std::size_t) {
          // The pause comes before the lock, so tasks can overlap and other threads have time to
          // join in. Otherwise one thread might finish all 64 before a surplus thread showed
          // itself.
          std::this_thread::sleep_for(std::chrono::microseconds(200));
          const std::lock_guard lock(m);
          seen.insert(std::this_thread::get_id());
        },
        threads);
    // This is an upper bound only: a busy machine may well let fewer threads take part.
    EXPECT_LE(seen.size(), threads) << threads;
    if (threads == 1) {
      EXPECT_EQ(*seen.begin(), std::this_thread::get_id());
    }
  }
}
