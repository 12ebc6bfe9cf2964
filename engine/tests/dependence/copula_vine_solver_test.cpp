// The copula solve of a correlation matrix as a unit, and its quasi-random
// rule on integrals known in closed form. The three-member answers were
// computed once by a product Gauss-Legendre rule (20 points on each of 16
// panels per dimension, graded towards the edges by x = 3t^2 - 2t^3) with
// a secant search to 1e-10, and agree with 4 panels to 2e-8 (the diagonal
// band, whose density jumps at the band's edges, to 1.4e-5).
#include "dependence/copula_vine_solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "dependence/copulas.h"
#include "dependence/quasi_random_rule.h"
#include "sanitized_build.h"
#include "tesmira/records.h"

namespace tesmira {
namespace {

TCorrRows Equicorrelated(int n, double r) {
  TCorrRows m(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(n), r));
  for (int i = 0; i < n; ++i) m[i][i] = 1.0;
  return m;
}

// Sobol's g-function, whose integral over the cube is 1: non-periodic,
// with a kink in every coordinate.
double GFunction(const TShiftedKronecker& rule, int r, int64_t i) {
  double f = 1.0;
  for (int j = 0; j < rule.Dimensions(); ++j) {
    const double a = j;
    f *= (std::fabs(4.0 * rule.Coordinate(r, i, j) - 2.0) + a) / (1.0 + a);
  }
  return f;
}

TEST(QuasiRandomRule, EstimatesAKnownIntegralWithinItsErrorAndBetterThanByChance) {
  const TShiftedKronecker rule(5, 16, 7);
  double lastError = 0.0;
  for (int m : {1024, 16384}) {
    std::vector<double> y(16, 0.0);
    for (int r = 0; r < 16; ++r) {
      for (int i = 0; i < m; ++i) y[r] += GFunction(rule, r, i);
      y[r] /= m;
    }
    const TReplicateEstimate e = CombineReplicates(y);
    EXPECT_NEAR(e.mean, 1.0, 4.0 * e.standardError) << m;
    EXPECT_GT(e.standardError, 0.0);
    // Sixteen times the points: chance would shrink the error by 4 only.
    if (lastError > 0.0) {
      EXPECT_LT(e.standardError, lastError / 6.0);
    }
    lastError = e.standardError;
  }
  for (int r = 0; r < 16; ++r)
    for (int i = 0; i < 100; ++i)
      for (int j = 0; j < 5; ++j) {
        const double x = rule.Coordinate(r, i, j);
        ASSERT_TRUE(x > 0.0 && x < 1.0);
      }
}

TEST(QuasiRandomRule, ControlVariateWithAKnownMeanNarrowsTheError) {
  // exp(s), s = x0 + x1, integral (e - 1)^2, with the control its cubic
  // Taylor polynomial 1 + s + s^2/2 + s^3/6, of mean 1 + 1 + 7/12 + 1/4.
  const TShiftedKronecker rule(2, 16, 11);
  std::vector<double> y(16, 0.0), c(16, 0.0);
  const int m = 512;
  for (int r = 0; r < 16; ++r) {
    for (int i = 0; i < m; ++i) {
      const double s = rule.Coordinate(r, i, 0) + rule.Coordinate(r, i, 1);
      y[r] += std::exp(s);
      c[r] += 1.0 + s * (1.0 + s * (0.5 + s / 6.0));
    }
    y[r] /= m;
    c[r] /= m;
  }
  const double exact = (std::exp(1.0) - 1.0) * (std::exp(1.0) - 1.0);
  const TReplicateEstimate plain = CombineReplicates(y);
  const TReplicateEstimate controlled = CombineReplicates(y, c, 2.0 + 7.0 / 12.0 + 0.25);
  EXPECT_NEAR(plain.mean, exact, 4.0 * plain.standardError);
  EXPECT_NEAR(controlled.mean, exact, 4.0 * controlled.standardError);
  EXPECT_LT(controlled.standardError, plain.standardError / 2.0);
}

class CopulaSolver : public ::testing::Test {
 protected:
  void SetUp() override { ClearCopulaVineCache(); }
  void TearDown() override { ClearCopulaVineCache(); }
};

// The pair value of (1, 2 | 0) in a three-member matrix, by an independent
// fine integration (Gauss-Legendre, 200 points a side); the solve must reach
// the cell to kSolverAccuracy, so its value may lie kSolverAccuracy / slope
// away (the slope d rank / d x). The first tree holds the cells, but for
// Frank, whose parameter map is a fit: there the values whose fitted
// parameter is the exact one of the cell (from Debye functions).
TEST_F(CopulaSolver, ThreeMembersMatchAFineIndependentIntegration) {
  const struct {
    int copula;
    double r01, r02, r12;
    double value, slope;
    double first1 = 0.0, first2 = 0.0;  // 0: the cells r01, r02
  } cases[] = {
      {CopulaFrank, 0.5, 0.3, -0.2, -0.43996442, 0.78988, 0.498873369, 0.300223163},
      {CopulaDiagonalBand, 0.5, 0.3, -0.2, -0.43272815, 0.80329},
      {CopulaElliptical, 0.5, 0.3, -0.2, -0.43642595, 0.81331},
      {CopulaClayton, 0.5, 0.3, -0.2, -0.49154492, 0.74957},
      {CopulaClayton + 1, 0.5, 0.3, -0.2, -0.49154492, 0.74957},
      {CopulaClayton + 2, 0.5, 0.3, -0.2, -0.48422164, 0.75475},
      {CopulaClayton + 3, 0.5, 0.3, -0.2, -0.48422164, 0.75475},
      {CopulaGumbel, 0.5, 0.3, -0.2, -0.46100091, 0.77251},
      {CopulaGumbel + 1, 0.6, -0.4, 0.1, 0.51605117, 0.66567},
      {CopulaGumbel + 2, 0.5, 0.3, -0.2, -0.45922792, 0.77317},
      {CopulaGumbel + 3, 0.5, 0.3, -0.2, -0.45922793, 0.77317},
  };
  for (const auto& c : cases) {
    const TCorrRows rank = {{1, c.r01, c.r02}, {c.r01, 1, c.r12}, {c.r02, c.r12, 1}};
    const TCopulaVineSolution sol = SolveCopulaCanonicalVine(c.copula, rank);
    ASSERT_TRUE(sol.unreachable.empty()) << c.copula;
    if (c.first1 == 0.0) {
      EXPECT_EQ(sol.values[1][1], c.r01);
      EXPECT_EQ(sol.values[2][1], c.r02);
    } else {
      EXPECT_NEAR(sol.values[1][1], c.first1, kSolverAccuracy) << c.copula;
      EXPECT_NEAR(sol.values[2][1], c.first2, kSolverAccuracy) << c.copula;
    }
    EXPECT_NEAR(sol.values[2][2], c.value, kSolverAccuracy / c.slope) << c.copula;
  }
}

// Also for Gumbel, whose chains run four points' lanes at once.
TEST_F(CopulaSolver, TheResultDoesNotDependOnTheThreads) {
  TCorrRows rank = Equicorrelated(6, 0.4);
  rank[1][3] = rank[3][1] = -0.3;
  for (const int copula : {static_cast<int>(CopulaClayton), CopulaGumbel + 1}) {
    const TCopulaVineSolution one = SolveCopulaCanonicalVine(copula, rank, {}, 1);
    ClearCopulaVineCache();
    const TCopulaVineSolution eight = SolveCopulaCanonicalVine(copula, rank, {}, 8);
    ClearCopulaVineCache();
    EXPECT_EQ(one.values, eight.values) << copula;
    EXPECT_EQ(one.unreachable, eight.unreachable) << copula;
    EXPECT_EQ(one.inaccurate, eight.inaccurate) << copula;
  }
}

// Cells of one tree with the same target over the same pair values below
// are one integral on the same points: they take one value. A cell apart
// (and those above it) are solved for themselves.
TEST_F(CopulaSolver, EqualCellsOfATreeTakeOneValue) {
  TCorrRows rank = Equicorrelated(5, 0.4);
  rank[2][4] = rank[4][2] = 0.3;
  const TCopulaVineSolution sol = SolveCopulaCanonicalVine(CopulaClayton, rank);
  ASSERT_TRUE(sol.unreachable.empty());
  // Tree 1: the cells (1, 2), (1, 3), (1, 4).
  EXPECT_EQ(sol.values[3][2], sol.values[2][2]);
  EXPECT_EQ(sol.values[4][2], sol.values[2][2]);
  // Tree 2: (2, 3) at 0.4, (2, 4) at 0.3 over the same values below.
  EXPECT_LT(sol.values[4][3], sol.values[3][3] - 0.05);
  EXPECT_NE(sol.values[3][3], sol.values[2][2]);
}

TEST_F(CopulaSolver, ThirtyMembersAreSolvedWithProgress) {
  const int members = test::kSanitizedBuild ? 12 : 30;
  const TCorrRows rank = Equicorrelated(members, 0.05);
  std::vector<int> seen;
  const TCopulaVineSolution sol = SolveCopulaCanonicalVine(CopulaFrank, rank, [&](int percent) {
    seen.push_back(percent);
    return true;
  });
  EXPECT_FALSE(sol.stopped);
  EXPECT_TRUE(sol.unreachable.empty());
  for (int p = 1; p < members; ++p)
    for (int level = 1; level <= p; ++level)
      ASSERT_TRUE(sol.values[p][level] > -1.0 && sol.values[p][level] < 1.0);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), 100);
  for (std::size_t k = 1; k < seen.size(); ++k) EXPECT_LE(seen[k - 1], seen[k]);
}

TEST_F(CopulaSolver, ACellOutOfReachIsNamed) {
  // Both strongly tied to the first member, the other two can not be
  // independent: no pair value in the limits brings them down to 0.
  const TCorrRows rank = {{1, 0.9, 0.9}, {0.9, 1, 0.0}, {0.9, 0.0, 1}};
  const TCopulaVineSolution sol = SolveCopulaCanonicalVine(CopulaClayton, rank);
  ASSERT_EQ(sol.unreachable.size(), 1u);
  EXPECT_EQ(sol.unreachable[0], std::make_pair(1, 2));
  EXPECT_TRUE(sol.inaccurate.empty());
  EXPECT_TRUE(sol.Refused());
}

// Spearman's rho of the Frank copula, 1 + 12 (D2 - D1) / theta with the
// Debye functions D_k = k / theta^k int_0^theta t^k / (e^t - 1) dt
// (Simpson's rule, 20000 panels).
double FrankRho(double theta) {
  const int panels = 20000;
  const double h = theta / panels;
  double d1 = 0.0, d2 = 0.0;
  for (int i = 0; i <= panels; ++i) {
    const double t = i * h;
    const double w = (i == 0 || i == panels) ? 1.0 : (i % 2 ? 4.0 : 2.0);
    const double b = t == 0.0 ? 1.0 : t / std::expm1(t);  // t / (e^t - 1)
    d1 += w * b;
    d2 += w * b * t;
  }
  d1 *= h / 3.0 / theta;
  d2 *= 2.0 * h / 3.0 / (theta * theta);
  return 1.0 + 12.0 * (d2 - d1) / theta;
}

// Frank's conditional inverse turns comonotone above its parameter's
// cut-off (a pair's rank correlation jumps from about 0.98696 to 1): a
// cell past what the parameters below it reach is refused, one below is
// reached in law (the value's parameter gives the cell's rank correlation,
// from the Debye functions, to within the accuracy).
TEST_F(CopulaSolver, FrankCellsNearOneAreReachedOrRefused) {
  const double top = FrankRho(37.35);
  EXPECT_NEAR(top, 0.98696, 1e-5);
  EXPECT_LE(FrankThetaFromRank(SolverLimit(CopulaFrank)), 37.35);
  for (int n : {2, 3}) {
    for (double cell : {0.985, 0.986, 0.987, 0.988, 0.99, 0.995, 0.999}) {
      SCOPED_TRACE(testing::Message() << n << " members, cell " << cell);
      // Three members: the cell beside a loose one, so that the matrix is
      // positive definite.
      TCorrRows rank = Equicorrelated(n, cell);
      if (n == 3) rank[0][2] = rank[2][0] = rank[1][2] = rank[2][1] = 0.1;
      const TCopulaVineSolution sol = SolveCopulaCanonicalVine(CopulaFrank, rank);
      const bool reached = std::find(sol.unreachable.begin(), sol.unreachable.end(),
                                     std::make_pair(0, 1)) == sol.unreachable.end();
      if (n == 2) {
        EXPECT_TRUE(sol.inaccurate.empty());
      }
      EXPECT_EQ(reached, cell <= top + kSolverAccuracy / 2.0);
      const double value = sol.values[1][1];
      EXPECT_LE(std::fabs(value), SolverLimit(CopulaFrank));
      if (reached) {
        EXPECT_NEAR(FrankRho(FrankThetaFromRank(value)), cell, kSolverAccuracy);
      }
    }
  }
}

TEST_F(CopulaSolver, AStopLeavesNothingBehindAndASolutionIsKept) {
  const TCorrRows rank = Equicorrelated(5, 0.3);
  // Stopped at the first question, and once a third is done (from inside a
  // fan-out of the threads, or at the last question); asked on the calling
  // thread only, whichever thread does the work (a window's callback draws).
  const std::thread::id caller = std::this_thread::get_id();
  for (int stopAt : {0, 30}) {
    int elsewhere = 0;
    const TCopulaVineSolution stopped =
        SolveCopulaCanonicalVine(CopulaGumbel, rank, [&](int percent) {
          if (std::this_thread::get_id() != caller) ++elsewhere;
          return stopAt > 0 && percent < stopAt;
        });
    EXPECT_EQ(elsewhere, 0);
    EXPECT_TRUE(stopped.stopped) << stopAt;
    EXPECT_TRUE(stopped.values.empty()) << stopAt;
    EXPECT_FALSE(CopulaVineCached(CopulaGumbel, rank)) << stopAt;
  }
  const long before = CopulaVineSolveCount();
  const TCopulaVineSolution first = SolveCopulaCanonicalVine(CopulaGumbel, rank);
  EXPECT_TRUE(CopulaVineCached(CopulaGumbel, rank));
  const TCopulaVineSolution again = SolveCopulaCanonicalVine(CopulaGumbel, rank);
  EXPECT_EQ(CopulaVineSolveCount(), before + 1);
  EXPECT_EQ(first.values, again.values);
  EXPECT_FALSE(CopulaVineCached(CopulaFrank, rank));
}

// A Stop while a rank map builds its table on its first use ends the solve
// as stopped and keeps no part of the table: the next use builds it whole,
// and the map's theta then has the rank correlation asked (Spearman's rho
// 12 * (integral of C) - 3 by a midpoint rule of 1000 x 1000, whose error
// is below 1e-5 for these copulas; the map's own is within 1e-4). In a
// process of its own, whose maps have no table yet; what is wrong, one
// line each.
std::string StopDuringTheFirstBuilds() {
  struct Family {
    int copula;
    double (*theta)(double r);
    double (*cdf)(double u, double v, double theta);
  } families[] = {
      {CopulaGumbel, GumbelThetaFromRank,
       [](double u, double v, double t) {
         return std::exp(-std::pow(std::pow(-std::log(u), t) + std::pow(-std::log(v), t), 1 / t));
       }},
      {CopulaClayton, ClaytonThetaFromRank,
       [](double u, double v, double t) {
         return std::pow(std::pow(u, -t) + std::pow(v, -t) - 1.0, -1.0 / t);
       }},
  };
  std::string wrong;
  for (const Family& f : families) {
    const std::string name = "copula " + std::to_string(f.copula) + ": ";
    if (RankMapBuild(f.copula).rows == 0) wrong += name + "a table before the first solve\n";
    int asked = 0;
    const TCopulaVineSolution sol =
        SolveCopulaCanonicalVine(f.copula, Equicorrelated(4, 0.5), [&](int) {
          ++asked;
          return false;
        });
    if (!sol.stopped || asked != 1) wrong += name + "not stopped at the first question\n";
    if (RankMapBuild(f.copula).rows == 0) wrong += name + "a table given up was kept\n";
    for (double r : {0.2, 0.5, 0.9}) {
      const double theta = f.theta(r);
      constexpr int n = 1000;
      double integral = 0.0;
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) integral += f.cdf((i + 0.5) / n, (j + 0.5) / n, theta);
      const double rho = 12.0 * integral / (n * n) - 3.0;
      if (!(std::fabs(rho - r) <= 1e-4))
        wrong +=
            name + "rank correlation " + std::to_string(rho) + " for " + std::to_string(r) + "\n";
    }
    if (RankMapBuild(f.copula).rows != 0) wrong += name + "the table built whole is not kept\n";
  }
  return wrong;
}

TEST_F(CopulaSolver, AStopDuringTheRankMapsFirstBuildKeepsNoPartOfIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // the test program run anew
  EXPECT_EXIT(
      {
        const std::string wrong = StopDuringTheFirstBuilds();
        std::fputs(wrong.c_str(), stderr);
        std::_Exit(wrong.empty() ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

// The minimum-information copula has no conditional inverse for the vine
// sampler: every cell is refused, whatever the size.
TEST_F(CopulaSolver, CopulasThatAreNotSolvedRefuseEveryCellAtEverySize) {
  for (int n : {2, 3, 5}) {
    const TCopulaVineSolution sol =
        SolveCopulaCanonicalVine(CopulaMinimumInformation, Equicorrelated(n, 0.3));
    EXPECT_TRUE(sol.unsolvable) << n;
    EXPECT_EQ(sol.unreachable.size(), static_cast<std::size_t>(n * (n - 1) / 2)) << n;
    EXPECT_TRUE(sol.Refused()) << n;
  }
  // The normal copula needs no solve; the others are solved at two members.
  EXPECT_FALSE(SolvableCopula(CopulaNormal));
  for (int copula : {int{CopulaFrank}, int{CopulaClayton}, CopulaGumbel + 3})
    EXPECT_FALSE(SolveCopulaCanonicalVine(copula, Equicorrelated(2, 0.3)).Refused()) << copula;
}

// The cache keeps the solutions it is told to hold, however many, and of
// the others only the 16 last.
TEST_F(CopulaSolver, HeldSolutionsStayWhateverComesAfter) {
  std::vector<std::pair<int, TCorrRows>> held;
  for (int k = 0; k < 40; ++k) held.emplace_back(CopulaClayton, Equicorrelated(2, 0.01 * (k + 1)));
  HoldCopulaVines(held);
  for (const auto& [copula, rank] : held) SolveCopulaCanonicalVine(copula, rank);
  for (int k = 0; k < 20; ++k)
    SolveCopulaCanonicalVine(CopulaGumbel, Equicorrelated(2, 0.01 * (k + 1)));
  for (const auto& [copula, rank] : held) EXPECT_TRUE(CopulaVineCached(copula, rank));
  for (int k = 0; k < 20; ++k)
    EXPECT_EQ(CopulaVineCached(CopulaGumbel, Equicorrelated(2, 0.01 * (k + 1))), k >= 4) << k;
  // Held no more: they go as the others do.
  HoldCopulaVines({});
  SolveCopulaCanonicalVine(CopulaGumbel, Equicorrelated(2, 0.5));
  EXPECT_FALSE(CopulaVineCached(CopulaClayton, Equicorrelated(2, 0.01)));
}

}  // namespace
}  // namespace tesmira
