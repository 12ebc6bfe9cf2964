// Work split over a few short-lived threads, the one way the suite fans out
// work: the engine's results phase (reading the sample store and selecting
// its columns' order statistics side by side) and the sensitivity program's
// chunks of a variable's samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace common {

// Threads worth starting for pieces of work: the cores (at least one), at
// most `limit`.
int WorkerCount(int limit);

// Runs task(k, worker) for every k in [0, tasks) on up to `workers` threads,
// the caller's among them, each taking the next k until none is left;
// worker (0 .. workers - 1) tells a thread's own scratch. Threads that cannot
// be started leave their share to the others. Every thread has ended when
// this returns; what a task threw is thrown again here (the first of them,
// after which no task starts).
void RunTasks(int tasks, int workers, const std::function<void(int task, int worker)>& task);

}  // namespace common
