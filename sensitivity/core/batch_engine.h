// The batch engine: computes the jobs of a run with shared work instead of
// recomputing per job (the documented way computes matrices per job):
// - per variable, once: mean and variance;
// - one correlation matrix of all variables of the run;
// - one determinant and cofactor matrix per set of job variables (all jobs of
//   one predicted variable of the Run command share a set), the jobs' own
//   matrices being views of it in job order;
// - per variable a cache: its mid-ranks (radix sort), and for a base variable
//   the point of each sample in the IntroSort order's conditional
//   expectation and the orthogonal basis of its standard scores;
// - before any cache, per base variable whose equal values cross a group
//   boundary, the IntroSort order of those values (crossing_runs.h), several
//   variables side by side.
// The caches are not all built at once: the jobs are cut, in their order,
// into blocks whose caches fit a memory budget, and a block's caches are
// built (those no later block needs giving their memory to the next ones)
// just before its jobs are computed. A variable is built in an arena kept
// for the whole run; as many are built side by side as arenas fit the
// budget, and one built alone shares its sorts and passes among the threads.
// Preparation and cache building stop between variables, and between the
// steps of one variable, when the run is cancelled, and report their progress.
// Its results equal ComputeJobItemByItem within rounding, and do not depend
// on the budget or the number of threads.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "crossing_runs.h"
#include "jobs.h"
#include "ranks.h"
#include "sample_store.h"
#include "sensitivity_item.h"

namespace tesvane {

// The memory the caches of a run may take, so that the whole program stays
// within 1.5 times the store plus 128 MiB while it runs: that less 16 MiB for
// the rest of the Run, less what the program holds when the Run starts
// (`residentBytes`: the store, the windows, the libraries; taken as the
// store where it is smaller), and at least MinimumCacheBudget. A program
// that holds the store alone gets half the store plus 112 MiB.
size_t DefaultCacheBudget(const TFileData& store, size_t residentBytes);
constexpr size_t MinimumCacheBudget = size_t{16} << 20;

// The program's resident memory now (Linux: /proc/self/statm), 0 where it
// cannot be read.
size_t ResidentBytes();

class TBatchEngine {
 public:
  // `threads` 0 uses the hardware's; `cacheBudget` 0 the default budget for
  // the program's resident memory now.
  TBatchEngine(const TFileData& store, const TRunParameters& parameters, unsigned threads = 0,
               size_t cacheBudget = 0);
  ~TBatchEngine();

  // A set flag stops the preparation and the cache building (they then
  // answer false). Progress is reported as (work done, total work), on the
  // thread that calls Prepare, BuildBlock and JobDone.
  void SetCancelFlag(const std::atomic<bool>* cancel) { cancel_ = cancel; }
  void SetProgress(std::function<void(int64_t, int64_t)> progress) {
    progress_ = std::move(progress);
  }

  // The moments, the correlation matrix, the cofactors and the blocks. When
  // the caches of every job fit the budget, they are built too, so that any
  // job can be computed. Raises ESensitivityError as the item-by-item
  // computation would (fewer than two samples). False when cancelled.
  bool Prepare(const std::vector<const TCorrRatioInfo*>& jobs);
  int32_t BlockCount() const { return static_cast<int32_t>(blocks_.size()); }
  // The positions in the job list of the jobs of block b, ascending.
  const std::vector<size_t>& BlockJobs(int32_t b) const;
  // Frees the caches that block b does not need and builds those it needs.
  // False when cancelled (the caches being built are dropped).
  bool BuildBlock(int32_t b);
  // One job whose block is built; thread-safe. MatrixIndex is left to the caller.
  TJobResult Compute(const TCorrRatioInfo& job) const;
  // Counts a computed job in the progress.
  void JobDone();

  // Caches built so far (a cache freed and needed again is built again).
  int64_t CachesBuilt() const { return cachesBuilt_; }
  // The most memory the caches of one block were planned to take, with the
  // scratch memory of the variables built at once.
  size_t PlannedPeakBytes() const { return plannedPeak_; }

 private:
  struct TVariableCache;
  struct TCofactorSet;
  struct TBlock {
    std::vector<size_t> Jobs;
    std::vector<int32_t> Slots;  // the slots whose caches the jobs need
    unsigned BuildThreads = 1;
  };
  bool Cancelled() const { return cancel_ != nullptr && cancel_->load(); }
  void AddWork(int64_t units);
  // Runs body(i) for i < count on `threads` threads of their own, none
  // started once cancelled; the progress is reported on the calling thread.
  void ParallelFor(size_t count, unsigned threads, const std::function<void(size_t)>& body,
                   const std::function<int64_t(size_t)>& units);
  static void ComputeCofactorSet(TCofactorSet& set, const TSquareMatrix& sub);
  // The steps of Prepare.
  void AssignSlots(const std::vector<const TCorrRatioInfo*>& jobs);
  bool ComputeMoments();
  bool CorrelateSlots();
  void PrepareCofactorSets(const std::vector<const TCorrRatioInfo*>& jobs);
  // The base slots whose crossing runs are looked for before the caches.
  std::vector<size_t> CrossingCandidates() const;
  bool FindCrossingRuns(const std::vector<size_t>& candidates);
  void PlanBlocks(const std::vector<const TCorrRatioInfo*>& jobs);
  int64_t PlannedBuildUnits() const;
  // The samples a conditional expectation groups.
  int32_t UsableCount() const;
  size_t CacheBytes(int32_t slot) const;
  size_t ArenaBytes() const;
  int64_t BuildUnits(int32_t slot) const;
  // One variable's cache, built in `arena` on `threads` threads; null when cancelled.
  std::unique_ptr<TVariableCache> BuildCache(int32_t slot, std::byte* arena, unsigned threads);
  // Rows of freed caches, taken by the caches built next (fresh memory costs
  // the system a page fault and a zeroing per page).
  std::vector<int32_t> TakeSpareRow();
  void Recycle(std::unique_ptr<TVariableCache> cache);

  const TFileData& store_;
  TRunParameters parameters_;
  unsigned threads_;
  size_t budget_;
  const std::atomic<bool>* cancel_ = nullptr;
  std::function<void(int64_t, int64_t)> progress_;
  int64_t workDone_ = 0, workTotal_ = 0;
  std::atomic<int64_t> cachesBuilt_{0};
  size_t plannedPeak_ = 0;
  unsigned buildsAtOnce_ = 1;  // variables built side by side, each in an arena
  std::vector<std::unique_ptr<std::byte[]>> arenas_;
  std::mutex spareLock_;
  std::vector<std::vector<int32_t>> spare_;
  std::vector<int32_t> slotOf_;  // variable id -> slot in the correlation matrix, -1 if unused
  std::vector<int32_t> slotId_;  // slot -> variable id
  std::vector<bool> slotIsBase_;
  std::vector<double> mean_, variance_;                 // per slot
  std::vector<std::unique_ptr<TVariableCache>> cache_;  // per slot, null while not built
  // Per slot, the crossing runs found before the caches; null: found while built.
  std::vector<std::unique_ptr<TCrossingRuns>> crossing_;
  std::vector<int64_t> boundaries_;  // of the conditional expectation's groups
  size_t crossingBytes_ = 0;
  std::vector<TBlock> blocks_;
  std::shared_ptr<TSquareMatrix> correlation_;  // slots x slots
  std::map<std::vector<int32_t>, std::shared_ptr<TCofactorSet>> sets_;
};

}  // namespace tesvane
