#include "dependence/copula_vine_solver.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "dependence/copula_family.h"
#include "dependence/copula_reach.h"
#include "dependence/copulas.h"
#include "dependence/point_schedule.h"
#include "dependence/quasi_random_rule.h"
#include "dependence/solve_control.h"
#include "dependence/tree_integrand.h"
#include "distributions/special_functions.h"
#include "parallel_tasks.h"
#include "tesmira/records.h"

namespace tesmira {
namespace {

// The family of a type code (null for none).
const TCopulaFamily* FamilyOf(int copula) {
  const TCopulaType* type = CopulaTypeOf(copula);
  return type != nullptr ? type->family : nullptr;
}

// How far a Newton step's slope may be off: the first, the secant of the
// bracket found on the first points (its ends 0.04 apart or more, estimated
// on the same points, so their difference is far finer than either); later
// ones, the secant of two estimates on the refined points.
constexpr double kSlopeDoubt = 0.05;
constexpr double kSecantDoubt = 0.02;

// What became of a cell.
enum class TCellResult {
  Reached,
  OutOfReach,  // no pair value in the limits reaches it
  Inaccurate   // not found to the accuracy (the standard error, or the root finder)
};

// A cell's estimates on the first points (kFirstPoints per replicate), each
// pair value's made once.
class TFirstPoints {
 public:
  TFirstPoints(TTreeIntegrand& tree, int k, double target) : tree_(tree), k_(k), target_(target) {
    tree_.Prepare(kFirstPoints);
  }
  // The estimate at pair value v less the target.
  double Miss(double v) {
    auto it = memo_.find(v);
    if (it == memo_.end()) it = memo_.emplace(v, tree_.Estimate(k_, v, kFirstPoints)).first;
    return it->second.mean - target_;
  }
  // The largest standard error of the estimates made.
  double WorstError() const {
    double se = 0.0;
    for (const auto& [v, e] : memo_) se = std::max(se, e.standardError);
    return se;
  }

 private:
  TTreeIntegrand& tree_;
  const int k_;
  const double target_;
  std::map<double, TReplicateEstimate> memo_;
};

// Pair values and their misses; the root lies between them when the
// misses' signs differ.
struct TBracket {
  double lo, hi, flo, fhi;
  bool Brackets() const { return !(flo > 0.0 || fhi < 0.0); }
};

// The first step: a bracket 0.04 wide about the normal vine's guess,
// widened fourfold on the side where the root lies until it holds the root
// or reaches a limit.
TBracket BracketRoot(TFirstPoints& first, double guess, double limit) {
  double half = 0.02;
  TBracket b{std::max(-limit, guess - half), std::min(limit, guess + half), 0.0, 0.0};
  b.flo = first.Miss(b.lo);
  b.fhi = first.Miss(b.hi);
  while (b.flo > 0.0 && b.lo > -limit) {
    b.hi = b.lo;
    b.fhi = b.flo;
    half *= 4.0;
    b.lo = std::max(-limit, guess - half);
    b.flo = first.Miss(b.lo);
  }
  while (b.fhi < 0.0 && b.hi < limit) {
    b.lo = b.hi;
    b.flo = b.fhi;
    half *= 4.0;
    b.hi = std::min(limit, guess + half);
    b.fhi = first.Miss(b.hi);
  }
  return b;
}

// A target beyond the limit x by miss (standard error se on the first
// points): out of reach unless within half the accuracy there, which the
// estimate at x, grown while its error could hide it, tells.
TCellResult BeyondTheLimit(TTreeIntegrand& tree, const TPointSchedule& schedule,
                           TSolveControl& control, int k, double target, double x, double miss,
                           double se) {
  int m = kFirstPoints;
  for (int next = schedule.Next(se, m); next > m && miss - 4.0 * se <= kSolverAccuracy / 2.0;
       next = schedule.Next(se, m)) {
    control.Check();
    m = next;
    tree.Prepare(m);
    const TReplicateEstimate e = tree.Estimate(k, x, m);
    miss = x > 0.0 ? target - e.mean : e.mean - target;
    se = e.standardError;
  }
  if (miss > kSolverAccuracy / 2.0) return TCellResult::OutOfReach;
  return se > kSolverError ? TCellResult::Inaccurate : TCellResult::Reached;
}

// The root on the first points by the bracketed Newton method, the
// bracket's secant its slope; false when the root finder did not converge
// (root: where it ended).
bool FirstRoot(TFirstPoints& first, const TBracket& b, double slope, double& root) {
  root = b.lo;
  if (b.fhi == 0.0) {
    root = b.hi;
    return true;
  }
  return b.flo == 0.0 ||
         SafeguardedNewton<double>(
             0.1 * kSolverError / slope, b.lo, b.hi, [&](double v) { return first.Miss(v); },
             [&](double) { return slope; }, true, root) == RootStatus::Converged;
}

// The estimate at the root grows by points, keeping those summed, while its
// standard error asks for more; then a Newton step corrects the root. The
// step's error is the miss times the slope's relative error. The first
// slope, the secant of a narrow bracket on shared points, is trusted to
// kSlopeDoubt; a miss whose step could err by more than a quarter of the
// accuracy is stepped at once (when the estimate tells it from its error)
// and checked on the same points afresh, the slope then taken from the two
// estimates. m: the points the last estimate took; the standard error at
// the end.
double RefineRoot(TTreeIntegrand& tree, TPointSchedule& schedule, TSolveControl& control, int k,
                  double target, double slope, double se, int& m, double& root) {
  const double limit = tree.Limit();
  double gain = slope;
  const double seFirst = se;
  int next = schedule.FirstLook(se);
  if (next <= m) return se;
  TTreeIntegrand::TSums sums{k, root};
  int before = m;
  int lastM = 0;
  double seBefore = se, last = 0.0, lastValue = 0.0;
  for (int step = 0; step < 4;) {
    control.Check();
    m = next;
    tree.Prepare(m);
    const TReplicateEstimate e = tree.Extend(sums, m);
    se = e.standardError;
    schedule.Curve(m, se / seFirst);
    if (m >= 2 * before) {
      schedule.Learn(before, seBefore, m, se);
      before = m;
      seBefore = se;
    }
    // Afresh at a stepped root on the points of the last estimate: the
    // slope is the two estimates' secant.
    if (step > 0 && m == lastM && root != last)
      gain = std::max((e.mean - lastValue) / (root - last), 1e-3);
    const double miss = e.mean - target;
    const double doubt = step == 0 ? kSlopeDoubt : kSecantDoubt;
    const bool trusted = std::fabs(miss) * doubt <= kSolverAccuracy / 4.0;
    if (se > kGrowthError && m < kMostPoints && (trusted || std::fabs(miss) <= 2.0 * se)) {
      next = schedule.Grow(se, m);
      continue;
    }
    last = root;
    lastValue = e.mean;
    lastM = m;
    root = std::clamp(root - miss / gain, -limit, limit);
    if (trusted && root != limit && root != -limit) break;
    if (++step == 4) break;
    sums = {k, root};
  }
  return se;
}

// The pair value of the cell (a, k) that reaches target (the accurate
// figures tell). x: the value (a limit when the target lies beyond one by
// less than half the accuracy). The root is bracketed and found on
// kFirstPoints points per replicate, starting from the normal vine's
// answer (BracketRoot, FirstRoot); then the estimate at the root grows by
// points until its standard error is below kGrowthError, and Newton steps
// correct the root (RefineRoot). A refinement that ends at the most points
// with the standard error still above kSolverError, or a root finder that
// did not converge, leaves the cell Inaccurate.
TCellResult SolveCell(TTreeIntegrand& tree, TPointSchedule& schedule, TSolveControl& control, int k,
                      double target, double& x) {
  const double limit = tree.Limit();
  const double guess = tree.NormalGuess(k, target);
  TFirstPoints first(tree, k, target);
  const TBracket b = BracketRoot(first, guess, limit);
  double se = first.WorstError();
  if (!b.Brackets()) {
    x = b.flo > 0.0 ? b.lo : b.hi;
    return BeyondTheLimit(tree, schedule, control, k, target, x, b.flo > 0.0 ? b.flo : -b.fhi, se);
  }
  const double slope = std::max((b.fhi - b.flo) / (b.hi - b.lo), 1e-3);
  double root = b.lo;
  if (!FirstRoot(first, b, slope, root)) {
    x = root;
    return TCellResult::Inaccurate;
  }
  int m = kFirstPoints;
  se = RefineRoot(tree, schedule, control, k, target, slope, se, m, root);
  x = root;
  if (root == limit || root == -limit) {
    // A step onto a limit: the cell is reached only if the limit reaches it.
    const TReplicateEstimate e = tree.Estimate(k, root, m);
    if ((root > 0.0 ? target - e.mean : e.mean - target) > kSolverAccuracy / 2.0)
      return TCellResult::OutOfReach;
  }
  // The refinement stops at the most points whatever the error there.
  return se > kSolverError ? TCellResult::Inaccurate : TCellResult::Reached;
}

// True when the copula's map from a rank correlation to its parameter gives
// that rank correlation in law (within 1e-5): a first-tree pair then takes
// its cell as it is. The Frank map is a rational fit, off by up to 0.004
// (and by half the correlation near 0); its first tree is solved as the
// higher ones are.
bool ExactRankMap(int copula) {
  const TCopulaFamily* family = FamilyOf(copula);
  return family == nullptr || family->vine.exactRankMap;
}

// The solve of one matrix's canonical vine, tree by tree: the values found
// so far, their parameters and the normal vine's correlations of them, and
// the threads and points every tree's integrand shares.
class TVineSolve {
 public:
  TVineSolve(int copula, const TCorrRows& rank, TCopulaVineSolution& sol, TSolveControl& control,
             common::TTaskPool& pool)
      : copula_(copula),
        rank_(rank),
        n_(static_cast<int>(rank.size())),
        sol_(sol),
        param_(static_cast<std::size_t>(n_), std::vector<double>(static_cast<std::size_t>(n_))),
        normal_(param_),
        control_(control),
        pool_(pool) {
    // Room for the widest tree (a + 2 = n coordinates) at once, so that no
    // tree grows it.
    points_.Reserve(std::max(n_, 2));
  }

  // A rank map's table, built on its first use in a process (Gumbel's took
  // 0.6 to 0.9 s on a busy machine): its rows on the pool's threads while
  // the caller answers progress and Stop, as in any fan-out; the build's
  // units of work are units. A stop leaves the table unkept.
  void BuildRankMap(const TRankMapBuild& build, double units) {
    if (build.rows <= 0) return;
    std::atomic<int> done{0};
    int told = 0;
    auto tell = [&] {
      const int now = done.load(std::memory_order_relaxed);
      control_.Done(units * (now - told) / build.rows);
      told = now;
    };
    pool_.RunWhileCallerWaits(
        build.rows,
        [&](int k, int) {
          if (control_.Halt()) return;
          build.row(k);
          done.fetch_add(1, std::memory_order_relaxed);
        },
        [&] {
          control_.Halt();
          tell();
        });
    tell();
    control_.Check();
    if (done.load() == build.rows) build.keep();
  }

  // The first tree's pairs as the matrix's first row gives them, on the
  // pool's threads, the caller asked meanwhile as in any fan-out.
  void FirstRow() {
    pool_.RunWhileCallerWaits(
        n_ - 1, [&](int task, int) { Set(task + 1, 1, sol_.values[task + 1][1]); },
        [&] { control_.Halt(); });
    control_.Check();
  }

  // The cells (a, k), k > a, of tree a, the point schedule starting from
  // rate; the rate at which their errors fell.
  double Tree(int a, double rate) {
    TTreeIntegrand tree(copula_, a, SolverLimit(copula_), param_, normal_, pool_, points_,
                        control_);
    TPointSchedule schedule;
    schedule.StartRate(rate);
    std::vector<TSolvedCell> solved;
    for (int k = a + 1; k < n_; ++k) Cell(tree, schedule, a, k, solved);
    return schedule.Rate();
  }

 private:
  // A cell's outcome; its value as a vine slot keeps it (a float), so that
  // a run from the slots and one from this solution draw the same values.
  struct TSolvedCell {
    int k;
    TCellResult result;
    double r;
  };

  void Set(int p, int level, double r) {
    sol_.values[p][level] = r;
    param_[p][level] = CopulaParameter(copula_, r);
    normal_[p][level] = NormalRhoFromRank(r);
  }

  // A cell whose target and pair values below are those of a cell solved
  // before it in the same tree takes that cell's value and outcome: its
  // integrand is the same function on the same points (every cell of an
  // equicorrelated matrix's tree is one cell solved once).
  void Cell(TTreeIntegrand& tree, TPointSchedule& schedule, int a, int k,
            std::vector<TSolvedCell>& solved) {
    const auto below = [&](int p) { return sol_.values[p].begin() + 1; };
    const auto same = std::find_if(solved.begin(), solved.end(), [&](const TSolvedCell& c) {
      return rank_[a][c.k] == rank_[a][k] && std::equal(below(c.k), below(c.k) + a, below(k));
    });
    double r = 0.0;
    TCellResult result;
    if (same != solved.end()) {
      result = same->result;
      r = same->r;
    } else {
      result = SolveCell(tree, schedule, control_, k, rank_[a][k], r);
      solved.push_back({k, result, r});
    }
    switch (result) {
      case TCellResult::Reached: break;
      case TCellResult::OutOfReach: sol_.unreachable.emplace_back(a, k); break;
      case TCellResult::Inaccurate: sol_.inaccurate.emplace_back(a, k); break;
    }
    Set(k, a + 1, static_cast<double>(static_cast<float>(r)));
    control_.Done(a + 1);
  }

  const int copula_;
  const TCorrRows& rank_;
  const int n_;
  TCopulaVineSolution& sol_;
  TCorrRows param_, normal_;
  TSolveControl& control_;
  common::TTaskPool& pool_;
  TPointArrays points_;
};

// The work of a solve, in the units TVineSolve's cells report (a cell of
// tree a counts a + 1).
double SolveWork(int n, bool firstTree) {
  double total = firstTree ? n - 1.0 : 0.0;
  for (int a = 1; a + 1 < n; ++a) total += static_cast<double>(n - 1 - a) * (a + 1);
  return total;
}

// Solves the canonical vine tree by tree (see the header).
TCopulaVineSolution Solve(int copula, const TCorrRows& rank, const TSolverProgress& progress,
                          int workers) {
  TCopulaVineSolution sol;
  const int n = static_cast<int>(rank.size());
  sol.values.assign(static_cast<std::size_t>(n),
                    std::vector<double>(static_cast<std::size_t>(n), 0.0));
  for (int p = 1; p < n; ++p) sol.values[p][1] = rank[0][static_cast<std::size_t>(p)];
  if (!SolvableCopula(copula)) {
    // Not even a two-member matrix: the canonical vine sampler has no
    // conditional inverse of it.
    sol.unsolvable = true;
    for (int a = 0; a < n; ++a)
      for (int k = a + 1; k < n; ++k) sol.unreachable.emplace_back(a, k);
    return sol;
  }
  // The first tree's pairs are single copulas (U_k given U_0 alone), solved
  // only for a map that is a fit.
  const bool firstTree = !ExactRankMap(copula);
  if (n <= 2 && !firstTree) return sol;
  // The rank map's table, when it has none yet, counts a fifth of the work.
  const TRankMapBuild build = RankMapBuild(copula);
  const double work = SolveWork(n, firstTree);
  const double buildWork = build.rows > 0 ? std::max(work, 1.0) / 4.0 : 0.0;
  TSolveControl control(progress, work + buildWork);
  // The threads that take the work, and the caller's beside them: it takes
  // none, and answers progress and Stop on time while they work.
  common::TTaskPool pool((workers > 0 ? workers : common::WorkerCount(64)) + 1);
  TVineSolve solve(copula, rank, sol, control, pool);
  try {
    solve.BuildRankMap(build, buildWork);
    solve.FirstRow();
    if (firstTree) solve.Tree(0, kFirstRate);
    // Each tree starts from the rate at which the last one's error fell.
    double rate = kFirstRate;
    for (int a = 1; a + 1 < n; ++a) rate = solve.Tree(a, rate);
    control.Final();
  } catch (const TStopped&) {
  }
  if (control.Stopped()) {
    sol = TCopulaVineSolution{};
    sol.stopped = true;
  }
  return sol;
}

struct TCacheEntry {
  int copula;
  std::vector<double> cells;
  TCopulaVineSolution solution;
};

std::vector<double> UpperCells(const TCorrRows& rank) {
  std::vector<double> cells;
  for (std::size_t i = 0; i < rank.size(); ++i)
    for (std::size_t j = i + 1; j < rank.size(); ++j) cells.push_back(rank[i][j]);
  cells.push_back(static_cast<double>(rank.size()));
  return cells;
}

// The solutions, the oldest first, and those held whatever else comes.
class TSolutionCache {
 public:
  static constexpr std::size_t kLoose = 16;  // solutions kept beside the held ones

  const TCopulaVineSolution* Find(int copula, const std::vector<double>& cells) const {
    for (const TCacheEntry& e : entries_)
      if (e.copula == copula && e.cells == cells) return &e.solution;
    return nullptr;
  }
  void Add(int copula, std::vector<double> cells, const TCopulaVineSolution& solution) {
    entries_.push_back({copula, std::move(cells), solution});
    std::size_t loose = 0;
    for (const TCacheEntry& e : entries_) loose += Held(e) ? 0 : 1;
    for (auto it = entries_.begin(); loose > kLoose && it != entries_.end();) {
      if (Held(*it)) {
        ++it;
      } else {
        it = entries_.erase(it);
        --loose;
      }
    }
  }
  void Hold(std::vector<std::pair<int, std::vector<double>>> keys) { held_ = std::move(keys); }
  void Clear() {
    entries_.clear();
    held_.clear();
  }
  long solves = 0;

 private:
  bool Held(const TCacheEntry& e) const {
    for (const auto& [copula, cells] : held_)
      if (copula == e.copula && cells == e.cells) return true;
    return false;
  }
  std::vector<TCacheEntry> entries_;
  std::vector<std::pair<int, std::vector<double>>> held_;
};

std::mutex& CacheLock() {
  static std::mutex m;
  return m;
}
TSolutionCache& Cache() {
  static TSolutionCache c;
  return c;
}

}  // namespace

bool SolvableCopula(int copula) {
  // The normal copula needs no solve; the minimum-information one has no
  // conditional inverse for a canonical vine.
  const TCopulaFamily* family = FamilyOf(copula);
  return family != nullptr && family->vine.solved;
}

double SolverLimit(int copula) { return std::min(kSolverLimit, CopulaReach(copula)); }

TCopulaVineSolution SolveCopulaCanonicalVine(int copula, const TCorrRows& rank,
                                             const TSolverProgress& progress, int workers) {
  std::vector<double> cells = UpperCells(rank);
  {
    std::lock_guard<std::mutex> lock(CacheLock());
    if (const TCopulaVineSolution* kept = Cache().Find(copula, cells)) return *kept;
    ++Cache().solves;
  }
  TCopulaVineSolution sol = Solve(copula, rank, progress, workers);
  if (sol.stopped) return sol;
  std::lock_guard<std::mutex> lock(CacheLock());
  Cache().Add(copula, std::move(cells), sol);
  return sol;
}

bool CopulaVineCached(int copula, const TCorrRows& rank) {
  const std::vector<double> cells = UpperCells(rank);
  std::lock_guard<std::mutex> lock(CacheLock());
  return Cache().Find(copula, cells) != nullptr;
}

void HoldCopulaVines(const std::vector<std::pair<int, TCorrRows>>& matrices) {
  std::vector<std::pair<int, std::vector<double>>> keys;
  keys.reserve(matrices.size());
  for (const auto& [copula, rank] : matrices) keys.emplace_back(copula, UpperCells(rank));
  std::lock_guard<std::mutex> lock(CacheLock());
  Cache().Hold(std::move(keys));
}

void ClearCopulaVineCache() {
  std::lock_guard<std::mutex> lock(CacheLock());
  Cache().Clear();
}

long CopulaVineSolveCount() {
  std::lock_guard<std::mutex> lock(CacheLock());
  return Cache().solves;
}

}  // namespace tesmira
