// Determinant and cofactors, polynomial fit, sort.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>

#include "correlation.h"
#include "crossing_runs.h"
#include "intro_sort.h"
#include "poly_fit.h"
#include "ranks.h"
#include "sensitivity_item.h"

namespace tesvane {
namespace {

// Builds a square matrix with one side per row given; each row must give that many values.
TSquareMatrix Matrix(std::initializer_list<std::initializer_list<double>> rows) {
  TSquareMatrix m(static_cast<int32_t>(rows.size()));
  int32_t i = 0;
  for (const auto& r : rows) {
    int32_t j = 0;
    for (double v : r) m(i, j++) = v;
    ++i;
  }
  return m;
}

TEST(Correlation, ConstantVariableAndIdenticalVariables) {
  // The second variable is constant, and the third is an exact copy of the first.
  std::vector<std::vector<double>> samples = {{1, 2, 3, 4, 5}, {7, 7, 7, 7, 7}, {1, 2, 3, 4, 5}};
  TSquareMatrix r;
  std::vector<double> variances, means;
  CorrelationMatrix(5, {0, 1, 2}, samples, r, variances, means);
  // A constant variable correlates 0 with the others but keeps 1 on the diagonal.
  EXPECT_EQ(r(0, 1), 0.0);
  EXPECT_EQ(r(1, 1), 1.0);
  EXPECT_NEAR(r(0, 2), 1.0, 1e-15);
  EXPECT_EQ(variances[1], 0.0);
  // Variance uses the n-1 divisor: for 1..5 the mean is 3, the squared deviations sum to 10, and
  // 10/4 is 2.5.
  EXPECT_DOUBLE_EQ(variances[0], 2.5);
  EXPECT_DOUBLE_EQ(means[1], 7.0);
  TSquareMatrix pair;
  CorrelationMatrix(5, {0, 2}, samples, pair, variances, means);
  // Two identical variables make the correlation matrix singular.
  EXPECT_NEAR(Determinant(pair), 0.0, 1e-15);
  // A single sample cannot give a variance, so it raises an error.
  EXPECT_THROW(CorrelationMatrix(1, {0}, samples, r, variances, means), ESensitivityError);
}

TEST(Correlation, VarianceIsStableForOffsetData) {
  std::vector<double> x;
  // The values alternate between 1e9 and 1e9+1; each squared deviation is 0.25, so the variance is
  // 250/999, and a large offset must not cancel it away.
  for (int i = 0; i < 1000; ++i) x.push_back(1e9 + (i % 2));
  double mean, variance;
  MeanAndVariance(x.data(), 1000, mean, variance);
  EXPECT_NEAR(variance, 0.25 * 1000 / 999, 1e-9);
}

TEST(Determinant, RowExchangeAndTwoByTwo) {
  // Both first pivots are zero, so a row exchange is needed; the 3x3 expands as 0 - 2·3 + 1·(-1) =
  // -7.
  EXPECT_DOUBLE_EQ(Determinant(Matrix({{0, 1}, {1, 0}})), -1.0);
  EXPECT_DOUBLE_EQ(Determinant(Matrix({{0, 2, 1}, {3, 1, 0}, {1, 0, 1}})), -7.0);
  // An empty matrix has determinant 1.
  EXPECT_EQ(Determinant(TSquareMatrix(0)), 1.0);
  const double r = 0.3;
  TSquareMatrix m = Matrix({{1, r}, {r, 1}});
  EXPECT_DOUBLE_EQ(Determinant(m), 1 - r * r);
  TSquareMatrix c;
  CofactorMatrix(m, c);
  // For [[a,b],[c,d]] the cofactors are [[d,-c],[-b,a]], which here gives 1, -r, -r, 1.
  EXPECT_DOUBLE_EQ(c(0, 0), 1);
  EXPECT_DOUBLE_EQ(c(0, 1), -r);
  EXPECT_DOUBLE_EQ(c(1, 0), -r);
  EXPECT_DOUBLE_EQ(c(1, 1), 1);
  TSquareMatrix one(1, 0.5);
  CofactorMatrix(one, c);
  // A 1x1 matrix has cofactor 1 whatever its value.
  EXPECT_EQ(c(0, 0), 1.0);
}

TEST(Determinant, CofactorsAreDeterminantTimesInverse) {
  TSquareMatrix m = Matrix({{1, 0.5, 0.2}, {0.5, 1, -0.3}, {0.2, -0.3, 1}});
  TSquareMatrix c, minor;
  CofactorMatrix(m, c);
  // Dropping row 0 and column 1 leaves [[0.5,-0.3],[0.2,1]].
  BuildMinor(m, minor, 0, 1);
  EXPECT_EQ(minor(0, 0), 0.5);
  EXPECT_EQ(minor(1, 1), 1.0);
  const double det = Determinant(m);
  // m times the adjugate is det times the identity.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double s = 0;
      // c(j,l) is the transposed cofactor, that is, the adjugate.
      for (int l = 0; l < 3; ++l) s += m(i, l) * c(j, l);
      EXPECT_NEAR(s, i == j ? det : 0.0, 1e-14);
    }
  // The first of the two 7s, at position 1, is the one found.
  EXPECT_EQ(IndexOfInt(7, {3, 7, 7}, 2), 1);
}

TEST(PolyFit, StraightLineAndExactFit) {
  std::vector<double> x = {0, 1, 2, 3, 4}, y;
  for (double v : x) y.push_back(2.5 - 1.5 * v);
  TSquareMatrix A;
  std::vector<double> b;
  ASSERT_EQ(PolyFit(x.data(), y.data(), 5, 1, A, b), FitSolved);
  EXPECT_EQ(GetFitStatus(), FitSolved);
  EXPECT_NEAR(b[0], 2.5, 1e-12);
  EXPECT_NEAR(b[1], -1.5, 1e-12);
  // n = m + 1 fits exactly.
  std::vector<double> x3 = {-1, 0, 1, 2}, y3 = {1, 0, 3, -2};
  ASSERT_EQ(PolyFit(x3.data(), y3.data(), 4, 3, A, b), FitSolved);
  for (size_t i = 0; i < 4; ++i) {
    double f = b[0] + b[1] * x3[i] + b[2] * x3[i] * x3[i] + b[3] * x3[i] * x3[i] * x3[i];
    EXPECT_NEAR(f, y3[i], 1e-10);
  }
  // A holds the inverse of the normal-equation matrix.
  TSquareMatrix N;
  std::vector<double> rhs;
  // A degree-3 fit needs power sums x^0 to x^6; sumXY stays zero because only N is compared with
  // A.
  std::vector<double> sumX(7, 0.0), sumXY(4, 0.0);
  for (size_t i = 0; i < 4; ++i)
    for (int p = 0; p <= 6; ++p) sumX[static_cast<size_t>(p)] += std::pow(x3[i], p);
  NormalEquations(sumX, sumXY, 3, N, rhs);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double s = 0;
      for (int l = 0; l < 4; ++l) s += N(i, l) * A(l, j);
      EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-9);
    }
}

TEST(PolyFit, TooFewSamplesAndSingular) {
  std::vector<double> x = {1, 2, 3}, y = {1, 2, 3};
  TSquareMatrix A(7, 9.0);
  std::vector<double> b(4, 9.0);
  // Degree 3 needs at least 4 samples, and on this failure A and b are left as they were.
  EXPECT_EQ(PolyFit(x.data(), y.data(), 3, 3, A, b), FitTooFewSamples);
  EXPECT_EQ(GetFitStatus(), FitTooFewSamples);
  EXPECT_EQ(A(0, 0), 9.0);  // untouched
  std::vector<double> same = {2, 2, 2, 2};
  std::vector<double> ys = {1, 2, 3, 4};
  // With every x equal to 2, the normal matrix [[4,8],[8,16]] has determinant 64 - 64 = 0.
  EXPECT_EQ(PolyFit(same.data(), ys.data(), 4, 1, A, b), FitSingular);
}

TEST(SolveGaussJordan, PivotLimitIsInclusive) {
  TSquareMatrix a(1, FitPivotLimit);
  std::vector<double> b = {FitPivotLimit};
  // A pivot exactly at FitPivotLimit is accepted, and b becomes FitPivotLimit/FitPivotLimit = 1; a
  // pivot at half the limit is refused.
  EXPECT_EQ(SolveGaussJordan(a, b, 0, 0), FitSolved);
  EXPECT_DOUBLE_EQ(b[0], 1.0);
  TSquareMatrix small(1, FitPivotLimit / 2);
  b = {1};
  EXPECT_EQ(SolveGaussJordan(small, b, 0, 0), FitSingular);
}

TEST(SolveGaussJordan, FullPivotingSolvesAndInverts) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int trial = 0; trial < 20; ++trial) {
    const int k = 6;
    TSquareMatrix m(k);
    std::vector<double> z(k), b(k, 0.0);
    for (int i = 0; i < k; ++i) {
      z[static_cast<size_t>(i)] = u(rng);
      for (int j = 0; j < k; ++j) m(i, j) = u(rng);
    }
    // b is m·z, so solving must recover z, and inv is replaced by the inverse of m.
    for (int i = 0; i < k; ++i)
      for (int j = 0; j < k; ++j) b[static_cast<size_t>(i)] += m(i, j) * z[static_cast<size_t>(j)];
    TSquareMatrix inv = m;
    ASSERT_EQ(SolveGaussJordan(inv, b, 0, k - 1), FitSolved);
    for (int i = 0; i < k; ++i) {
      EXPECT_NEAR(b[static_cast<size_t>(i)], z[static_cast<size_t>(i)], 1e-9);
      for (int j = 0; j < k; ++j) {
        double s = 0;
        for (int l = 0; l < k; ++l) s += m(i, l) * inv(l, j);
        EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-9);
      }
    }
  }
}

TEST(IntroSort, DocumentedOrderOfEqualKeysAndCases) {
  std::vector<double> keys = {5, 5, 5, 5, 5};
  std::vector<int32_t> comp = {0, 1, 2, 3, 4};
  // The last argument is the last index, n - 1.
  IntroSort(keys.data(), comp.data(), 4);
  // The first pass reverses them (4 3 2 1 0); the two halves are then
  // quicksorted again, each exchanging its ends.
  EXPECT_EQ(comp, (std::vector<int32_t>{3, 4, 2, 0, 1}));
  std::vector<double> a = {3, 1, 2};
  std::vector<double> ca = {30, 10, 20};
  // The companion array may hold doubles as well as int32_t.
  IntroSort(a.data(), ca.data(), 2);
  EXPECT_EQ(a, (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(ca, (std::vector<double>{10, 20, 30}));
  std::vector<double> one = {7};
  std::vector<int32_t> c1 = {0};
  IntroSort(one.data(), c1.data(), 0);
  EXPECT_EQ(one[0], 7);
}

TEST(IntroSort, SortsAnythingAndCarriesTheCompanion) {
  std::mt19937 rng(11);
  for (int trial = 0; trial < 50; ++trial) {
    // Up to 2000 keys over at most 40 values give many ties; every fifth trial is presorted and
    // every seventh reverse-sorted.
    const int n = 1 + static_cast<int>(rng() % 2000);
    std::vector<double> keys(static_cast<size_t>(n));
    const int mod = 1 + static_cast<int>(rng() % 40);
    for (auto& k : keys) k = static_cast<double>(rng() % static_cast<unsigned>(mod));
    if (trial % 5 == 0) std::sort(keys.begin(), keys.end());
    if (trial % 7 == 0) std::sort(keys.rbegin(), keys.rend());
    std::vector<double> original = keys;
    std::vector<int32_t> comp(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) comp[static_cast<size_t>(i)] = i;
    IntroSort(keys.data(), comp.data(), n - 1);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    // The companion started as the original positions, so each key must have been carried along
    // with its companion.
    for (int i = 0; i < n; ++i)
      EXPECT_EQ(original[static_cast<size_t>(comp[static_cast<size_t>(i)])],
                keys[static_cast<size_t>(i)]);
  }
}

// The radix sort's order with the crossing runs put in place gives every
// sample of a run that crosses a group boundary the place the documented
// sort gives it, and every other sample the documented sort's group, on
// generated samples: few to many distinct values, signed zeros, group counts
// from 1 to n. TESVANE_CROSSING_CASES runs more cases.
TEST(CrossingRuns, GiveEverySampleTheDocumentedSortsGroup) {
  const char* more = std::getenv("TESVANE_CROSSING_CASES");
  // A value that atoi cannot read gives 0 cases.
  const int cases = more != nullptr ? std::atoi(more) : 300;
  for (int seed = 1; seed <= cases; ++seed) {
    std::mt19937_64 rng(static_cast<uint64_t>(seed));
    const int64_t n = 2 + static_cast<int64_t>(rng() % (seed % 10 == 0 ? 20000 : 3000));
    // Every third seed allows up to n distinct values; the other seeds allow at most 60, which
    // gives long runs of ties.
    const uint64_t values = 1 + rng() % static_cast<uint64_t>(seed % 3 == 0 ? n : 60);
    const int32_t groups =
        1 + static_cast<int32_t>(rng() % static_cast<uint64_t>(std::min<int64_t>(n, 40)));
    std::vector<double> x(static_cast<size_t>(n));
    for (double& v : x) {
      v = static_cast<double>(rng() % values) - static_cast<double>(values / 2);
      // Half of the zeros become -0.0, which compares equal to 0.
      if (v == 0 && rng() % 2 == 0) v = -0.0;
    }
    if (seed % 7 == 0) std::sort(x.begin(), x.end());
    // For example, n = 10 with 3 groups gives usable 9 and g 3: positions 0-2 fall in group 0, and
    // position 9 in no group (-1).
    const int64_t usable = n / groups * groups;
    const int64_t g = usable / groups;
    auto group = [&](int64_t position) { return position < usable ? position / g : -1; };
    std::vector<int32_t> documented;
    IntroSortOrder(x.data(), n, documented);
    std::vector<int32_t> order(static_cast<size_t>(n));
    for (int32_t i = 0; i < static_cast<int32_t>(n); ++i) order[static_cast<size_t>(i)] = i;
    // order sorts by value with equal values kept in index order.
    std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
      return x[static_cast<size_t>(a)] < x[static_cast<size_t>(b)];
    });

    const std::vector<int64_t> boundaries = GroupBoundaries(n, usable, groups);
    bool crossed = false;
    for (int64_t q : boundaries)
      crossed = crossed || x[static_cast<size_t>(documented[static_cast<size_t>(q - 1)])] ==
                               x[static_cast<size_t>(documented[static_cast<size_t>(q)])];
    std::vector<std::byte> scratch(CrossingRunsScratchBytes(n));
    const TCrossing found = FindCrossing(x.data(), n, boundaries, scratch.data());
    ASSERT_EQ(found, crossed ? TCrossing::Some : TCrossing::None) << "seed " << seed;
    if (crossed) {
      const auto runs = SortCrossingRuns(x.data(), n, boundaries, scratch.data(),
                                         1 + static_cast<unsigned>(seed % 4), SIZE_MAX, nullptr);
      ASSERT_TRUE(runs) << "seed " << seed;
      ApplyCrossingRuns(*runs, order.data());
      // With a limit of 0, no runs are kept and the result is empty.
      EXPECT_FALSE(SortCrossingRuns(x.data(), n, boundaries, scratch.data(), 1, 0, nullptr))
          << "runs over the limit are not kept, seed " << seed;
    }
    std::vector<int64_t> at(static_cast<size_t>(n)), documentedAt(static_cast<size_t>(n));
    for (int64_t p = 0; p < n; ++p) {
      // at and documentedAt invert the two orders, giving the position each sample takes.
      at[static_cast<size_t>(order[static_cast<size_t>(p)])] = p;
      documentedAt[static_cast<size_t>(documented[static_cast<size_t>(p)])] = p;
    }
    for (int64_t i = 0; i < n; ++i) {
      const int64_t p = at[static_cast<size_t>(i)], d = documentedAt[static_cast<size_t>(i)];
      ASSERT_EQ(x[static_cast<size_t>(documented[static_cast<size_t>(p)])],
                x[static_cast<size_t>(i)])
          << "seed " << seed << ": not sorted at " << p;
      // Leftover positions beyond `usable` have group -1 in both orders.
      ASSERT_EQ(group(p), group(d)) << "seed " << seed << " (n " << n << ", " << values
                                    << " values, " << groups << " groups): sample " << i;
    }
  }
}

TEST(MidRanks, DocumentedAndRadixRanksAgree) {
  std::vector<double> row = {0.5, -1, 0.5, 2, -0.0, 0.0, 0.5};
  TMidRanks a, b;
  CalcMidRanks(row.data(), 7, a);
  CalcMidRanksFast(row.data(), 7, b);
  // Ranks run downwards: 2 has rank 1, -1 rank 7; the three 0.5 share 3; -0 and 0 share 5.5.
  EXPECT_EQ(a.TwiceRanks, (std::vector<int32_t>{6, 14, 6, 2, 11, 11, 6}));
  EXPECT_EQ(b.TwiceRanks, a.TwiceRanks);
  // Runs counts the distinct values: 2, 0.5, zero and -1.
  EXPECT_EQ(a.Runs, 4);
  // Each tie of size t adds (t³ - t)/12, here 24/12 + 6/12 = 2.5.
  EXPECT_DOUBLE_EQ(a.TieSum(), (27 - 3) / 12.0 + (8 - 2) / 12.0);
  EXPECT_EQ(static_cast<int64_t>(b.TieSum12), static_cast<int64_t>(a.TieSum12));
  std::mt19937 rng(3);
  std::vector<double> r(5000);
  // 300 values on a 0.25 grid over 5000 samples force many ties.
  for (auto& v : r) v = static_cast<double>(rng() % 300) * 0.25 - 30;
  CalcMidRanks(r.data(), 5000, a);
  CalcMidRanksFast(r.data(), 5000, b);
  EXPECT_EQ(a.TwiceRanks, b.TwiceRanks);
  EXPECT_EQ(a.Runs, b.Runs);
}

TEST(Spearman, NoTiesMatchesTheClassicFormula) {
  // y swaps neighbours, so each rank differs by 1 and d = 6; twice-ranks differ by 2, so d4 = 24,
  // and 216 is n³.
  std::vector<double> x = {1, 2, 3, 4, 5, 6}, y = {2, 1, 4, 3, 6, 5};
  TMidRanks rx, ry;
  CalcMidRanks(x.data(), 6, rx);
  CalcMidRanks(y.data(), 6, ry);
  EXPECT_EQ(static_cast<int64_t>(rx.TieSum12), 0);
  const TInt128 d4 = SumSquaredRankDifferences4(ry.TwiceRanks.data(), rx.TwiceRanks.data(), 6);
  const double d = static_cast<double>(d4) / 4;
  EXPECT_DOUBLE_EQ(SpearmanFromSums(6, ry.TieSum12, rx.TieSum12, d4), 1 - 6 * d / (216 - 6));
  EXPECT_EQ(SpearmanFromSums(6, 210, 0, 0), 0.0);  // a constant variable
}

TEST(Spearman, ExactAtAMillionSamples) {
  // The two orders are reversed, so the squared rank differences need TInt128 and the result must
  // be exactly -1.
  const int64_t n = 1000000;
  std::vector<double> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) {
    x[static_cast<size_t>(i)] = static_cast<double>(i);
    y[static_cast<size_t>(i)] = static_cast<double>(n - 1 - i);
  }
  TMidRanks rx, ry;
  CalcMidRanksFast(x.data(), n, rx);
  CalcMidRanksFast(y.data(), n, ry);
  EXPECT_EQ(
      SpearmanFromSums(n, ry.TieSum12, rx.TieSum12,
                       SumSquaredRankDifferences4(ry.TwiceRanks.data(), rx.TwiceRanks.data(), n)),
      -1.0);
  // Identical ranks give d = 0 and exactly 1.
  EXPECT_EQ(SpearmanFromSums(n, rx.TieSum12, rx.TieSum12, 0), 1.0);
}

}  // namespace
}  // namespace tesvane

namespace tesvane {
namespace {

TEST(Spearman, MatrixWithTiesMatchesScipyOnAnyNumberOfThreads) {
  // Expected: scipy.stats.spearmanr of the same columns.
  const int n = 1000;
  std::vector<double> a, b, c;
  for (int i = 1; i <= n; ++i) {
    // Fractional parts of multiples of two irrationals; floor(4u) leaves only four tied values in
    // a.
    const double u = std::fmod(i * 0.6180339887498949, 1.0);
    const double v = std::fmod(i * 0.41421356237309515, 1.0);
    a.push_back(std::floor(4 * u));
    b.push_back(u * u + 0.3 * v);
    c.push_back(std::floor(10 * v) / 10 - u);
  }
  for (unsigned threads : {1u, 3u}) {
    // The result is row-major 3x3, so r[1], r[2] and r[5] are the pairs (0,1), (0,2) and (1,2),
    // and r[3] must mirror r[1].
    const std::vector<double> r = SpearmanMatrix({a.data(), b.data(), c.data()}, n, threads);
    ASSERT_EQ(r.size(), 9u);
    EXPECT_NEAR(r[1], 0.9127995903460112, 1e-12);
    EXPECT_NEAR(r[2], -0.684190155222115, 1e-12);
    EXPECT_NEAR(r[5], -0.4435436395436396, 1e-12);
    EXPECT_EQ(r[3], r[1]);
    EXPECT_EQ(r[0], 1.0);
  }
}

}  // namespace
}  // namespace tesvane
