#include "parallel_tasks.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace common {

int WorkerCount(int limit) {
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::max(1, std::min(cores > 0 ? cores : 1, limit));
}

void RunTasks(int tasks, int workers, const std::function<void(int, int)>& task) {
  if (tasks <= 0) return;
  workers = std::max(1, std::min(workers, tasks));
  std::atomic<int> next{0};
  std::mutex mutex;
  std::exception_ptr thrown;  // under mutex: the first task's that threw
  auto work = [&](int worker) {
    for (int k; (k = next.fetch_add(1)) < tasks;) {
      try {
        task(k, worker);
      } catch (...) {
        std::lock_guard<std::mutex> lock(mutex);
        if (!thrown) thrown = std::current_exception();
        next.store(tasks);  // no task starts after a failure
      }
    }
  };
  std::vector<std::thread> threads;
  try {
    threads.reserve(static_cast<std::size_t>(workers - 1));
    for (int w = 1; w < workers; ++w) threads.emplace_back(work, w);
  } catch (const std::exception&) {
    // No thread or memory for one: those started and the caller take every task.
  }
  work(0);
  for (std::thread& t : threads) t.join();
  if (thrown) std::rethrow_exception(thrown);
}

}  // namespace common
