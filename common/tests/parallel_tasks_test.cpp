// The suite's one fan-out of work over threads: every task runs once, each
// worker index is used by one thread at a time, and a task's error reaches
// the caller after every thread has ended; a pool of threads does the same
// for many fan-outs in a row.
#include "parallel_tasks.h"

#include <gtest/gtest.h>

#ifdef __linux__
#include <sched.h>
#endif

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

TEST(ParallelTasks, EveryTaskRunsOnceWithAWorkerOfItsOwn) {
  for (int workers : {1, 3, 8, 40}) {
    SCOPED_TRACE(workers);
    std::vector<std::atomic<int>> runs(37);
    std::vector<std::atomic<int>> busy(static_cast<std::size_t>(workers));
    std::atomic<bool> shared{false};
    common::RunTasks(37, workers, [&](int task, int worker) {
      ASSERT_GE(worker, 0);
      ASSERT_LT(worker, workers);
      if (busy[static_cast<std::size_t>(worker)].fetch_add(1) != 0) shared = true;
      runs[static_cast<std::size_t>(task)].fetch_add(1);
      busy[static_cast<std::size_t>(worker)].fetch_sub(1);
    });
    for (const auto& r : runs) EXPECT_EQ(r.load(), 1);
    EXPECT_FALSE(shared) << "a worker's scratch was used by two threads at once";
  }
  common::RunTasks(0, 4, [](int, int) { ADD_FAILURE() << "no task to run"; });
}

TEST(ParallelTasks, TheFirstErrorIsThrownAfterEveryThreadEndedAndNoTaskStartsAfterIt) {
  for (int workers : {1, 4}) {
    SCOPED_TRACE(workers);
    std::atomic<int> ran{0}, running{0};
    EXPECT_THROW(common::RunTasks(1000, workers,
                                  [&](int task, int) {
                                    running.fetch_add(1);
                                    ran.fetch_add(1);
                                    if (task == 0 && workers == 1)
                                      throw std::runtime_error("first");
                                    if (task == 500) {
                                      running.fetch_sub(1);
                                      throw std::runtime_error("later");
                                    }
                                    running.fetch_sub(1);
                                  }),
                 std::runtime_error);
    // On one worker the failed task was the last to run; on several, none
    // is still running when the error reaches the caller.
    if (workers == 1) {
      EXPECT_EQ(ran.load(), 1);
    }
    EXPECT_LE(running.load(), workers == 1 ? 1 : 0);
  }
  EXPECT_GE(common::WorkerCount(3), 1);
  EXPECT_LE(common::WorkerCount(3), 3);
  EXPECT_EQ(common::WorkerCount(0), 1);
}

#ifdef __linux__
// A thread held to some cores (taskset, a container's CPU set) counts only
// those: threads beyond them would only take turns.
TEST(ParallelTasks, TheWorkersAreTheCoresTheThreadMayUse) {
  cpu_set_t all;
  CPU_ZERO(&all);
  ASSERT_EQ(sched_getaffinity(0, sizeof(all), &all), 0);
  int first = 0;
  while (!CPU_ISSET(first, &all)) ++first;
  std::thread([&] {
    for (int count : {1, 2}) {
      cpu_set_t some;
      CPU_ZERO(&some);
      int taken = 0;
      for (int cpu = first; cpu < CPU_SETSIZE && taken < count; ++cpu)
        if (CPU_ISSET(cpu, &all)) CPU_SET(cpu, &some), ++taken;
      if (taken < count) continue;  // a machine of one core
      ASSERT_EQ(sched_setaffinity(0, sizeof(some), &some), 0);
      EXPECT_EQ(common::WorkerCount(64), count);
      EXPECT_EQ(common::WorkerCount(1), 1);
    }
  }).join();
  EXPECT_EQ(common::WorkerCount(CPU_SETSIZE), CPU_COUNT(&all));
}
#endif

TEST(TaskPool, ManyFanOutsInARowRunEveryTaskOnceWithAWorkerOfItsOwn) {
  for (int workers : {1, 3, 8}) {
    SCOPED_TRACE(workers);
    common::TTaskPool pool(workers);
    EXPECT_GE(pool.Workers(), 1);
    EXPECT_LE(pool.Workers(), workers);
    // Fan-outs of few and of many tasks, one after the other: a thread late
    // to one must not take a task of the next.
    for (int round = 0; round < 200; ++round) {
      const int tasks = round % 3 == 0 ? 1 : round % 3 == 1 ? 5 : 300;
      std::vector<std::atomic<int>> runs(static_cast<std::size_t>(tasks));
      std::vector<std::atomic<int>> busy(static_cast<std::size_t>(pool.Workers()));
      std::atomic<bool> shared{false}, outside{false};
      pool.Run(tasks, [&](int task, int worker) {
        if (worker < 0 || worker >= pool.Workers()) {
          outside = true;
          return;
        }
        if (busy[static_cast<std::size_t>(worker)].fetch_add(1) != 0) shared = true;
        runs[static_cast<std::size_t>(task)].fetch_add(1);
        busy[static_cast<std::size_t>(worker)].fetch_sub(1);
      });
      for (const auto& r : runs) ASSERT_EQ(r.load(), 1) << round;
      ASSERT_FALSE(outside) << round;
      ASSERT_FALSE(shared) << "a worker's scratch was used by two threads at once";
    }
    pool.Run(0, [](int, int) { ADD_FAILURE() << "no task to run"; });
  }
}

TEST(TaskPool, AnErrorReachesTheCallerAfterTheFanOutAndThePoolServesOn) {
  common::TTaskPool pool(4);
  std::atomic<int> running{0};
  EXPECT_THROW(pool.Run(1000,
                        [&](int task, int) {
                          running.fetch_add(1);
                          if (task == 10) {
                            running.fetch_sub(1);
                            throw std::runtime_error("failed");
                          }
                          running.fetch_sub(1);
                        }),
               std::runtime_error);
  EXPECT_EQ(running.load(), 0);
  std::atomic<int> ran{0};
  pool.Run(64, [&](int, int) { ran.fetch_add(1); });
  EXPECT_EQ(ran.load(), 64);
}

// The caller's wait throws (a progress callback that fails): the error
// reaches the caller only once the other threads have left the fan-out,
// and the pool serves on.
TEST(TaskPool, AnErrorWhileWaitingReachesTheCallerAfterTheFanOut) {
  common::TTaskPool pool(4);
  if (pool.Workers() < 2) GTEST_SKIP() << "no thread beside the caller's";
  std::atomic<int> running{0}, waited{0};
  EXPECT_THROW(pool.Run(
                   4,
                   [&](int, int worker) {
                     if (worker == 0) {  // the caller: once another thread works
                       for (int k = 0; k < 5000 && running.load() == 0; ++k)
                         std::this_thread::sleep_for(std::chrono::milliseconds(1));
                       return;
                     }
                     running.fetch_add(1);
                     std::this_thread::sleep_for(std::chrono::milliseconds(200));
                     running.fetch_sub(1);
                   },
                   [&] {
                     waited.fetch_add(1);
                     throw std::runtime_error("failed");
                   }),
               std::runtime_error);
  EXPECT_EQ(waited.load(), 1);
  EXPECT_EQ(running.load(), 0);
  std::atomic<int> ran{0};
  pool.Run(64, [&](int, int) { ran.fetch_add(1); });
  EXPECT_EQ(ran.load(), 64);
}

// The caller only waits while the pool's threads take the tasks: worker 0
// runs none, every task runs once, and waiting is called on the caller's
// thread while a task still runs (the first task ends only once it was).
// A pool without a thread of its own has the caller take them all.
TEST(TaskPool, TheCallerWaitsAndAnswersWhileThePoolsThreadsWork) {
  for (int workers : {1, 4}) {
    SCOPED_TRACE(workers);
    common::TTaskPool pool(workers);
    const bool threads = pool.Workers() > 1;
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<std::atomic<int>> runs(64);
    std::atomic<int> byCaller{0}, waited{0}, elsewhere{0};
    std::atomic<bool> seenWaiting{false};
    pool.RunWhileCallerWaits(
        64,
        [&](int task, int worker) {
          runs[static_cast<std::size_t>(task)].fetch_add(1);
          if (worker == 0) byCaller.fetch_add(1);
          if (task == 0 && threads)
            for (int k = 0; k < 10000 && waited.load() == 0; ++k)
              std::this_thread::sleep_for(std::chrono::milliseconds(1));
          if (task == 0) seenWaiting = waited.load() > 0;
        },
        [&] {
          waited.fetch_add(1);
          if (std::this_thread::get_id() != caller) elsewhere.fetch_add(1);
        });
    for (const auto& r : runs) EXPECT_EQ(r.load(), 1);
    EXPECT_EQ(byCaller.load(), threads ? 0 : 64);
    if (threads) {
      EXPECT_TRUE(seenWaiting.load()) << "waiting is called while the tasks run";
    }
    EXPECT_EQ(elsewhere.load(), 0);
  }
}

}  // namespace
