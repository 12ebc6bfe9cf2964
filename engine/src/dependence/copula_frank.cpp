// The Frank copula (type 0): its rank map, h and inverse.
#include <cmath>

#include "dependence/copula_family.h"
#include "dependence/copulas.h"

namespace tesmira {

namespace {

// Beyond this parameter the inverse gives its limit, u (or 1 - u below its
// negative): the copula is then within rounding of the upper (lower) bound.
constexpr double kFrankCutoff = 37.35;

// Spearman's rho of the Frank copula for small theta (error below 3e-7 for
// theta up to 0.8), inverted by Newton's method.
double FrankThetaSmall(double a) {
  double theta = 6.0 * a;
  for (int i = 0; i < 20; ++i) {
    const double t2 = theta * theta;
    const double f = theta / 6.0 - theta * t2 / 450.0 + theta * t2 * t2 / 23520.0 - a;
    const double df = 1.0 / 6.0 - t2 / 150.0 + t2 * t2 / 4704.0;
    const double step = f / df;
    theta -= step;
    if (std::fabs(step) < 1e-15) break;
  }
  return theta;
}

// h(v | u) for theta > 0 in a form that neither overflows nor loses the
// small-theta digits: h = 1 / (1 + e^(theta (u - v)) (1 - e^(-theta (1 - v))) / (1 - e^(-theta
// v))).
double FrankHPositive(double v, double u, double theta) {
  if (v <= 0.0) return 0.0;
  if (v >= 1.0) return 1.0;
  const double logRatio =
      std::log(-std::expm1(-theta * (1.0 - v))) - std::log(-std::expm1(-theta * v));
  const double l = theta * (u - v) + logRatio;
  if (l > 700.0) return 0.0;
  return 1.0 / (1.0 + std::exp(l));
}

}  // namespace

double FrankThetaFromRank(double r) {
  if (r == 0.0) return 0.0;
  const double a = std::fabs(r);
  const double sign = r < 0.0 ? -1.0 : 1.0;
  // The rational fit has two nearly cancelling pole-zero pairs near 0.0698 and
  // 0.1127, where it jumps to huge or negative values, and does not pass
  // through 0 (a rank correlation of 1e-9 gave theta 0.0174, a rank
  // correlation of 0.003, and 0.003 twice its own); up to 0.13 the series of
  // the rank correlation in theta is inverted instead.
  if (a <= 0.13) return sign * FrankThetaSmall(a);
  const double n = ((((162.4 * a - 429.8) * a + 313.5) * a - 46.04) * a + 1.746) * a + 0.005791;
  const double d = ((((a + 35.82) * a - 85.78) * a + 56.98) * a - 8.333) * a + 0.3324;
  return sign * n / d;
}

double FrankHInverse(double t, double u, double theta) {
  if (t > 1.0) t = 1.0;
  if (!(t > 0.0)) return 0.0;  // t = 0 (and nothing below it) gives 0
  if (theta == 0.0) return t;
  if (theta > kFrankCutoff) return u;
  if (theta < -kFrankCutoff) return 1.0 - u;
  // v = -(1/theta) ln(1 - (1 - e^-theta) / ((1/t - 1) e^(-theta u) + 1))
  //   = ln(1 + z) / theta,  z = (1 - e^-theta) t / ((1 - t) e^(-theta u) + t e^-theta),
  // where 1 + z = ((1 - t) e^(-theta u) + t) / ((1 - t) e^(-theta u) + t e^-theta):
  // sums of positive terms, so neither form cancels. For |theta| < 1, z itself
  // is exact to rounding (from e^-theta - 1) and ln(1 + z) keeps the digits
  // that the division by a small theta brings forward; otherwise the ratio is
  // taken whole (1 + z can be tiny for theta <= -1).
  // e^-theta and e^-theta - 1, each from the function that keeps its digits.
  // A sampler calls with one theta many times over: the two are kept for it.
  static thread_local double lastTheta = 0.0, lastN = 1.0, lastM = 0.0;
  if (theta != lastTheta) {
    if (theta >= 1.0) {
      lastN = std::exp(-theta);
      lastM = lastN - 1.0;
    } else {
      lastM = std::expm1(-theta);
      lastN = 1.0 + lastM;
    }
    lastTheta = theta;
  }
  const double n = lastN, m = lastM;
  const double below = (1.0 - t) * std::exp(-theta * u);
  const double denominator = below + t * n;
  if (theta > -1.0 && theta < 1.0) return CopulaClamp01(std::log1p(-m * t / denominator) / theta);
  return CopulaClamp01(std::log((below + t) / denominator) / theta);
}

double FrankH(double v, double u, double theta) {
  if (v > 1.0) v = 1.0;
  if (theta == 0.0) return v;
  if (theta > 0.0) return FrankHPositive(v, u, theta);
  // The Frank copula with -theta is the 90-degree turn of the one with theta.
  return 1.0 - FrankHPositive(1.0 - v, u, -theta);
}

namespace {

// The largest rank correlation (a float, as a vine slot and a tree node
// keep it) whose parameter stays within the cut-off: beyond it the inverse
// is the comonotone copula, and a pair's rank correlation jumps to 1. The
// fitted parameter grows with |r| over (0.13, 1), so bisection finds it.
double FrankReach() {
  static const double reach = [] {
    double lo = 0.9, hi = 1.0;
    for (int i = 0; i < 60; ++i) {
      const double mid = 0.5 * (lo + hi);
      (FrankThetaFromRank(mid) <= kFrankCutoff ? lo : hi) = mid;
    }
    float f = static_cast<float>(lo);
    while (FrankThetaFromRank(static_cast<double>(f)) > kFrankCutoff) f = std::nextafter(f, 0.0f);
    return static_cast<double>(f);
  }();
  return reach;
}

}  // namespace

double FrankHFast(double v, double u, double theta) {
  if (theta == 0.0 || !(v > 0.0 && v < 1.0) || !(u >= 0.0 && u <= 1.0)) return FrankH(v, u, theta);
  const bool turned = theta < 0.0;
  const double q = turned ? -theta : theta;
  const double w = turned ? 1.0 - v : v;
  const double b = std::expm1(-q * w), c = std::expm1(-q * (1.0 - w));
  const double h = b / (b + c * std::exp(q * (u - w)));
  if (!std::isfinite(h)) return FrankH(v, u, theta);
  return turned ? 1.0 - h : h;
}

// The parameter map's ends are its rational fit's at |r| = 1.
constinit const TCopulaFamily kFrankFamily{
    "Frank",
    FrankThetaFromRank,
    0.0,
    -93.391288659815203,
    93.391288659815203,
    "frank",
    FrankReach,
    {.solved = true, .exactRankMap = false, .vineInverse = true, .quickH = FrankHFast},
    nullptr};
constinit const TCopulaType kFrankType{CopulaFrank,   &kFrankFamily,      {},
                                       FrankHInverse, FaultFreeH<FrankH>, CopulaFrank};

}  // namespace tesmira
