/*
 * Computes one sensitivity item's results and the steps the batch engine shares with it. The base
 * variable's sorted order (IntroSortOrder) feeds BuildConditionalPoints, whose grouping
 * SetConditionalExpectation averages y over. The correlation ratio flows through BuildBasis,
 * Projections and FitCorrelationRatio into SetCorrelationRatio. Later steps read floats stored by
 * earlier ones, so the order of calls matters. SetRegressionCoef needs Correlation and both
 * variances; SetSameVariableRatio needs RegressionCoef; CalcCorrelationRatio's LinearityIndex
 * needs Correlation.
 */
#include "sensitivity_item.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>

#include "correlation.h"
#include "intro_sort.h"
#include "parallel_chunks.h"
#include "poly_fit.h"
#include "sample_store.h"

namespace tesvane {

// Sorts single-threaded in a temporary arena and copies the order out, so the arena can be freed
// on return.
void IntroSortOrder(const double* x, int64_t n, std::vector<int32_t>& order,
                    const std::atomic<bool>* stop) {
  std::unique_ptr<std::byte[]> arena(new std::byte[IntroSortArenaBytes(n)]);
  const int32_t* sorted = IntroSortOrderIn(x, n, arena.get(), 1, stop);
  order.assign(sorted, sorted + n);
}

// The max with 1 keeps the size nonzero for n of 0 or below.
size_t IntroSortArenaBytes(int64_t n) { return 16 * static_cast<size_t>(std::max<int64_t>(n, 1)); }

// Pairs each value with its row position and sorts the pairs up to the inclusive last index n - 1.
// It then writes the positions, in sorted order, just after the pairs in the same arena. A
// negative n counts as 0.
int32_t* IntroSortOrderIn(const double* x, int64_t n, std::byte* arena, unsigned threads,
                          const std::atomic<bool>* stop) {
  const size_t count = static_cast<size_t>(std::max<int64_t>(n, 0));
  TKeyedPosition* pairs = ArenaArray<TKeyedPosition>(arena, count);
  for (size_t i = 0; i < count; ++i) pairs[i] = {x[i], static_cast<int32_t>(i)};
  if (n > 0) IntroSortPairs(pairs, n - 1, threads, stop);
  int32_t* order = ArenaArray<int32_t>(arena + sizeof(TKeyedPosition) * count, count);
  for (size_t i = 0; i < count; ++i) order[i] = pairs[i].Position;
  return order;
}

// Every entry starts at -1, so samples left out of all groups keep -1. For example, usable 105 and
// groups 20 give g = 5: sorted positions 0..99 form the groups and positions 100 and later stay
// -1.
void BuildConditionalPoints(const double* x, const int32_t* order, int64_t n, int32_t usable,
                            int32_t groups, int32_t baseDistinct, TConditionalPoints& points,
                            unsigned threads) {
  points.PointOf.assign(static_cast<size_t>(n), -1);
  points.X.clear();
  points.Counts.clear();
  auto at = [&](int64_t pos) { return order[pos]; };
  // On this return PointOf is all -1 and X and Counts are empty.
  if (n <= 0 || baseDistinct <= 0) return;
  if (baseDistinct == 1) {
    for (int64_t i = 0; i < n; ++i) points.PointOf[static_cast<size_t>(i)] = 0;
    // A single distinct value gives one point, taken at the first sorted sample, that holds all n
    // samples.
    points.X.push_back(x[at(0)]);
    points.Counts.push_back(n);
  } else if (baseDistinct > DiscreteThreshold) {
    if (groups <= 0 || usable <= 0) return;
    const int64_t g = usable / groups;
    // The groups are independent: each is summed in its order, a few at once.
    points.X.assign(static_cast<size_t>(groups), 0.0);
    points.Counts.assign(static_cast<size_t>(groups), g);
    // Capping the chunks at groups gives each chunk at least one group. Each sorted position lies
    // in one group only, so the threads write distinct entries of X and PointOf.
    const unsigned chunks =
        std::min<unsigned>(static_cast<unsigned>(groups), ChunkCount(usable, threads));
    ForEachChunk(chunks, [&](unsigned c) {
      for (int64_t k = ChunkBegin(groups, chunks, c); k < ChunkBegin(groups, chunks, c + 1); ++k) {
        double sx = 0.0;
        for (int64_t pos = k * g; pos < (k + 1) * g; ++pos) {
          sx += x[at(pos)];
          points.PointOf[static_cast<size_t>(at(pos))] = static_cast<int32_t>(k);
        }
        points.X[static_cast<size_t>(k)] = sx / static_cast<double>(g);
      }
    });
  } else {
    // Relies on `order` sorting x, so that equal values are adjacent. For example, sorted x
    // 1,1,2,3,3,3 gives X {1,2,3} and Counts {2,1,3}.
    int64_t pos = 0;
    while (pos < n) {
      const double value = x[at(pos)];
      const int32_t k = static_cast<int32_t>(points.X.size());
      int64_t count = 0;
      while (pos < n && x[at(pos)] == value) {
        points.PointOf[static_cast<size_t>(at(pos))] = k;
        ++pos;
        ++count;
      }
      points.X.push_back(value);
      points.Counts.push_back(count);
    }
  }
}

namespace {
// p_(k+1) counts as vanishing on the samples when its sum of squares is below
// this share of the sum of squares of the terms it is made of (an amplitude
// of 1e-10 of theirs): what is left is rounding.
constexpr double VanishingLimit = 1e-20;
}  // namespace

namespace {

// The basis and the projections over z given sample by sample: z computed
// from x as it is needed.
struct TScoreZ {
  const double* x;
  double mean, sd;
  // Each z is recomputed on every access, so no array of n scores is kept.
  double operator[](int64_t i) const { return StandardScore(x[i], mean, sd); }
};

// The three-term recurrence over the samples. zNorm holds the sum of z p_k^2, which gives a_k =
// zNorm / N_k; b_k = N_k / N_(k-1). The loop ends early when p_(k+1) vanishes or is not finite,
// leaving Degree at the last accepted k + 1. For example, z with two distinct values and m = 2
// gives Degree 1.
template <typename TZ>
void BuildBasis(const TZ& z, int64_t n, int32_t m, TOrthogonalBasis& basis, double* prev,
                double* cur) {
  // Resetting first keeps a reused basis from carrying old entries.
  basis = TOrthogonalBasis();
  basis.Requested = m;
  if (n <= 0) return;
  // cur holds p_k at every sample, prev p_(k-1); p_(k+1) is written over prev.
  std::fill(prev, prev + n, 0.0);
  std::fill(cur, cur + n, 1.0);
  double norm = static_cast<double>(n), zNorm = 0.0, prevNorm = 0.0;
  for (int64_t i = 0; i < n; ++i) zNorm += z[i];
  basis.Norms.push_back(norm);
  for (int32_t k = 0; k < m; ++k) {
    const double a = zNorm / norm;
    const double b = k > 0 ? norm / prevNorm : 0.0;
    double nextNorm = 0.0, nextZNorm = 0.0, scale = 0.0;
    for (int64_t i = 0; i < n; ++i) {
      const double zi = z[i];
      const double q = (zi - a) * cur[i] - b * prev[i];
      const double t = std::fabs(zi - a) * std::fabs(cur[i]) + b * std::fabs(prev[i]);
      scale += t * t;
      nextNorm += q * q;
      nextZNorm += zi * q * q;
      prev[i] = q;
    }
    // The negated test also rejects a NaN norm. Breaking before the push_backs keeps Alpha and
    // Beta at Degree entries and Norms at Degree + 1.
    if (!(nextNorm > VanishingLimit * scale) || !std::isfinite(nextNorm)) break;
    basis.Alpha.push_back(a);
    basis.Beta.push_back(b);
    basis.Norms.push_back(nextNorm);
    basis.Degree = k + 1;
    prevNorm = norm;
    norm = nextNorm;
    zNorm = nextZNorm;
    // Swapping pointers moves p_(k+1) into cur without copying n values.
    std::swap(prev, cur);
  }
}

// Computes s_k, the sum of (y - meanY) p_k(z), evaluating each p_k sample by sample with the
// stored a_k and b_k. The values of p_k are never stored. The sums are at most as long as Degree +
// 1.
template <typename TZ>
void Projections(const TZ& z, const double* y, double meanY, int64_t n,
                 const TOrthogonalBasis& basis, std::vector<double>& sums) {
  const int32_t d = basis.Degree;
  // Two samples a step, each with its own sums, added at the end.
  std::vector<double> even(static_cast<size_t>(d) + 1, 0.0), odd(even.size(), 0.0);
  const double* alpha = basis.Alpha.data();
  const double* beta = basis.Beta.data();
  int64_t j = 0;
  for (; j + 1 < n; j += 2) {
    const double z0 = z[j], z1 = z[j + 1];
    const double w0 = y[j] - meanY, w1 = y[j + 1] - meanY;
    double p0 = 1.0, q0 = 0.0, p1 = 1.0, q1 = 0.0;
    even[0] += w0;
    odd[0] += w1;
    for (int32_t k = 0; k < d; ++k) {
      const double r0 = (z0 - alpha[k]) * p0 - beta[k] * q0;
      const double r1 = (z1 - alpha[k]) * p1 - beta[k] * q1;
      q0 = p0;
      p0 = r0;
      q1 = p1;
      p1 = r1;
      even[static_cast<size_t>(k) + 1] += w0 * p0;
      odd[static_cast<size_t>(k) + 1] += w1 * p1;
    }
  }
  // Takes the last sample when n is odd.
  for (; j < n; ++j) {
    const double zj = z[j];
    const double w = y[j] - meanY;
    double p = 1.0, q = 0.0;
    even[0] += w;
    for (int32_t k = 0; k < d; ++k) {
      const double r = (zj - alpha[k]) * p - beta[k] * q;
      q = p;
      p = r;
      even[static_cast<size_t>(k) + 1] += w * p;
    }
  }
  sums.resize(even.size());
  for (size_t p = 0; p < even.size(); ++p) sums[p] = even[p] + odd[p];
}

}  // namespace

void BuildOrthogonalBasisOfScores(const double* x, double mean, double sd, int64_t n, int32_t m,
                                  TOrthogonalBasis& basis, double* prev, double* cur) {
  BuildBasis(TScoreZ{x, mean, sd}, n, m, basis, prev, cur);
}

// c_k = s_k / N_k and ssr = sum over k >= 1 of c_k s_k = s_k^2 / N_k. A basis that reached no
// degree returns FitSingular, with Coefs {meanY, 0, ...} and ratio 0.
TCorrRatioFit FitCorrelationRatio(int32_t m, const TOrthogonalBasis& basis,
                                  const std::vector<double>& sums, double sst, double meanX,
                                  double sdX, double meanY) {
  TCorrRatioFit fit;
  fit.Coefs.assign(static_cast<size_t>(m) + 1, 0.0);
  fit.Coefs[0] = meanY;
  const int32_t d = std::min(basis.Degree, m);
  if (d < 1) {
    fit.Status = FitSingular;
    return fit;
  }
  fit.Status = FitSolved;
  // The coefficient of p_k and the fitted values' sum of squares about their mean.
  std::vector<double> c(static_cast<size_t>(d) + 1);
  double ssr = 0.0;
  for (int32_t k = 0; k <= d; ++k) {
    const size_t u = static_cast<size_t>(k);
    c[u] = sums[u] / basis.Norms[u];
    if (k > 0) ssr += c[u] * sums[u];
  }
  // The ratio stays 0 unless both sums are positive; rounding above sst is clipped to 1.
  if (sst > 0 && ssr > 0) fit.CorrRatio = ssr >= sst ? 1.0 : ssr / sst;
  // The fit in powers of z: g = meanY + sum of c_k p_k, the p_k expanded by
  // their recurrence.
  std::vector<double> g(static_cast<size_t>(d) + 1, 0.0);
  std::vector<double> pPrev, p = {1.0};
  g[0] = meanY + c[0];
  // p holds the coefficients of p_k in powers of z, and next = z p - a_k p - b_k pPrev. For
  // example, at k = 0, p = {1} gives {-a0, 1}.
  for (int32_t k = 0; k < d; ++k) {
    std::vector<double> next(p.size() + 1, 0.0);
    for (size_t j = 0; j < p.size(); ++j) {
      next[j + 1] += p[j];
      next[j] -= basis.Alpha[static_cast<size_t>(k)] * p[j];
    }
    for (size_t j = 0; j < pPrev.size(); ++j)
      next[j] -= basis.Beta[static_cast<size_t>(k)] * pPrev[j];
    pPrev = std::move(p);
    p = std::move(next);
    for (size_t j = 0; j < p.size(); ++j) g[j] += c[static_cast<size_t>(k) + 1] * p[j];
  }
  // Coefficients on unscaled x: z = (x - meanX) / sdX, expanded binomially.
  fit.Coefs.assign(static_cast<size_t>(m) + 1, 0.0);
  // g_q z^q = (g_q / sd^q) (x - meanX)^q, spread over powers x^j. For d = 1 this gives Coefs[0] =
  // g0 - g1 meanX / sd and Coefs[1] = g1 / sd.
  for (int32_t q = 0; q <= d; ++q) {
    const double cq = g[static_cast<size_t>(q)] / std::pow(sdX, q);
    double binom = 1.0;  // C(q, j)
    for (int32_t j = 0; j <= q; ++j) {
      // C(q, j) = C(q, j-1) (q - j + 1) / j; for q = 3 this gives 1, 3, 3, 1.
      if (j > 0) binom = binom * (q - j + 1) / j;
      fit.Coefs[static_cast<size_t>(j)] += cq * binom * std::pow(-meanX, q - j);
    }
  }
  return fit;
}

// Each vector entry indexes loadedNames, so Names follows the vector's order.
void TSensitivityItem::SetNames(const std::vector<std::string>& loadedNames,
                                const std::vector<int32_t>& vector) {
  Names.clear();
  for (int32_t v : vector) Names.push_back(loadedNames[static_cast<size_t>(v)]);
}

// The floats are widened to double in a fixed order, and the vector is kept in ResultVector as
// well.
std::vector<double> TSensitivityItem::GetResults() {
  ResultVector = {MeanPredicted,  MeanBase,           VarPredicted,      VarBase,
                  Correlation,    RankCorrelation,    RegressionCoef,    CorrRatio,
                  LinearityIndex, PartialCorrelation, PartialRegression, MultipleCorrelation};
  return ResultVector;
}

// Uses SampleCount as n and works on copies of x and y that IntroSort sorts together. Each point's
// mean of y is computed directly, with the same three groupings as BuildConditionalPoints.
void TSensitivityItem::CalcConditionalExpectation(const double* y, const double* x, int32_t usable,
                                                  int32_t groups) {
  const int64_t n = SampleCount;
  std::vector<double> xs(x, x + n), ys(y, y + n);
  if (n > 0) IntroSort(xs.data(), ys.data(), n - 1);
  CondExpX.clear();
  CondExpY.clear();
  if (n <= 0 || BaseDistinct <= 0) return;
  if (BaseDistinct == 1) {
    double s = 0.0;
    for (int64_t i = 0; i < n; ++i) s += ys[static_cast<size_t>(i)];
    CondExpY.push_back(s / static_cast<double>(n));
    CondExpX.push_back(xs[0]);
  } else if (BaseDistinct > DiscreteThreshold) {
    if (groups <= 0 || usable <= 0) return;
    // Any remainder of usable / groups is left out of every group.
    const int64_t g = usable / groups;
    for (int32_t k = 0; k < groups; ++k) {
      double sx = 0.0, sy = 0.0;
      for (int64_t pos = k * g; pos < (k + 1) * g; ++pos) {
        sx += xs[static_cast<size_t>(pos)];
        sy += ys[static_cast<size_t>(pos)];
      }
      CondExpX.push_back(sx / static_cast<double>(g));
      CondExpY.push_back(sy / static_cast<double>(g));
    }
  } else {
    int64_t pos = 0;
    while (pos < n) {
      const double value = xs[static_cast<size_t>(pos)];
      double sy = 0.0;
      int64_t count = 0;
      while (pos < n && xs[static_cast<size_t>(pos)] == value) {
        sy += ys[static_cast<size_t>(pos)];
        ++pos;
        ++count;
      }
      CondExpX.push_back(value);
      CondExpY.push_back(sy / static_cast<double>(count));
    }
  }
}

// Adds y over each point's samples, skipping samples whose point is -1, then divides by the
// point's stored count. PointOf must hold at least n entries.
void TSensitivityItem::SetConditionalExpectation(const double* y, int64_t n,
                                                 const TConditionalPoints& points) {
  std::vector<double> sums(points.X.size(), 0.0);
  for (int64_t i = 0; i < n; ++i) {
    const int32_t k = points.PointOf[static_cast<size_t>(i)];
    if (k >= 0) sums[static_cast<size_t>(k)] += y[i];
  }
  CondExpX = points.X;
  CondExpY.resize(sums.size());
  for (size_t k = 0; k < sums.size(); ++k)
    CondExpY[k] = sums[k] / static_cast<double>(points.Counts[k]);
}

// Tie sums are narrowed to float. d4 is passed on with the two TieSum12 values to
// SpearmanFromSums.
void TSensitivityItem::SetRankCorrelation(int64_t n, const TMidRanks& ranksY,
                                          const TMidRanks& ranksX, TInt128 d4) {
  TiesPredicted = static_cast<float>(ranksY.TieSum());
  RunsPredicted = ranksY.Runs;
  TiesBase = static_cast<float>(ranksX.TieSum());
  RunsBase = ranksX.Runs;
  RankCorrelation = static_cast<float>(SpearmanFromSums(n, ranksY.TieSum12, ranksX.TieSum12, d4));
}

// The slope of y on x, sqrt(VarPredicted) times Correlation over sqrt(VarBase), from the stored
// floats. It is 0 when VarBase is not positive.
void TSensitivityItem::SetRegressionCoef() {
  if (VarBase > 0)
    RegressionCoef = static_cast<float>(std::sqrt(static_cast<double>(VarPredicted)) *
                                        static_cast<double>(Correlation) /
                                        std::sqrt(static_cast<double>(VarBase)));
  else
    RegressionCoef = 0;
}

void TSensitivityItem::CalcRankCorrelation(const double* y, const double* x, int64_t n) {
  TMidRanks ry, rx;
  CalcMidRanks(y, n, ry);
  CalcMidRanks(x, n, rx);
  SetRankCorrelation(n, ry, rx,
                     SumSquaredRankDifferences4(ry.TwiceRanks.data(), rx.TwiceRanks.data(), n));
  // The regression coefficient is set only after the rank correlation.
  SetRegressionCoef();
}

// When Y is X, the ratio is 1 and the fit is the regression line, mean of Y - b times mean of X,
// then b. With b = 1 and equal means this gives {0, 1}.
void TSensitivityItem::SetSameVariableRatio() {
  ScalingFactor = 1;
  FitStatus = FitSolved;
  CorrRatio = 1;
  PolyCoefs = {static_cast<double>(MeanPredicted) -
                   static_cast<double>(RegressionCoef) * static_cast<double>(MeanBase),
               static_cast<double>(RegressionCoef)};
}

void TSensitivityItem::SetCorrelationRatio(const TCorrRatioFit& fit, float scaling) {
  ScalingFactor = scaling;
  FitStatus = fit.Status;
  CorrRatio = static_cast<float>(fit.CorrRatio);
  PolyCoefs = fit.Coefs;
}

// Four cases. Y being X is exact. Fewer than degree + 1 samples (say n = 3 for degree 3) give
// FitTooFewSamples. A base variance that is not positive, NaN included, gives a constant fit at
// meanY. Otherwise the orthogonal fit is used.
void TSensitivityItem::CalcCorrelationRatio(const double* y, const double* x, int64_t n,
                                            bool sameVariable, int32_t degree, double meanX,
                                            double varX, double meanY, double varY,
                                            const TOrthogonalBasis* cachedBasis) {
  ScalingFactor = 1;
  if (sameVariable) {
    SetSameVariableRatio();
  } else if (n - 1 < degree) {
    FitStatus = FitTooFewSamples;
    CorrRatio = 0;
    PolyCoefs.assign(static_cast<size_t>(degree) + 1, 0.0);
  } else if (!(varX > 0.0)) {
    // A constant base variable explains nothing; its fit is reported solved.
    FitStatus = FitSolved;
    CorrRatio = 0;
    PolyCoefs.assign(static_cast<size_t>(degree) + 1, 0.0);
    PolyCoefs[0] = meanY;
  } else {
    // The standard scores of x are computed where they are used.
    const double sd = std::sqrt(varX);
    const TScoreZ z{x, meanX, sd};
    std::vector<double> sums;
    TOrthogonalBasis ownBasis;
    const TOrthogonalBasis* basis = cachedBasis;
    // A cached basis is used only when it was built for this degree; otherwise a basis and its
    // UnscaledSingular flag are built here, with two rows of n doubles.
    if (basis == nullptr || basis->Requested != degree) {
      std::vector<double> prev(static_cast<size_t>(n)), cur(static_cast<size_t>(n));
      BuildBasis(z, n, degree, ownBasis, prev.data(), cur.data());
      ownBasis.UnscaledSingular = UnscaledFitSingular(x, n, degree);
      basis = &ownBasis;
    }
    Projections(z, y, meanY, n, *basis, sums);
    // sst matches a variance with divisor n - 1.
    const double sst = varY * static_cast<double>(n - 1);
    SetCorrelationRatio(FitCorrelationRatio(degree, *basis, sums, sst, meanX, sd, meanY),
                        basis->UnscaledSingular ? static_cast<float>(1.0 / sd) : 1.0f);
  }
  // LinearityIndex reads the stored float Correlation; a ratio outside [0, 1], NaN included, gives
  // 0.
  if (CorrRatio >= 0 && CorrRatio <= 1)
    LinearityIndex = CorrRatio - Correlation * Correlation;
  else
    LinearityIndex = 0;
}

// Returns false without a fit for m < 1 or fewer than m + 1 samples. Only x enters, since x is
// fitted on itself. The global fit status is saved and restored, so the check leaves it as it was.
bool UnscaledFitSingular(const double* x, int64_t n, int32_t m) {
  if (n - 1 < m || m < 1) return false;
  TSquareMatrix A;
  std::vector<double> b;
  const int32_t saved = GetFitStatus();
  const bool singular = PolyFit(x, x, n, m, A, b) == FitSingular;
  SetFitStatus(saved);
  return singular;
}

// Uses the determinant stored as a float.
void TSensitivityItem::CalcPartialCoefficients(double cXX, double cYY, double cYX) {
  CalcPartialCoefficients(cXX, cYY, cYX, static_cast<double>(CorrDeterminant));
}

void TSensitivityItem::CalcPartialCoefficients(double cXX, double cYY, double cYX,
                                               double determinant) {
  if (BasePos == 0) {
    // X is Y: the three cofactors are one and the same, and the formulas
    // below would give -1. A variable's partial coefficients with itself are
    // +1, under the same conditions as the formulas.
    PartialCorrelation = cYY * cXX > 0 ? 1.0f : 0.0f;
    PartialRegression = (cYY != 0 && VarBase > 0) ? 1.0f : 0.0f;
  } else if (PredictedIsExplanatory) {
    PartialCorrelation = 0;
    PartialRegression = 0;
  } else {
    // The partial correlation is -cYX / sqrt(cYY cXX) when the product is positive. The partial
    // regression scales -cYX / cYY by sqrt(VarPredicted / VarBase).
    PartialCorrelation = cYY * cXX > 0 ? static_cast<float>(-cYX / std::sqrt(cYY * cXX)) : 0.0f;
    PartialRegression = (cYY != 0 && VarBase > 0)
                            ? static_cast<float>(std::sqrt(static_cast<double>(VarPredicted) /
                                                           static_cast<double>(VarBase)) *
                                                 (-cYX / cYY))
                            : 0.0f;
  }
  // A cYY of 0 gives ratio 2, and therefore MultipleCorrelation 0. For example, det / cYY = 0.36
  // gives sqrt(0.64) = 0.8.
  double ratio = cYY != 0 ? determinant / cYY : 2.0;
  if (ratio < 0) ratio = 0;  // a principal minor is never negative but for rounding
  MultipleCorrelation = (cYY != 0 && ratio <= 1) ? static_cast<float>(std::sqrt(1 - ratio)) : 0.0f;
}

}  // namespace tesvane
