#include "dependence/copula_vine_solver.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "dependence/copulas.h"
#include "model/store.h"
#include "parallel_tasks.h"
#include "tesmira/records.h"

namespace tesmira {
namespace {

// The additive recurrence of the generalised golden ratio in d dimensions
// (phi_d the positive root of x^(d+1) = x + 1): coordinate j of point i is
// frac(0.5 + i / phi_d^(j+1)).
std::vector<double> KroneckerSteps(int d) {
  double phi = 2.0;
  for (int i = 0; i < 80; ++i) phi = std::pow(1.0 + phi, 1.0 / (d + 1));
  std::vector<double> a(static_cast<std::size_t>(d));
  for (int j = 0; j < d; ++j)
    a[static_cast<std::size_t>(j)] = std::fmod(std::pow(1.0 / phi, j + 1), 1.0);
  return a;
}

double Coordinate(int i, double step) {
  const double x = std::fmod(0.5 + static_cast<double>(i) * step, 1.0);
  return x > 0.0 && x < 1.0 ? x : 0.5 / kSolverPoints;
}

constexpr int kChunks = 16;

struct TCacheEntry {
  int copula;
  std::vector<double> cells;
  TCopulaVineSolution solution;
};

std::mutex& CacheLock() {
  static std::mutex m;
  return m;
}
std::vector<TCacheEntry>& Cache() {
  static std::vector<TCacheEntry> c;
  return c;
}

std::vector<double> UpperCells(const TCorrRows& rank) {
  std::vector<double> cells;
  for (std::size_t i = 0; i < rank.size(); ++i)
    for (std::size_t j = i + 1; j < rank.size(); ++j) cells.push_back(rank[i][j]);
  return cells;
}

// Solves the canonical vine tree by tree (see the header).
TCopulaVineSolution Solve(int copula, const TCorrRows& rank) {
  TCopulaVineSolution sol;
  const int n = static_cast<int>(rank.size());
  sol.values.assign(static_cast<std::size_t>(n),
                    std::vector<double>(static_cast<std::size_t>(n), 0.0));
  for (int p = 1; p < n; ++p) sol.values[p][1] = rank[0][static_cast<std::size_t>(p)];
  if (n <= 2) return sol;
  auto allHigher = [&] {
    for (int a = 1; a < n; ++a)
      for (int k = a + 1; k < n; ++k) sol.unreachable.emplace_back(a, k);
  };
  if (!SolvableCopula(copula)) {
    sol.reason = "this copula can not be solved for a matrix";
    allHigher();
    return sol;
  }
  if (n > kSolverMaxMembers) {
    sol.reason.assign("matrices of more than ")
        .append(std::to_string(kSolverMaxMembers))
        .append(" members are not solved for copulas other than the normal one");
    allHigher();
    return sol;
  }
  const int N = kSolverPoints;
  // Parameters of the values solved so far, by position and level.
  std::vector<std::vector<double>> param(static_cast<std::size_t>(n),
                                         std::vector<double>(static_cast<std::size_t>(n), 0.0));
  for (int p = 1; p < n; ++p) param[p][1] = CopulaParameter(copula, sol.values[p][1]);
  for (int a = 1; a + 1 < n; ++a) {
    const std::vector<double> step = KroneckerSteps(a + 2);
    const std::size_t width = static_cast<std::size_t>(a) + 1;
    std::vector<double> w(width * N), wk(static_cast<std::size_t>(N)),
        ua(static_cast<std::size_t>(N));
    for (int i = 0; i < N; ++i) {
      double* wi = &w[static_cast<std::size_t>(i) * width];
      for (int j = 0; j <= a; ++j) wi[j] = Coordinate(i, step[static_cast<std::size_t>(j)]);
      wk[static_cast<std::size_t>(i)] = Coordinate(i, step[static_cast<std::size_t>(a) + 1]);
      double t = wi[a];
      for (int level = a; level >= 1; --level)
        t = ConditionalInverse(copula, param[a][level], wi[level - 1], t);
      ua[static_cast<std::size_t>(i)] = t;
    }
    for (int k = a + 1; k < n; ++k) {
      const double target = rank[static_cast<std::size_t>(a)][static_cast<std::size_t>(k)];
      // The sum over the points in kChunks fixed chunks, added in their
      // order: the same result whatever the number of threads.
      auto chunkSum = [&](double pk, int c) {
        double sum = 0.0;
        for (int i = c * (N / kChunks); i < (c + 1) * (N / kChunks); ++i) {
          const double* wi = &w[static_cast<std::size_t>(i) * width];
          double t = ConditionalInverse(copula, pk, wi[a], wk[static_cast<std::size_t>(i)]);
          for (int level = a; level >= 1; --level)
            t = ConditionalInverse(copula, param[k][level], wi[level - 1], t);
          sum += ua[static_cast<std::size_t>(i)] * t;
        }
        return sum;
      };
      auto spearman = [&](double r) {
        const double pk = CopulaParameter(copula, r);
        double sums[kChunks] = {};
        common::RunTasks(kChunks, common::WorkerCount(8),
                         [&](int c, int) { sums[c] = chunkSum(pk, c); });
        double sum = 0.0;
        for (double x : sums) sum += x;
        return 12.0 * sum / N - 3.0;
      };
      double lo = -kSolverLimit, hi = kSolverLimit;
      double flo = spearman(lo) - target, fhi = spearman(hi) - target;
      double r = 0.0;
      // The integration's own error: a target this close beyond a limit is that limit.
      constexpr double slack = 2e-4;
      if (!(flo <= fhi)) {
        sol.unreachable.emplace_back(a, k);
      } else if (flo > 0.0) {
        if (flo > slack) sol.unreachable.emplace_back(a, k);
        r = lo;
      } else if (fhi < 0.0) {
        if (-fhi > slack) sol.unreachable.emplace_back(a, k);
        r = hi;
      } else {
        // Illinois: regula falsi that halves the stale end's value.
        int side = 0;
        r = 0.0;
        for (int it = 0; it < 60 && hi - lo > 1e-7; ++it) {
          r = (lo * fhi - hi * flo) / (fhi - flo);
          if (!(r > lo && r < hi)) r = 0.5 * (lo + hi);
          const double fr = spearman(r) - target;
          if (std::fabs(fr) < 1e-7) break;
          if (fr < 0.0) {
            lo = r;
            flo = fr;
            if (side == -1) fhi *= 0.5;
            side = -1;
          } else {
            hi = r;
            fhi = fr;
            if (side == 1) flo *= 0.5;
            side = 1;
          }
        }
      }
      // As a vine slot keeps it (a float), so that a run from the slots and
      // one from this solution draw the same values.
      r = static_cast<double>(static_cast<float>(r));
      sol.values[k][a + 1] = r;
      param[k][a + 1] = CopulaParameter(copula, r);
    }
  }
  return sol;
}

// "(a, b), (c, d)" with the members' names, at most `most` of them.
std::string CellList(const std::vector<std::pair<int, int>>& cells,
                     const std::vector<std::string>& names, std::size_t most) {
  std::string text;
  for (std::size_t c = 0; c < cells.size() && c < most; ++c) {
    if (c) text += ", ";
    const auto [i, j] = cells[c];
    auto name = [&](int k) {
      return k >= 0 && static_cast<std::size_t>(k) < names.size()
                 ? names[static_cast<std::size_t>(k)]
                 : std::to_string(k + 1);
    };
    text.append("(").append(name(i)).append(", ").append(name(j)).append(")");
  }
  if (cells.size() > most)
    text.append(" and ").append(std::to_string(cells.size() - most)).append(" more");
  return text;
}

}  // namespace

bool SolvableCopula(int copula) {
  return copula == CopulaFrank || copula == CopulaDiagonalBand || copula == CopulaElliptical ||
         (copula >= 5 && copula <= 12);
}

TCopulaVineSolution SolveCopulaCanonicalVine(int copula, const TCorrRows& rank) {
  const std::vector<double> cells = UpperCells(rank);
  {
    std::lock_guard<std::mutex> lock(CacheLock());
    for (const TCacheEntry& e : Cache())
      if (e.copula == copula && e.cells == cells) return e.solution;
  }
  TCopulaVineSolution sol = Solve(copula, rank);
  std::lock_guard<std::mutex> lock(CacheLock());
  if (Cache().size() >= 16) Cache().erase(Cache().begin());
  Cache().push_back({copula, cells, sol});
  return sol;
}

std::string UnreachableCellsText(const TCopulaVineSolution& solution, int copula,
                                 const std::vector<std::string>& names, const std::string& where) {
  std::string text = "The cells " + CellList(solution.unreachable, names, 6) + " of " + where +
                     " can not be reached with the " + std::string(CopulaTitle(copula)) + " copula";
  if (!solution.reason.empty()) text += " (" + solution.reason + ")";
  return text;
}

}  // namespace tesmira
