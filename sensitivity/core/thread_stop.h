// Ends a group of worker threads when it goes out of scope, also when an
// exception leaves the scope: sets the stop flag under the lock, wakes the
// threads and joins them.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace tesvane {

template <typename Flag>
class TThreadStop {
 public:
  TThreadStop(std::mutex& lock, Flag& stop, std::condition_variable& wake,
              std::vector<std::thread>& threads)
      : lock_(lock), stop_(stop), wake_(wake), threads_(threads) {}
  TThreadStop(const TThreadStop&) = delete;
  TThreadStop& operator=(const TThreadStop&) = delete;
  ~TThreadStop() {
    {
      std::lock_guard<std::mutex> g(lock_);
      stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_)
      if (t.joinable()) t.join();
  }

 private:
  std::mutex& lock_;
  Flag& stop_;
  std::condition_variable& wake_;
  std::vector<std::thread>& threads_;
};

}  // namespace tesvane
