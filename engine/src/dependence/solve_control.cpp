/*
 * Throttled stop checks. Halt reads the shared stop flag on any thread. Only on the constructing
 * thread, and at least 40 ms apart, it asks the callback with the percent done. Final asks once
 * more with 100.
 */
#include "dependence/solve_control.h"

#include <algorithm>

namespace tesmira {

TSolveControl::TSolveControl(const TSolverProgress& progress, double total)
    : progress_(progress), total_(total), caller_(std::this_thread::get_id()) {}

bool TSolveControl::Halt() {
  if (stopped_.load(std::memory_order_relaxed)) return true;
  if (!progress_ || std::this_thread::get_id() != caller_) return false;
  const auto now = std::chrono::steady_clock::now();
  if (now - last_ < std::chrono::milliseconds(40)) return false;
  last_ = now;
  // A total of zero reports 0 percent, and the clamp holds the percent at 100 when Done overshoots
  // the total.
  const int percent = total_ > 0.0 ? static_cast<int>(100.0 * done_ / total_) : 0;
  if (!progress_(std::clamp(percent, 0, 100))) stopped_.store(true);
  return stopped_.load();
}

void TSolveControl::Final() {
  if (progress_ && !progress_(100)) stopped_.store(true);
}

}  // namespace tesmira
