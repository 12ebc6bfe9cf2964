#include "parallel_tasks.h"

#ifdef __linux__
#include <sched.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>

namespace common {

namespace {

// The machine's cores count those this process may not use: more threads
// than its cores only take turns on them.
int UsableCores() {
#ifdef __linux__
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
#endif
  return static_cast<int>(std::thread::hardware_concurrency());
}

}  // namespace

int WorkerCount(int limit) {
  const int cores = UsableCores();
  return std::max(1, std::min(cores > 0 ? cores : 1, limit));
}

// One fan-out: the next task to take and the first error.
struct TFanOut {
  TFanOut(int count, const std::function<void(int, int)>& body) : tasks(count), task(body) {}

  // Takes tasks until none is left.
  void Work(int worker) {
    for (int k; (k = next.fetch_add(1)) < tasks;) {
      try {
        task(k, worker);
      } catch (...) {
        std::lock_guard<std::mutex> lock(mutex);
        if (!thrown) thrown = std::current_exception();
        next.store(tasks);  // no task starts after a failure
      }
    }
  }

  const int tasks;
  const std::function<void(int, int)>& task;
  std::atomic<int> next{0};
  std::mutex mutex;
  std::exception_ptr thrown;  // under mutex: the first task's that threw
};

void RunTasks(int tasks, int workers, const std::function<void(int, int)>& task) {
  if (tasks <= 0) return;
  workers = std::max(1, std::min(workers, tasks));
  TFanOut fanOut(tasks, task);
  std::vector<std::thread> threads;
  try {
    threads.reserve(static_cast<std::size_t>(workers - 1));
    for (int w = 1; w < workers; ++w) threads.emplace_back([&fanOut, w] { fanOut.Work(w); });
  } catch (const std::exception&) {
    // No thread or memory for one: those started and the caller take every task.
  }
  fanOut.Work(0);
  for (std::thread& t : threads) t.join();
  if (fanOut.thrown) std::rethrow_exception(fanOut.thrown);
}

TTaskPool::TTaskPool(int workers) {
  try {
    threads_.reserve(static_cast<std::size_t>(std::max(0, workers - 1)));
    for (int w = 1; w < workers; ++w) threads_.emplace_back([this, w] { Serve(w); });
  } catch (const std::exception&) {
    // As in RunTasks: the threads started and the caller take every task.
  }
}

TTaskPool::~TTaskPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void TTaskPool::Serve(int worker) {
  std::uint64_t seen = 0;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return ending_ || generation_ != seen; });
    if (ending_) return;
    seen = generation_;
    // A thread that wakes after the fan-out ended waits for the next.
    TFanOut* job = job_;
    if (!job) continue;
    ++busy_;
    lock.unlock();
    job->Work(worker);
    lock.lock();
    if (--busy_ == 0) idle_.notify_one();
  }
}

void TTaskPool::Publish(TFanOut& fanOut) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    job_ = &fanOut;
    ++generation_;
  }
  wake_.notify_all();
}

void TTaskPool::Run(int tasks, const std::function<void(int, int)>& task,
                    const std::function<void()>& waiting) {
  if (tasks <= 0) return;
  TFanOut fanOut(tasks, task);
  Publish(fanOut);
  fanOut.Work(0);
  Wait(fanOut, waiting);
}

void TTaskPool::RunWhileCallerWaits(int tasks, const std::function<void(int, int)>& task,
                                    const std::function<void()>& waiting) {
  if (threads_.empty()) {
    Run(tasks, task, waiting);
    return;
  }
  if (tasks <= 0) return;
  TFanOut fanOut(tasks, task);
  Publish(fanOut);
  {
    // Until every task is taken (the threads in the fan-out take them) and
    // ended; a thread that joins takes its place in busy_ under the lock,
    // so none is in the fan-out when it ends here.
    std::unique_lock<std::mutex> lock(mutex_);
    const auto ended = [&] { return fanOut.next.load() >= tasks && busy_ == 0; };
    bool threw = false;
    do {
      lock.unlock();
      try {
        if (waiting) waiting();
      } catch (...) {
        threw = true;
        std::lock_guard<std::mutex> failed(fanOut.mutex);
        if (!fanOut.thrown) fanOut.thrown = std::current_exception();
        fanOut.next.store(tasks);
      }
      lock.lock();
      if (threw) {
        idle_.wait(lock, ended);
        break;
      }
    } while (!idle_.wait_for(lock, std::chrono::milliseconds(20), ended));
    job_ = nullptr;
  }
  if (fanOut.thrown) std::rethrow_exception(fanOut.thrown);
}

void TTaskPool::Wait(TFanOut& fanOut, const std::function<void()>& waiting) {
  {
    // Every task is taken: no thread joins the fan-out from here on, and
    // those in it leave it before it ends here (a thread the system has
    // not woken yet does not hold the caller up).
    std::unique_lock<std::mutex> lock(mutex_);
    job_ = nullptr;
    const auto ended = [&] { return busy_ == 0; };
    if (!waiting) {
      idle_.wait(lock, ended);
    } else {
      // What waiting throws waits, as a task's would, until no thread is
      // in the fan-out any more: they use it.
      while (!idle_.wait_for(lock, std::chrono::milliseconds(20), ended)) {
        lock.unlock();
        try {
          waiting();
        } catch (...) {
          std::lock_guard<std::mutex> failed(fanOut.mutex);
          if (!fanOut.thrown) fanOut.thrown = std::current_exception();
          fanOut.next.store(fanOut.tasks);
        }
        lock.lock();
        if (fanOut.thrown) {
          idle_.wait(lock, ended);
          break;
        }
      }
    }
  }
  if (fanOut.thrown) std::rethrow_exception(fanOut.thrown);
}

}  // namespace common
