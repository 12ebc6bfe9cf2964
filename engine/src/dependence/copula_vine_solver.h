// The canonical vine of a copula other than the normal one whose pairs reach
// the rank correlations of a correlation matrix. The first tree holds the
// matrix's first row as it is (a pair copula's parameter is set from its rank
// correlation); each higher-tree value is solved, tree by tree, so that the
// rank correlation of its pair, 12 E[U_a U_k] - 3 over the sub-vine of the
// positions 0..a and k, equals the cell (a, k). The expectation is a fixed
// quasi-random (Kronecker) integration of kSolverPoints points in a + 2
// dimensions, the root is found by the Illinois method on the value in
// [-kSolverLimit, kSolverLimit]: the result is deterministic and, for a given
// copula and matrix, computed once (kept in a small cache).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "dependence/vine_samplers.h"  // TCorrRows

namespace tesmira {

constexpr int kSolverPoints = 1 << 16;
constexpr double kSolverLimit = 0.999;
// Larger matrices are not solved (the cost grows with n^3 times the points).
constexpr int kSolverMaxMembers = 10;

struct TCopulaVineSolution {
  // values[p][level] (p = 1..n-1, level = 1..p), as the canonical vine
  // sampler reads them; the pair of (p, level) is (level - 1, p) given
  // 0..level-2.
  TCorrRows values;
  // The cells (i, j), 0-based i < j, that no value in the limits reaches.
  std::vector<std::pair<int, int>> unreachable;
  // Why nothing was solved (a copula that cannot be solved, a matrix too
  // large); every higher cell is then unreachable.
  std::string reason;
};

// True when the copula type is solved (Frank, diagonal band, elliptical,
// the Clayton and Gumbel variants); the normal copula needs no solving.
bool SolvableCopula(int copula);

// rank: n x n rank correlations (the diagonal ignored), n >= 2.
TCopulaVineSolution SolveCopulaCanonicalVine(int copula, const TCorrRows& rank);

// "The cells (a, b), (c, d) of <where> can not be reached with the <title>
// copula (<reason>)": the solution's unreachable cells named by the members'
// names (at most six, then "and k more").
std::string UnreachableCellsText(const TCopulaVineSolution& solution, int copula,
                                 const std::vector<std::string>& names, const std::string& where);

}  // namespace tesmira
