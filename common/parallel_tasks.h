// Work split over a few threads, the one way the suite fans out work: the
// engine's results phase (reading the sample store and selecting its
// columns' order statistics side by side), the sensitivity program's chunks
// of a variable's samples, and the copula solve's many short fan-outs in a
// row (on a pool of threads started once).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace common {

// Threads worth starting for pieces of work: the cores the calling thread
// may run on (its affinity, as taskset or a container's CPU set gives it;
// all the machine's where that is not known), at least one, at most `limit`.
int WorkerCount(int limit);

// Runs task(k, worker) for every k in [0, tasks) on up to `workers` threads,
// the caller's among them, each taking the next k until none is left;
// worker (0 .. workers - 1) tells a thread's own scratch. Threads that cannot
// be started leave their share to the others. Every thread has ended when
// this returns; what a task threw is thrown again here (the first of them,
// after which no task starts).
void RunTasks(int tasks, int workers, const std::function<void(int task, int worker)>& task);

// One fan-out's state (parallel_tasks.cpp).
struct TFanOut;

// RunTasks for many fan-outs in a row: the threads are started once, with
// the pool, and wait between the fan-outs; the pool's destructor ends them.
// Run is called by one thread at a time (the caller is worker 0 and takes
// tasks like the others), never from inside a task.
class TTaskPool {
 public:
  // Up to workers - 1 threads beside the caller's (those that cannot be
  // started leave their share to the others).
  explicit TTaskPool(int workers);
  ~TTaskPool();
  TTaskPool(const TTaskPool&) = delete;
  TTaskPool& operator=(const TTaskPool&) = delete;

  // The threads that take tasks, the caller's among them.
  int Workers() const { return static_cast<int>(threads_.size()) + 1; }
  // As RunTasks: every task has ended when this returns, and what a task
  // threw is thrown again here. With waiting, the caller, once no task is
  // left to take, calls it about every 20 ms until the other threads have
  // ended theirs (a stop asked meanwhile reaches it there).
  void Run(int tasks, const std::function<void(int task, int worker)>& task,
           const std::function<void()>& waiting = {});
  // As Run, but the caller takes no task while the pool has a thread of its
  // own (worker 0 then runs none): it calls waiting at the start and about
  // every 20 ms until every task has ended, so that what waiting answers
  // (a progress report, a stop) is asked on the caller's thread on time
  // however long the tasks take and however busy the machine is: a
  // waiting thread is woken on time where a working one waits its turn.
  void RunWhileCallerWaits(int tasks, const std::function<void(int task, int worker)>& task,
                           const std::function<void()>& waiting);

 private:
  void Serve(int worker);
  // Hands the pool's threads a fan-out to join.
  void Publish(TFanOut& fanOut);
  // The caller's side of a fan-out once it takes no more tasks: waits for
  // the threads in it to end theirs, calling waiting (if any) about every
  // 20 ms; then throws what a task or waiting threw.
  void Wait(TFanOut& fanOut, const std::function<void()>& waiting);

  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  // Under mutex_: the fan-out threads may join (null between them), its
  // number, the threads in it, and whether the pool is ending.
  TFanOut* job_ = nullptr;
  std::uint64_t generation_ = 0;
  int busy_ = 0;
  bool ending_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace common
