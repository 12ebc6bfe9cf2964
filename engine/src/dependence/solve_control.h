// The stop control of the copula solve: the caller's progress callback,
// asked on the calling thread (its callers rely on that: a window's
// callback draws and handles events), at most every 40 ms, between the
// steps of the solve and, in a fan-out, while the pool's threads work and
// the caller waits (TTaskPool::RunWhileCallerWaits): a waiting thread is
// woken on time on a busy machine, where one that takes chunks waits its
// turn. A false answer stops every thread at its next check.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace tesmira {

// Percent done (0..100); false asks the solve to stop.
using TSolverProgress = std::function<bool(int percent)>;

// Thrown on the calling thread when the work is to stop.
struct TStopped {};

class TSolveControl {
 public:
  // total: the units of work (Done) that make 100 percent.
  TSolveControl(const TSolverProgress& progress, double total);

  // True when the work is to stop. On the calling thread, at most every
  // 40 ms, asks the callback first; on any other thread, only reads the
  // answer given.
  bool Halt();
  // On the calling thread: throws TStopped when the work is to stop.
  void Check() {
    if (Halt()) throw TStopped{};
  }
  void Done(double units) { done_ += units; }
  bool Stopped() const { return stopped_.load(); }
  // The last question, with 100 percent.
  void Final();

 private:
  TSolverProgress progress_;
  double total_;
  double done_ = 0.0;
  std::thread::id caller_;
  std::chrono::steady_clock::time_point last_{};
  std::atomic<bool> stopped_{false};
};

}  // namespace tesmira
