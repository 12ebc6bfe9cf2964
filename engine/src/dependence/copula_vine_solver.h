// The canonical vine of a copula other than the normal one whose pairs reach
// the rank correlations of a correlation matrix. The first tree holds the
// matrix's first row as it is (a pair copula's parameter is set from its rank
// correlation), but for the Frank copula, whose parameter map is a fit: its
// first-tree values are solved as the higher ones are; each higher-tree
// value is solved, tree by tree, so that the
// rank correlation of its pair, 12 E[U_a U_k] - 3 over the sub-vine of the
// positions 0..a and k, equals the cell (a, k) to within kSolverAccuracy.
//
// The expectation is the tree integrand's (tree_integrand.h): a randomised
// quasi-random integral with the normal copula's vine as a control variate,
// whose closed form also gives the root's first guess. The root is found on
// a first few points; the estimate at the root then grows by points as the
// point schedule says (point_schedule.h), keeping the points it has summed,
// until its standard error is below kGrowthError (a margin under
// kSolverError), and a Newton step corrects the root there. The caller's
// progress and Stop reach the solve through its stop control
// (solve_control.h). This unit keeps the cell and tree solve and the
// solutions: a cache (the copula and the cells its key) keeps those of the
// model's matrices, however many, and a few others, so a matrix is solved
// once.
#pragma once

#include <utility>
#include <vector>

#include "dependence/solve_control.h"  // TSolverProgress
#include "dependence/vine_samplers.h"  // TCorrRows

namespace tesmira {

// The pair values are solved in [-kSolverLimit, kSolverLimit] (Frank's in
// the narrower SolverLimit(CopulaFrank)).
constexpr double kSolverLimit = 0.999;
// Every solved cell is reached in law to within this (the standard error
// asked of a cell's integral, kSolverError of point_schedule.h, four times
// over stays below it).
constexpr double kSolverAccuracy = 0.001;

struct TCopulaVineSolution {
  // values[p][level] (p = 1..n-1, level = 1..p), as the canonical vine
  // sampler reads them; the pair of (p, level) is (level - 1, p) given
  // 0..level-2.
  TCorrRows values;
  // The cells (i, j), 0-based i < j, that no value in the limits reaches.
  std::vector<std::pair<int, int>> unreachable;
  // The cells whose value could not be found to kSolverAccuracy: the
  // estimate's standard error stayed above kSolverError on the most points,
  // or the root finder did not converge. Their values are the best found
  // (a strong cell deep in the vine may miss by up to about 0.002); the
  // callers tell of them, and run them.
  std::vector<std::pair<int, int>> inaccurate;
  // The copula can not be solved for a matrix (SolvableCopula): every cell
  // is then unreachable.
  bool unsolvable = false;
  // The progress callback stopped the solve: nothing else here holds.
  bool stopped = false;
  // Cells the run can not have.
  bool Refused() const { return !unreachable.empty(); }
};

// TSolverProgress (solve_control.h): percent done (0..100), false asks the
// solve to stop; called on the calling thread only, at most every 40 ms,
// also while it waits for the other threads of a fan-out.

// True when the copula type is solved (Frank, diagonal band, elliptical,
// the Clayton and Gumbel variants); the normal copula needs no solving.
bool SolvableCopula(int copula);

// The largest pair value the solve gives the copula: kSolverLimit, or the
// copula's reach (CopulaReach) where that is smaller, as it is Frank's.
double SolverLimit(int copula);

// rank: n x n rank correlations (the diagonal ignored), n >= 2. workers:
// threads to use (0: the cores). A stopped solve is not cached. Throws what
// the solve threw (std::bad_alloc).
TCopulaVineSolution SolveCopulaCanonicalVine(int copula, const TCorrRows& rank,
                                             const TSolverProgress& progress = {}, int workers = 0);
// Whether the cache holds the solution of these cells for the copula.
bool CopulaVineCached(int copula, const TCorrRows& rank);
// The cache keeps the solutions of these matrices whatever else it is
// given (the matrices of the model that is about to run, any number of
// them), in place of those held before; of the others it keeps the 16 last.
void HoldCopulaVines(const std::vector<std::pair<int, TCorrRows>>& matrices);
// Empties the cache; the number of solves not answered from it so far.
void ClearCopulaVineCache();
long CopulaVineSolveCount();

}  // namespace tesmira
