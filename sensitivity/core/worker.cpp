/*
 * Drives one run on a thread of its own. Execute copies the run record's jobs under run.Lock, and
 * RunJobs computes them either one after another or through a TBatchEngine, block by block. In
 * RunBlock, helper threads compute ahead while the worker appends the results in job order. Append
 * is the one place where results reach the run record: it adds both matrices and the item under
 * run.Lock, then tells the listener outside the lock. The terminated_ flag is checked between jobs
 * and is also given to the engine for its preparation.
 */
#include "worker.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <limits>
#include <mutex>
#include <optional>

#include "batch_engine.h"
#include "parallel_tasks.h"
#include "settings.h"
#include "thread_stop.h"

namespace tesvane {

bool BuildRunJobs(const TFileData& store, TRunData& run, const std::vector<int32_t>& predicted,
                  const std::vector<int32_t>& base, TRunListener& listener) {
  // A SampleCount of zero or below counts as nothing loaded, and run.Jobs is then left as it was.
  if (store.SampleCount <= 0) {
    listener.ShowMessage("There is no samples loaded.");
    return false;
  }
  // The jobs are built before the lock is taken, so run.Lock is held only for the move.
  auto jobs = BuildJobs(store, predicted, base);
  std::lock_guard<std::mutex> guard(run.Lock);
  run.Jobs = std::move(jobs);
  return true;
}

TRunParameters ReadRunParameters(const TIniFile& ini, int32_t degree) {
  TRunParameters p;
  p.GroupCount = ReadGroupCount(ini);
  TDegreeSettings range = ReadDegreeSettings(ini);
  // A degree outside 1..DegreeLimit, for example 0, falls back to the degree read from the
  // settings.
  p.Degree = (degree >= 1 && degree <= DegreeLimit) ? degree : range.Degree;
  return p;
}

TMyThread::TMyThread(const TFileData& store, TRunData& run, TRunListener& listener,
                     TRunParameters parameters, TComputeMode mode, unsigned threads,
                     size_t cacheBudget)
    : store_(store),
      run_(run),
      listener_(listener),
      parameters_(parameters),
      mode_(mode),
      threads_(threads == 0
                   ? static_cast<unsigned>(common::WorkerCount(std::numeric_limits<int>::max()))
                   : threads),
      cacheBudget_(cacheBudget) {
  // The constructor checks the parameters again, so out-of-range values passed by a caller become
  // the defaults rather than reaching the engine.
  if (parameters_.GroupCount < 1 || parameters_.GroupCount > MaxGroupCount)
    parameters_.GroupCount = DefaultGroupCount;
  if (parameters_.Degree < 1 || parameters_.Degree > DegreeLimit)
    parameters_.Degree = DefaultDegree;
}

TMyThread::~TMyThread() {
  Terminate();
  WaitFor();
}

void TMyThread::Start() {
  if (running_ || thread_.joinable()) return;  // one run per thread object
  // running_ is set before the thread exists, so Running() is already true when Start returns,
  // even before Execute begins.
  running_ = true;
  thread_ = std::thread([this]() { Execute(); });
}

void TMyThread::WaitFor() {
  if (thread_.joinable()) thread_.join();
}

void TMyThread::Append(TJobResult result) {
  int32_t index;
  {
    std::lock_guard<std::mutex> guard(run_.Lock);
    // Both matrix vectors and Results grow together under the lock, so MatrixIndex is the position
    // of this result's matrices in CorrMatrices and CofactorMatrices.
    result.Item->MatrixIndex = static_cast<int32_t>(run_.CorrMatrices.size());
    run_.CorrMatrices.push_back(std::move(result.Correlation));
    run_.CofactorMatrices.push_back(std::move(result.Cofactors));
    run_.Results.push_back(std::move(result.Item));
    index = static_cast<int32_t>(run_.Results.size()) - 1;
  }
  // Called outside the lock, so a listener that reads the run record cannot deadlock with the
  // worker.
  listener_.AddResultRow(index);
}

void TMyThread::RunJobs(const std::vector<const TCorrRatioInfo*>& jobs) {
  const size_t count = jobs.size();
  int32_t lastPercent = 0;
  auto progress = [&](int64_t done, int64_t total) {
    // For example, 1 done of 3 gives 33, and a total of 0 gives 100; lastPercent starts at 0, so a
    // first report of 0 repeats nothing Execute already showed.
    const int32_t percent = total > 0 ? static_cast<int32_t>(done * 100 / total) : 100;
    if (percent == lastPercent) return;
    lastPercent = percent;
    listener_.SetProgress(percent);
  };
  if (mode_ == TComputeMode::ItemByItem) {
    // terminated_ is checked only before each job, so a cancel lets the current job finish and
    // append.
    for (size_t i = 0; i < count && !terminated_; ++i) {
      listener_.RepaintStatusBar();
      Append(ComputeJobItemByItem(store_, *jobs[i], parameters_));
      progress(static_cast<int64_t>(i + 1), static_cast<int64_t>(count));
    }
    return;
  }
  // The engine gets the cancel flag and the progress callback; if Prepare fails, nothing is
  // appended.
  TBatchEngine engine(store_, parameters_, threads_, cacheBudget_);
  engine.SetCancelFlag(&terminated_);
  engine.SetProgress(progress);
  if (!engine.Prepare(jobs)) return;
  for (int32_t b = 0; b < engine.BlockCount() && !terminated_; ++b) {
    if (!engine.BuildBlock(b)) return;
    std::vector<const TCorrRatioInfo*> block;
    // BlockJobs yields positions into `jobs`, so `block` lists this block's jobs in the engine's
    // order.
    for (size_t j : engine.BlockJobs(b)) block.push_back(jobs[j]);
    RunBlock(engine, block);
  }
}

void TMyThread::RunBlock(TBatchEngine& engine, const std::vector<const TCorrRatioInfo*>& jobs) {
  const size_t count = jobs.size();
  // Helpers compute jobs ahead of the worker, at most `window` of them; the
  // worker appends them in order and stops between jobs when cancelled.
  struct TSlot {
    std::optional<TJobResult> Result;
    std::exception_ptr Error;
    bool Done = false;
  };
  // One slot per job position: a helper fills it, and the worker takes it out in order.
  std::vector<TSlot> results(count);
  std::mutex lock;
  std::condition_variable ready, room;
  size_t next = 0, consumed = 0;
  // For example, with 2 threads the window is 8: a helper may take job i only while i < consumed +
  // 8, which bounds how many finished results wait in memory.
  const size_t window = 4 * static_cast<size_t>(threads_);
  std::atomic<bool> stop{false};
  std::vector<std::thread> helpers;
  // The helpers are stopped and joined on every way out, also when a
  // listener call raises an error.
  TThreadStop<std::atomic<bool>> helperStop(lock, stop, room, helpers);
  // No more helpers than jobs; with no jobs, none is started and the loop below does nothing.
  const unsigned helperCount = static_cast<unsigned>(std::min<size_t>(threads_, count));
  for (unsigned h = 0; h < helperCount; ++h) {
    helpers.emplace_back([&]() {
      while (true) {
        size_t i;
        {
          std::unique_lock<std::mutex> g(lock);
          // Helpers sleep while they are a full window ahead, and wake when the worker consumes a
          // slot or when the stop flag is set.
          room.wait(g, [&]() { return stop || next >= count || next < consumed + window; });
          if (stop || next >= count) return;
          i = next++;
        }
        TSlot local;
        try {
          local.Result.emplace(engine.Compute(*jobs[i]));
        } catch (...) {
          // The error is stored in the slot, so it reaches the worker thread and is raised there
          // in job order.
          local.Error = std::current_exception();
        }
        {
          std::lock_guard<std::mutex> g(lock);
          results[i].Result = std::move(local.Result);
          results[i].Error = local.Error;
          // Done is set under the same lock the worker waits on, together with the result, so the
          // worker never sees a half-filled slot.
          results[i].Done = true;
        }
        ready.notify_all();
      }
    });
  }
  std::exception_ptr error;
  // After a cancel, results already computed ahead are dropped unappended.
  for (size_t i = 0; i < count && !terminated_; ++i) {
    listener_.RepaintStatusBar();
    TSlot slot;
    {
      std::unique_lock<std::mutex> g(lock);
      // The worker waits for slot i even when later slots are already done; this keeps the results
      // in job order.
      ready.wait(g, [&]() { return results[i].Done; });
      slot = std::move(results[i]);
      // Advancing consumed opens the window, and the notify below lets a waiting helper take the
      // next job.
      consumed = i + 1;
    }
    room.notify_all();
    if (slot.Error) {
      error = slot.Error;
      break;
    }
    Append(std::move(*slot.Result));
    engine.JobDone();
  }
  // The error is raised only after the loop; helperStop then stops and joins the helpers as the
  // stack unwinds.
  if (error) std::rethrow_exception(error);
}

void TMyThread::Execute() {
  running_ = true;
  listener_.ToggleProgressBar();
  listener_.EnableCancel(true);
  // The jobs of this run; the list itself may be rebuilt once the run ends.
  std::vector<std::unique_ptr<TCorrRatioInfo>> own;
  std::vector<const TCorrRatioInfo*> jobs;
  {
    std::lock_guard<std::mutex> guard(run_.Lock);
    for (const auto& job : run_.Jobs) {
      // Each job is copied, so the run keeps working on its own copies even if run.Jobs is rebuilt
      // meanwhile.
      own.push_back(std::make_unique<TCorrRatioInfo>(*job));
      jobs.push_back(own.back().get());
    }
  }
  try {
    if (!jobs.empty()) {
      listener_.SetStatus("Calculating correlation ratio");
      listener_.SetProgress(0);
      RunJobs(jobs);
    }
  } catch (const std::exception& e) {
    // Only std::exception is caught; its text is shown and the run still ends normally below.
    listener_.ShowMessage(e.what());
  }
  // Also after an error, so that the window leaves the running state.
  listener_.ToggleProgressBar();
  listener_.EnableCancel(false);
  listener_.FinishRun();
  // After the end, Terminated() reports true and Running() false.
  terminated_ = true;
  running_ = false;
}

}  // namespace tesvane
