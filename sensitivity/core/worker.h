// The worker thread of a run. It computes the run record's jobs in
// order, appends each result (with its matrices) to the run record as soon as
// it is ready, reports progress (of the batch's preparation too), and stops
// between jobs, and between the variables of the preparation, when cancelled.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "jobs.h"
#include "session.h"
#include "settings.h"

namespace tesvane {

class TBatchEngine;

// What the worker does to the windows. Every call of a run comes from the
// worker thread, in the documented order, and must not wait for the GUI
// thread: the windows' listener (TGuiRunListener) posts each call to the GUI
// thread and returns at once, so the calls are carried out there later, in
// the same order, while the worker goes on.
class TRunListener {
 public:
  virtual ~TRunListener() = default;
  virtual void ToggleProgressBar() = 0;
  virtual void EnableCancel(bool enabled) = 0;
  virtual void SetStatus(const std::string& text) = 0;
  virtual void SetProgress(int32_t percent) = 0;
  virtual void RepaintStatusBar() = 0;
  // The run record's Results[resultIndex] was appended (AddResultRow).
  virtual void AddResultRow(int32_t resultIndex) = 0;
  // A plain message box (the error that ended a run).
  virtual void ShowMessage(const std::string& text) = 0;
  virtual void FinishRun() = 0;
};

enum class TComputeMode {
  Batch,       // the batch engine (shared ranks, matrices and cofactors)
  ItemByItem,  // the documented computation, one job after the other
};

// The jobs of the Run command. Without samples in the store it shows "There
// is no samples loaded." and changes nothing; otherwise run.Jobs is replaced
// by BuildJobs(store, predicted, base). Returns whether the jobs were built.
bool BuildRunJobs(const TFileData& store, TRunData& run, const std::vector<int32_t>& predicted,
                  const std::vector<int32_t>& base, TRunListener& listener);

// "No of groups" from the settings (the window reads the file at each run)
// and the degree that the main window's control shows when the run starts.
TRunParameters ReadRunParameters(const TIniFile& ini, int32_t degree);

class TMyThread {
 public:
  // The jobs are taken from run.Jobs when the thread starts; the store must
  // not change until the run ends (the windows refuse loading, closing,
  // clearing and a second run while Running()). `cacheBudget` bounds the
  // batch engine's caches (0: DefaultCacheBudget).
  TMyThread(const TFileData& store, TRunData& run, TRunListener& listener,
            TRunParameters parameters, TComputeMode mode = TComputeMode::Batch,
            unsigned threads = 0, size_t cacheBudget = 0);
  ~TMyThread();  // requests termination and waits
  TMyThread(const TMyThread&) = delete;
  TMyThread& operator=(const TMyThread&) = delete;

  // Starts Execute on a thread of its own.
  void Start();
  // The termination request (Cancel): the job being computed is finished and
  // no further job is started; during the preparation no further variable is
  // started. Harmless after the end.
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }
  bool Running() const { return running_; }
  // Waits for the end of the thread.
  void WaitFor();
  // The body: runs on the calling thread (tests call it directly).
  void Execute();

 private:
  void RunJobs(const std::vector<const TCorrRatioInfo*>& jobs);
  void RunBlock(TBatchEngine& engine, const std::vector<const TCorrRatioInfo*>& jobs);
  void Append(TJobResult result);

  const TFileData& store_;
  TRunData& run_;
  TRunListener& listener_;
  TRunParameters parameters_;
  TComputeMode mode_;
  unsigned threads_;
  size_t cacheBudget_;
  std::atomic<bool> terminated_{false};
  std::atomic<bool> running_{false};
  std::thread thread_;
};

}  // namespace tesvane
