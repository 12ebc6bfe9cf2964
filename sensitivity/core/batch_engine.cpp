#include "batch_engine.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <fstream>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <unistd.h>

#include "correlation.h"
#include "parallel_tasks.h"
#include "poly_fit.h"
#include "thread_stop.h"

namespace tesvane {

struct TBatchEngine::TVariableCache {
  TMidRanks Ranks;
  TConditionalPoints Points;
  TOrthogonalBasis Basis;  // orthogonal polynomials of the standard scores up to the degree
};

struct TBatchEngine::TCofactorSet {
  std::vector<int32_t> Ids;  // sorted, with repeats
  double Det = 0;
  std::shared_ptr<TSquareMatrix> Cofactors;
};

// Above this determinant a correlation matrix is inverted to give its
// cofactors (det times the inverse); below it the cofactors come from the
// determinants of the minors, as the item-by-item computation does.
static constexpr double InverseDeterminantLimit = 1e-10;

namespace {
// Scratch areas lent to the items that run at once, each to one at a time.
class TScratchShelf {
 public:
  explicit TScratchShelf(std::vector<std::byte*> places) : idle_(std::move(places)) {}
  std::byte* Take() {
    std::lock_guard<std::mutex> guard(lock_);
    std::byte* place = idle_.back();
    idle_.pop_back();
    return place;
  }
  void Give(std::byte* place) {
    std::lock_guard<std::mutex> guard(lock_);
    idle_.push_back(place);
  }

 private:
  std::mutex lock_;
  std::vector<std::byte*> idle_;
};
}  // namespace

// The whole program may hold 1.5 times the store and 128 MiB while it runs;
// the caches and scratch areas take all of that but 16 MiB, which the rest
// of the Run (results, matrices, threads, the allocator's own) takes, and but
// what the program already holds.
static constexpr size_t FixedRunMemory = size_t{112} << 20;

// Progress units, roughly passes over a variable's samples.
static constexpr int64_t MomentUnits = 2, PairUnits = 1, RankUnits = 8, BaseUnits = 24,
                         JobUnits = 6, SortUnits = 16;

size_t DefaultCacheBudget(const TFileData& store, size_t residentBytes) {
  const size_t storeBytes = static_cast<size_t>(std::max(0, store.VarCount)) *
                            static_cast<size_t>(std::max(0, store.SampleCount)) * sizeof(double);
  const size_t allowed = storeBytes + storeBytes / 2 + FixedRunMemory;
  const size_t held = std::max(residentBytes, storeBytes);
  return allowed > held + MinimumCacheBudget ? allowed - held : MinimumCacheBudget;
}

size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0, resident = 0;
  if (!(statm >> pages >> resident)) return 0;
  const long page = sysconf(_SC_PAGESIZE);
  return page > 0 ? resident * static_cast<size_t>(page) : 0;
}

TBatchEngine::TBatchEngine(const TFileData& store, const TRunParameters& parameters,
                           unsigned threads, size_t cacheBudget)
    : store_(store),
      parameters_(parameters),
      threads_(threads == 0
                   ? static_cast<unsigned>(common::WorkerCount(std::numeric_limits<int>::max()))
                   : threads),
      budget_(cacheBudget == 0 ? DefaultCacheBudget(store, ResidentBytes()) : cacheBudget) {}

TBatchEngine::~TBatchEngine() = default;

void TBatchEngine::AddWork(int64_t units) {
  workDone_ = std::min(workTotal_, workDone_ + units);
  if (progress_) progress_(workDone_, workTotal_);
}

void TBatchEngine::JobDone() { AddWork(JobUnits); }

void TBatchEngine::ParallelFor(size_t count, unsigned threads,
                               const std::function<void(size_t)>& body,
                               const std::function<int64_t(size_t)>& units) {
  const unsigned t =
      static_cast<unsigned>(std::clamp<size_t>(threads, 1, std::max<size_t>(count, 1)));
  std::exception_ptr error;
  std::mutex lock;
  std::condition_variable changed;
  size_t next = 0;               // the next item to start
  std::vector<size_t> finished;  // items done and not yet reported
  size_t finishedCount = 0, reportedCount = 0;
  unsigned running = t;
  bool abandon = false;
  std::vector<std::thread> pool;
  // A thread starts its next item once its last one is reported, so that a
  // cancel request made during a report stops every item not yet started.
  // Items run on threads of their own also when one thread does them all:
  // the radix sort's scratch memory ends with its thread.
  for (unsigned w = 0; w < t; ++w)
    pool.emplace_back([&]() {
      std::unique_lock<std::mutex> g(lock);
      while (!abandon && next < count && !Cancelled()) {
        const size_t i = next++;
        g.unlock();
        try {
          body(i);
        } catch (...) {
          g.lock();
          if (!error) error = std::current_exception();
          next = count;
          break;
        }
        g.lock();
        finished.push_back(i);
        const size_t ticket = ++finishedCount;
        changed.notify_all();
        changed.wait(g, [&]() { return abandon || reportedCount >= ticket; });
      }
      --running;
      changed.notify_all();
    });
  // Also when a progress report raises: the threads take no further item.
  TThreadStop<bool> join(lock, abandon, changed, pool);
  std::unique_lock<std::mutex> g(lock);
  while (true) {
    changed.wait(g, [&]() { return !finished.empty() || running == 0; });
    if (finished.empty()) break;
    std::vector<size_t> done;
    done.swap(finished);
    g.unlock();
    for (size_t i : done) AddWork(units(i));
    g.lock();
    reportedCount += done.size();
    changed.notify_all();
  }
  g.unlock();
  for (auto& th : pool) th.join();
  if (error) std::rethrow_exception(error);
}

void TBatchEngine::ComputeCofactorSet(TCofactorSet& set, const TSquareMatrix& sub) {
  const int32_t k = sub.Size();
  auto cof = std::make_shared<TSquareMatrix>(k);
  int32_t repeats = 0, first = -1;
  for (int32_t i = 0; i + 1 < k; ++i)
    if (set.Ids[static_cast<size_t>(i)] == set.Ids[static_cast<size_t>(i) + 1]) {
      ++repeats;
      if (first < 0) first = i;
    }
  if (k == 1) {
    (*cof)(0, 0) = 1.0;
    set.Det = sub(0, 0);
  } else if (repeats == 0) {
    set.Det = Determinant(sub);
    if (set.Det > InverseDeterminantLimit) {
      TSquareMatrix inv = sub;
      std::vector<double> rhs(static_cast<size_t>(k), 0.0);
      if (SolveGaussJordan(inv, rhs, 0, k - 1) == FitSolved) {
        for (int32_t i = 0; i < k; ++i)
          for (int32_t j = 0; j < k; ++j) (*cof)(i, j) = set.Det * 0.5 * (inv(i, j) + inv(j, i));
      } else {
        CofactorMatrix(sub, *cof);
      }
    } else {
      CofactorMatrix(sub, *cof);
    }
  } else if (repeats == 1) {
    // One variable twice: the matrix has rank k - 1 and its cofactor matrix
    // is det(M) u u^T, M the matrix without one copy, u = e_a - e_b.
    const int32_t a = first, b = first + 1;
    TSquareMatrix minor;
    BuildMinor(sub, minor, b, b);
    const double detM = Determinant(minor);
    (*cof)(a, a) = detM;
    (*cof)(b, b) = detM;
    (*cof)(a, b) = -detM;
    (*cof)(b, a) = -detM;
    set.Det = 0.0;
  } else {
    set.Det = 0.0;  // rank k - 2 or less: every cofactor is 0
  }
  set.Cofactors = std::move(cof);
}

bool TBatchEngine::Prepare(const std::vector<const TCorrRatioInfo*>& jobs) {
  AssignSlots(jobs);
  if (slotId_.empty()) return true;
  if (store_.SampleCount < 2)
    throw ESensitivityError("At least two samples are needed to compute a variance");
  PlanBlocks(jobs);
  boundaries_ = GroupBoundaries(store_.SampleCount, UsableCount(), parameters_.GroupCount);
  const std::vector<size_t> candidates = CrossingCandidates();
  const int64_t slots = static_cast<int64_t>(slotId_.size());
  workDone_ = 0;
  workTotal_ = slots * MomentUnits + slots * (slots - 1) / 2 * PairUnits +
               static_cast<int64_t>(jobs.size()) * JobUnits +
               static_cast<int64_t>(candidates.size()) * SortUnits + PlannedBuildUnits();
  if (!ComputeMoments() || !CorrelateSlots() || !FindCrossingRuns(candidates)) return false;
  if (crossingBytes_ > 0) {
    // The runs kept take their memory from the caches'.
    const int64_t planned = PlannedBuildUnits();
    PlanBlocks(jobs);
    workTotal_ += PlannedBuildUnits() - planned;
  }
  PrepareCofactorSets(jobs);
  if (Cancelled()) return false;
  return blocks_.size() != 1 || BuildBlock(0);
}

int64_t TBatchEngine::PlannedBuildUnits() const {
  int64_t units = 0;
  for (const TBlock& block : blocks_)
    for (int32_t s : block.Slots) units += BuildUnits(s);
  // A slot needed by consecutive blocks is built once.
  for (size_t b = 1; b < blocks_.size(); ++b)
    for (int32_t s : blocks_[b].Slots)
      if (std::binary_search(blocks_[b - 1].Slots.begin(), blocks_[b - 1].Slots.end(), s))
        units -= BuildUnits(s);
  return units;
}

int32_t TBatchEngine::UsableCount() const {
  const int64_t n = store_.SampleCount;
  return parameters_.GroupCount > 0
             ? static_cast<int32_t>(n / parameters_.GroupCount * parameters_.GroupCount)
             : 0;
}

std::vector<size_t> TBatchEngine::CrossingCandidates() const {
  std::vector<size_t> candidates;
  if (boundaries_.empty()) return candidates;
  for (size_t s = 0; s < slotId_.size(); ++s)
    if (slotIsBase_[s] &&
        store_.DistinctCounts[static_cast<size_t>(slotId_[s])] > DiscreteThreshold)
      candidates.push_back(s);
  return candidates;
}

bool TBatchEngine::FindCrossingRuns(const std::vector<size_t>& candidates) {
  crossing_.clear();
  crossing_.resize(slotId_.size());
  crossingBytes_ = 0;
  if (candidates.empty()) return true;
  // A variable's sort takes its own scratch; as many run side by side as
  // fit the budget beside the runs kept, which may take an eighth of it (a
  // variable whose runs do not fit sorts again when its cache is built).
  const int64_t n = store_.SampleCount;
  const size_t scratchBytes = CrossingRunsScratchBytes(n);
  const size_t limit = budget_ / 8;
  const unsigned sorters = static_cast<unsigned>(std::clamp<size_t>(
      (budget_ - limit) / scratchBytes, 1, std::min<size_t>(threads_, candidates.size())));
  const unsigned inner = std::max(1u, threads_ / sorters);
  std::vector<std::unique_ptr<std::byte[]>> scratch;
  std::vector<std::byte*> idle;
  for (unsigned k = 0; k < sorters; ++k) {
    scratch.emplace_back(new std::byte[scratchBytes]);
    idle.push_back(scratch.back().get());
  }
  TScratchShelf shelf(std::move(idle));
  std::mutex lock;
  size_t kept = 0;
  ParallelFor(
      candidates.size(), sorters,
      [&](size_t k) {
        std::byte* place = shelf.Take();
        const size_t s = candidates[k];
        const double* x = store_.Samples[static_cast<size_t>(slotId_[s])].data();
        std::unique_ptr<TCrossingRuns> runs =
            SortCrossingRuns(x, n, boundaries_, place, inner, limit, cancel_);
        shelf.Give(place);
        std::lock_guard<std::mutex> guard(lock);
        if (runs && kept + runs->Bytes() <= limit) {
          kept += runs->Bytes();
          crossing_[s] = std::move(runs);
        }
      },
      [](size_t) { return SortUnits; });
  crossingBytes_ = kept;
  return !Cancelled();
}

void TBatchEngine::AssignSlots(const std::vector<const TCorrRatioInfo*>& jobs) {
  const int32_t varCount = store_.VarCount;
  slotOf_.assign(static_cast<size_t>(varCount), -1);
  slotId_.clear();
  slotIsBase_.clear();
  cache_.clear();
  blocks_.clear();
  sets_.clear();
  crossing_.clear();
  crossingBytes_ = 0;
  auto slotFor = [&](int32_t id) {
    if (id < 0 || id >= varCount)
      throw ESensitivityError("A job names a variable that is not loaded");
    int32_t& s = slotOf_[static_cast<size_t>(id)];
    if (s < 0) {
      s = static_cast<int32_t>(slotId_.size());
      slotId_.push_back(id);
      slotIsBase_.push_back(false);
    }
    return s;
  };
  for (const TCorrRatioInfo* job : jobs) {
    for (int32_t id : job->Vector()) slotFor(id);
    slotIsBase_[static_cast<size_t>(slotFor(job->Base->Id))] = true;
  }
  cache_.resize(slotId_.size());
}

size_t TBatchEngine::ArenaBytes() const {
  // The radix sort's, then the documented sort's, then two rows of doubles.
  const int64_t n = store_.SampleCount;
  return std::max({RankArenaBytes(n), IntroSortArenaBytes(n),
                   2 * sizeof(double) * static_cast<size_t>(std::max<int64_t>(n, 1))});
}

size_t TBatchEngine::CacheBytes(int32_t slot) const {
  const size_t n = static_cast<size_t>(store_.SampleCount);
  // Ranks; for a base variable also the point of each sample.
  return slotIsBase_[static_cast<size_t>(slot)] ? 8 * n : 4 * n;
}

int64_t TBatchEngine::BuildUnits(int32_t slot) const {
  return slotIsBase_[static_cast<size_t>(slot)] ? BaseUnits : RankUnits;
}

void TBatchEngine::PlanBlocks(const std::vector<const TCorrRatioInfo*>& jobs) {
  // A variable being built takes an arena (the radix sort's records, then
  // the documented sort's keys, then the rows of the basis's recurrence),
  // kept for the whole run. As many variables are built at once as arenas
  // fit the budget beside the caches of one job; a variable built alone
  // shares its work among the threads. A block takes the next jobs in order
  // while the caches they need fit what the arenas leave; a job that alone
  // does not fit is a block of its own. The caches that the block before
  // holds are not built again, and those it frees give their memory to the
  // caches built next.
  blocks_.clear();
  plannedPeak_ = 0;
  const size_t budget = budget_ > crossingBytes_ ? budget_ - crossingBytes_ : 0;
  const size_t arena = ArenaBytes();
  size_t largest = 0;
  for (size_t s = 0; s < slotId_.size(); ++s)
    largest = std::max(largest, CacheBytes(static_cast<int32_t>(s)));
  const size_t oneJob = 2 * largest;
  buildsAtOnce_ = static_cast<unsigned>(
      std::clamp<size_t>(budget > oneJob ? (budget - oneJob) / arena : 0, 1, threads_));
  const size_t arenas = buildsAtOnce_ * arena;
  const size_t room = budget > arenas ? budget - arenas : 0;
  std::vector<int32_t> kept;  // the slots of the block before, sorted
  TBlock block;
  size_t bytes = 0;
  auto isIn = [](const std::vector<int32_t>& v, int32_t s) {
    return std::find(v.begin(), v.end(), s) != v.end();
  };
  auto close = [&]() {
    if (block.Jobs.empty()) return;
    std::sort(block.Slots.begin(), block.Slots.end());
    size_t missing = 0;
    for (int32_t s : block.Slots)
      if (!std::binary_search(kept.begin(), kept.end(), s)) ++missing;
    block.BuildThreads = static_cast<unsigned>(std::clamp<size_t>(missing, 1, buildsAtOnce_));
    plannedPeak_ = std::max(plannedPeak_, bytes + arenas + crossingBytes_);
    kept = block.Slots;
    blocks_.push_back(std::move(block));
    block = TBlock();
    bytes = 0;
  };
  for (size_t j = 0; j < jobs.size(); ++j) {
    const int32_t y = slotOf_[static_cast<size_t>(jobs[j]->Predicted->Id)];
    const int32_t x = slotOf_[static_cast<size_t>(jobs[j]->Base->Id)];
    size_t added = 0;
    if (!isIn(block.Slots, y)) added += CacheBytes(y);
    if (x != y && !isIn(block.Slots, x)) added += CacheBytes(x);
    if (!block.Jobs.empty() && bytes + added > room) close();
    for (int32_t s : {y, x})
      if (!isIn(block.Slots, s)) {
        block.Slots.push_back(s);
        bytes += CacheBytes(s);
      }
    block.Jobs.push_back(j);
  }
  close();
}

const std::vector<size_t>& TBatchEngine::BlockJobs(int32_t b) const {
  return blocks_.at(static_cast<size_t>(b)).Jobs;
}

bool TBatchEngine::ComputeMoments() {
  const int64_t n = store_.SampleCount;
  mean_.assign(slotId_.size(), 0.0);
  variance_.assign(slotId_.size(), 0.0);
  ParallelFor(
      slotId_.size(), threads_,
      [&](size_t s) {
        MeanAndVariance(store_.Samples[static_cast<size_t>(slotId_[s])].data(), n, mean_[s],
                        variance_[s]);
      },
      [](size_t) { return MomentUnits; });
  return !Cancelled();
}

bool TBatchEngine::CorrelateSlots() {
  const int64_t n = store_.SampleCount;
  const size_t slots = slotId_.size();
  correlation_ = std::make_shared<TSquareMatrix>(static_cast<int32_t>(slots));
  std::vector<std::pair<size_t, size_t>> pairs;
  for (size_t i = 0; i < slots; ++i) {
    (*correlation_)(static_cast<int32_t>(i), static_cast<int32_t>(i)) = 1.0;
    for (size_t j = i + 1; j < slots; ++j) pairs.emplace_back(i, j);
  }
  // Each thread takes a share of the pairs and goes through the samples
  // block by block, so that the blocks of its rows stay in the cache while
  // its pairs pass over them (a row is read once a share, not once a pair).
  // Each pair's sum still runs over the samples in order, as one pass would.
  const size_t shares = std::min<size_t>(pairs.size(), threads_);
  const int64_t blockSamples = 2048;
  ParallelFor(
      shares, threads_,
      [&](size_t share) {
        const size_t p0 = pairs.size() * share / shares, p1 = pairs.size() * (share + 1) / shares;
        std::vector<double> sums(p1 - p0, 0.0);
        for (int64_t b = 0; b < n; b += blockSamples) {
          if (Cancelled()) return;
          const int64_t e = std::min(n, b + blockSamples);
          for (size_t p = p0; p < p1; ++p) {
            const auto [i, j] = pairs[p];
            const double* x = store_.Samples[static_cast<size_t>(slotId_[i])].data();
            const double* y = store_.Samples[static_cast<size_t>(slotId_[j])].data();
            const double mx = mean_[i], my = mean_[j];
            double sum = sums[p - p0];
            for (int64_t k = b; k < e; ++k) sum += (x[k] - mx) * (y[k] - my);
            sums[p - p0] = sum;
          }
        }
        for (size_t p = p0; p < p1; ++p) {
          const auto [i, j] = pairs[p];
          const double r = PearsonFromSum(sums[p - p0], n, variance_[i], variance_[j]);
          (*correlation_)(static_cast<int32_t>(i), static_cast<int32_t>(j)) = r;
          (*correlation_)(static_cast<int32_t>(j), static_cast<int32_t>(i)) = r;
        }
      },
      [&](size_t share) {
        return static_cast<int64_t>(pairs.size() * (share + 1) / shares -
                                    pairs.size() * share / shares) *
               PairUnits;
      });
  return !Cancelled();
}

std::vector<int32_t> TBatchEngine::TakeSpareRow() {
  std::lock_guard<std::mutex> guard(spareLock_);
  if (spare_.empty()) return {};
  std::vector<int32_t> row = std::move(spare_.back());
  spare_.pop_back();
  return row;
}

void TBatchEngine::Recycle(std::unique_ptr<TVariableCache> cache) {
  if (!cache) return;
  std::lock_guard<std::mutex> guard(spareLock_);
  for (std::vector<int32_t>* row : {&cache->Ranks.TwiceRanks, &cache->Points.PointOf})
    if (row->size() == static_cast<size_t>(store_.SampleCount)) spare_.push_back(std::move(*row));
}

std::unique_ptr<TBatchEngine::TVariableCache> TBatchEngine::BuildCache(int32_t slot,
                                                                       std::byte* arena,
                                                                       unsigned threads) {
  const int64_t n = store_.SampleCount;
  const size_t count = static_cast<size_t>(n);
  const int32_t usable = UsableCount();
  const int32_t degree = parameters_.Degree;
  const size_t s = static_cast<size_t>(slot);
  const int32_t id = slotId_[s];
  const bool isBase = slotIsBase_[s];
  const double mean = mean_[s], variance = variance_[s];
  auto c = std::make_unique<TVariableCache>();
  const double* x = store_.Samples[static_cast<size_t>(id)].data();
  c->Ranks.TwiceRanks = TakeSpareRow();
  const TRankOrder sorted = CalcMidRanksIn(x, n, c->Ranks, arena, threads);
  if (!isBase) return c;
  if (Cancelled()) return nullptr;
  int32_t* order = sorted.Order;
  // The grouping of a variable of more than 20 distinct values depends on
  // the documented sort's order of equal values only where a run of them
  // crosses a group boundary; those runs take that order, found before the
  // caches or, when it was not kept, by that sort run here in the arena,
  // its order replacing the radix sort's.
  const int32_t distinct = store_.DistinctCounts[static_cast<size_t>(id)];
  if (distinct > DiscreteThreshold && usable > 0) {
    if (const TCrossingRuns* runs = crossing_.empty() ? nullptr : crossing_[s].get()) {
      ApplyCrossingRuns(*runs, order);
    } else {
      const bool crossed = std::any_of(boundaries_.begin(), boundaries_.end(),
                                       [&](int64_t q) { return x[order[q - 1]] == x[order[q]]; });
      if (crossed) order = IntroSortOrderIn(x, n, arena, threads, cancel_);
    }
    if (Cancelled()) return nullptr;
  }
  c->Points.PointOf = TakeSpareRow();
  BuildConditionalPoints(x, order, n, usable, parameters_.GroupCount, distinct, c->Points, threads);
  if (Cancelled()) return nullptr;
  if (variance > 0.0 && n - 1 >= degree) {
    // The order is done with: the arena takes the recurrence's two rows.
    BuildOrthogonalBasisOfScores(x, mean, std::sqrt(variance), n, degree, c->Basis,
                                 ArenaArray<double>(arena, count),
                                 ArenaArray<double>(arena + 8 * count, count));
    if (Cancelled()) return nullptr;
    c->Basis.UnscaledSingular = UnscaledFitSingular(x, n, degree);
  }
  return c;
}

bool TBatchEngine::BuildBlock(int32_t b) {
  const TBlock& block = blocks_.at(static_cast<size_t>(b));
  for (size_t s = 0; s < cache_.size(); ++s)
    if (!std::binary_search(block.Slots.begin(), block.Slots.end(), static_cast<int32_t>(s)))
      Recycle(std::move(cache_[s]));
  std::vector<int32_t> missing;
  for (int32_t s : block.Slots)
    if (!cache_[static_cast<size_t>(s)]) missing.push_back(s);
  // The arenas are made once and serve the whole run.
  const unsigned builders =
      static_cast<unsigned>(std::min<size_t>(block.BuildThreads, missing.size()));
  const size_t arenaBytes = ArenaBytes();
  while (arenas_.size() < builders) arenas_.emplace_back(new std::byte[arenaBytes]);
  std::vector<std::byte*> idle;
  for (size_t a = 0; a < builders; ++a) idle.push_back(arenas_[a].get());
  TScratchShelf shelf(std::move(idle));
  const unsigned inner = std::max(1u, threads_ / std::max(1u, builders));
  std::vector<std::unique_ptr<TVariableCache>> built(missing.size());
  ParallelFor(
      missing.size(), builders,
      [&](size_t k) {
        std::byte* arena = shelf.Take();
        built[k] = BuildCache(missing[k], arena, inner);
        shelf.Give(arena);
        if (built[k]) ++cachesBuilt_;
      },
      [&](size_t k) { return BuildUnits(missing[k]); });
  if (Cancelled()) return false;
  for (size_t k = 0; k < missing.size(); ++k)
    cache_[static_cast<size_t>(missing[k])] = std::move(built[k]);
  return true;
}

void TBatchEngine::PrepareCofactorSets(const std::vector<const TCorrRatioInfo*>& jobs) {
  for (const TCorrRatioInfo* job : jobs) {
    std::vector<int32_t> key = job->Vector();
    std::sort(key.begin(), key.end());
    if (sets_.count(key) == 0) {
      auto set = std::make_shared<TCofactorSet>();
      set->Ids = key;
      sets_.emplace(std::move(key), std::move(set));
    }
  }
  std::vector<TCofactorSet*> pending;
  for (auto& [key, set] : sets_) pending.push_back(set.get());
  ParallelFor(
      pending.size(), threads_,
      [&](size_t s) {
        TCofactorSet& set = *pending[s];
        const int32_t k = static_cast<int32_t>(set.Ids.size());
        TSquareMatrix sub(k);
        for (int32_t i = 0; i < k; ++i)
          for (int32_t j = 0; j < k; ++j)
            sub(i, j) =
                (*correlation_)(slotOf_[static_cast<size_t>(set.Ids[static_cast<size_t>(i)])],
                                slotOf_[static_cast<size_t>(set.Ids[static_cast<size_t>(j)])]);
        ComputeCofactorSet(set, sub);
      },
      [](size_t) { return int64_t{0}; });
}

TJobResult TBatchEngine::Compute(const TCorrRatioInfo& job) const {
  const std::vector<int32_t> vector = job.Vector();
  const int32_t k = static_cast<int32_t>(vector.size());
  const int64_t n = store_.SampleCount;
  const int32_t b = IndexOfInt(job.Base->Id, vector, k - 1);
  const int32_t yId = vector[0];
  const int32_t xId = vector[static_cast<size_t>(b)];
  const size_t sy = static_cast<size_t>(slotOf_[static_cast<size_t>(yId)]);
  const size_t sx = static_cast<size_t>(slotOf_[static_cast<size_t>(xId)]);
  if (!cache_[sy] || !cache_[sx])
    throw std::logic_error("A job is computed before its block is built");
  const TVariableCache& cy = *cache_[sy];
  const TVariableCache& cx = *cache_[sx];
  const double* y = store_.Samples[static_cast<size_t>(yId)].data();
  const double* x = store_.Samples[static_cast<size_t>(xId)].data();

  auto item = std::make_unique<TSensitivityItem>();
  FillItemInputs(*item, store_, vector, b, parameters_);
  item->MeanPredicted = static_cast<float>(mean_[sy]);
  item->MeanBase = static_cast<float>(mean_[sx]);
  item->VarPredicted = static_cast<float>(variance_[sy]);
  item->VarBase = static_cast<float>(variance_[sx]);
  std::vector<int32_t> slots(static_cast<size_t>(k));
  for (int32_t i = 0; i < k; ++i)
    slots[static_cast<size_t>(i)] = slotOf_[static_cast<size_t>(vector[static_cast<size_t>(i)])];
  TJobMatrix correlation(correlation_, slots);
  item->Correlation = static_cast<float>(correlation(0, b));
  if (item->UsableCount > 0) item->SetConditionalExpectation(y, n, cx.Points);
  item->SetRankCorrelation(
      n, cy.Ranks, cx.Ranks,
      SumSquaredRankDifferences4(cy.Ranks.TwiceRanks.data(), cx.Ranks.TwiceRanks.data(), n));
  item->SetRegressionCoef();
  item->CalcCorrelationRatio(y, x, n, yId == xId, parameters_.Degree, mean_[sx], variance_[sx],
                             mean_[sy], variance_[sy], &cx.Basis);

  std::vector<int32_t> key = vector;
  std::sort(key.begin(), key.end());
  const TCofactorSet& set = *sets_.at(key);
  // Job position -> position in the set; repeats take their copies in order.
  std::vector<int32_t> positions(static_cast<size_t>(k));
  std::vector<bool> used(static_cast<size_t>(k), false);
  for (int32_t i = 0; i < k; ++i) {
    auto it = std::lower_bound(set.Ids.begin(), set.Ids.end(), vector[static_cast<size_t>(i)]);
    size_t p = static_cast<size_t>(it - set.Ids.begin());
    while (used[p]) ++p;
    used[p] = true;
    positions[static_cast<size_t>(i)] = static_cast<int32_t>(p);
  }
  TJobMatrix cofactors(set.Cofactors, positions);
  item->CorrDeterminant = static_cast<float>(set.Det >= 0 ? set.Det : 0.0);
  item->CalcPartialCoefficients(cofactors(b, b), cofactors(0, 0), cofactors(0, b),
                                set.Det >= 0 ? set.Det : 0.0);
  item->GetResults();

  TJobResult result;
  result.Item = std::move(item);
  result.Correlation = std::move(correlation);
  result.Cofactors = std::move(cofactors);
  return result;
}

}  // namespace tesvane
