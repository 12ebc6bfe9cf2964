// The canonical vine of a copula other than the normal one whose pairs reach
// the rank correlations of a correlation matrix. The first tree holds the
// matrix's first row as it is (a pair copula's parameter is set from its rank
// correlation), but for the Frank copula, whose parameter map is a fit: its
// first-tree values are solved as the higher ones are; each higher-tree
// value is solved, tree by tree, so that the
// rank correlation of its pair, 12 E[U_a U_k] - 3 over the sub-vine of the
// positions 0..a and k, equals the cell (a, k) to within kSolverAccuracy.
//
// The expectation is a randomised quasi-random integral in a + 2 dimensions
// (quasi_random_rule.h: kSolverReplicates shifted copies of one point set)
// of the centred product (U_a - 1/2)(U_k - 1/2), whose mean is the same less
// 1/4 (both are uniform) and whose error on the points is far smaller, with
// the normal copula's vine of the same pair values on the same points as a
// control variate: its expectation is known in closed form (the pair
// values as partial correlations give the correlation of the pair's
// normals, whose rank correlation is 6/pi asin(rho / 2)). The root is found
// on a first few points; the points then grow, by the rate at which the
// tree's cells showed the error to fall, until the estimate's standard
// error is below kSolverError, and a Newton step corrects the root there.
// The closed form also gives the root's first guess and the slope for the
// engine's bracketed Newton method. The sums are taken in
// fixed chunks added in their order, spread over the cores: the result is
// the same for any number of threads. A solution is kept in a small cache
// (the copula and the cells its key), so a matrix is solved once.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "dependence/vine_samplers.h"  // TCorrRows

namespace tesmira {

// The pair values are solved in [-kSolverLimit, kSolverLimit] (Frank's in
// the narrower SolverLimit(CopulaFrank)).
constexpr double kSolverLimit = 0.999;
// Every solved cell is reached in law to within this.
constexpr double kSolverAccuracy = 0.001;
// The standard error asked of the integral of a solved cell's rank
// correlation: four of them stay below kSolverAccuracy.
constexpr double kSolverError = 2e-4;
constexpr int kSolverReplicates = 16;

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

// Percent done (0..100); false asks the solve to stop. Called on the
// calling thread only, at most every 40 ms, also while it waits for the
// other threads of a fan-out.
using TSolverProgress = std::function<bool(int percent)>;

// True when the copula type is solved (Frank, diagonal band, elliptical,
// the Clayton and Gumbel variants); the normal copula needs no solving.
bool SolvableCopula(int copula);

// The largest pair value the solve gives the copula: kSolverLimit, but for
// Frank the largest value (a float, as a vine slot keeps it) whose
// parameter stays below the cut-off where Frank's conditional inverse turns
// into the comonotone copula (FrankHInverse), beyond which the rank
// correlation of a pair would jump to 1.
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
