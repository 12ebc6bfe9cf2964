// The Clayton copula and its turns (types 5..8): the base h and inverse for
// q > 0, and the four type codes, each a turn for a positive and a turn for
// a negative parameter. The rank map is in archimedean_maps.cpp.
#include <cmath>

#include "dependence/copula_family.h"
#include "dependence/copulas.h"

namespace tesmira {

double ClaytonH(double v, double u, double q) {
  if (v <= 0.0) return 0.0;
  if (v >= 1.0) return 1.0;
  if (u <= 0.0) return 1.0;
  // [(u/v)^q + 1 - u^q]^(-(1+q)/q) = [1 + u^q (v^-q - 1)]^(-(1+q)/q), the
  // bracket taken in logarithms; by log1p while v^-q is finite, which keeps
  // the digits of a parameter near 0 (the bracket is then 1 + O(q)).
  const double lv = -q * std::log(v);
  double logBracket;
  if (lv < 700.0) {
    logBracket = std::log1p(std::exp(q * std::log(u)) * std::expm1(lv));
  } else {
    const double a = q * (std::log(u) - std::log(v));
    const double rest = -std::expm1(q * std::log(u));  // 1 - u^q
    logBracket = a + std::log1p(rest * std::exp(-a));
  }
  return CopulaClamp01(std::exp(-(1.0 + q) / q * logBracket));
}

namespace {

// e^a - 1 for 0 <= a <= 0.7 from its Taylor series to a^16 (relative error
// below 1e-17), without the cost of expm1.
inline double Expm1Taylor(double a) {
  const double a2 = a * a, a4 = a2 * a2, a8 = a4 * a4;
  const double p0 = (1.0 + a * (1.0 / 2)) + a2 * (1.0 / 6 + a * (1.0 / 24));
  const double p1 = (1.0 / 120 + a * (1.0 / 720)) + a2 * (1.0 / 5040 + a * (1.0 / 40320));
  const double p2 =
      (1.0 / 362880 + a * (1.0 / 3628800)) + a2 * (1.0 / 39916800 + a * (1.0 / 479001600));
  const double p3 = (1.0 / 6227020800 + a * (1.0 / 87178291200)) +
                    a2 * (1.0 / 1307674368000 + a * (1.0 / 20922789888000));
  return a * ((p0 + a4 * p1) + a8 * (p2 + a4 * p3));
}

// Below this parameter the Clayton inverse takes its bracket as 1 + O(q).
// From here on the plain logarithm of the bracket loses about 1/q units of
// the last place, and both forms agree to within about one on average.
constexpr double kClaytonNearIndependence = 0.5;

// ClaytonHInverse with lu = ln u, when u > 0.
double ClaytonHInverseOfLog(double t, double u, double lu, double q) {
  if (t <= 0.0) return 0.0;
  if (t >= 1.0) return 1.0;
  if (u <= 0.0) return 0.0;
  // v = u B^(-1/q) with the bracket B = (t^(-q/(1+q)) - 1) + u^q, a sum of
  // two positive terms; t^(-q/(1+q)) - 1 = e^a - 1 by its series while a is
  // small, where e^a - 1 would lose the digits of t near 1.
  const double a = -q / (1.0 + q) * std::log(t);
  const double em = a > 0.7 ? std::exp(a) - 1.0 : Expm1Taylor(a);
  const double g = q * lu;  // ln u^q
  double logBracket;
  if (q >= kClaytonNearIndependence || g <= -0.6931471805599453) {
    logBracket = std::log(em + std::exp(g));
  } else {
    // Near independence B = 1 + O(q), and ln B / q keeps its digits only as
    // log1p of (e^a - 1) - (1 - u^q); the second term is below 1/2 here.
    logBracket = std::log1p(em + std::expm1(g));
  }
  return CopulaClamp01(std::exp(lu - logBracket / q));
}

}  // namespace

double ClaytonHInverse(double t, double u, double q) {
  return ClaytonHInverseOfLog(t, u, u > 0.0 ? std::log(u) : 0.0, q);
}

namespace {

// The guards come first: v or t at 0 or 1, and independence (p = 0).
double ClaytonTurnedH(TCopulaTurns turns, double v, double u, double p) {
  if (v == 0.0 || v == 1.0 || p == 0.0) return v;
  return TurnedH(TurnOf(turns, p), ClaytonH, v, u, std::fabs(p));
}

double ClaytonTurnedInverse(TCopulaTurns turns, double t, double u, double p) {
  if (t == 0.0 || t == 1.0 || p == 0.0) return t;
  return TurnedH(TurnOf(turns, p), ClaytonHInverse, t, u, std::fabs(p));
}

TCopulaTurns ClaytonTurnsOf(int type) { return TurnsOfCode(kClaytonFamily, type); }

}  // namespace

double ClaytonVariantH(int type, double v, double u, double p) {
  return ClaytonTurnedH(ClaytonTurnsOf(type), v, u, p);
}

double ClaytonVariantHInverse(int type, double t, double u, double p) {
  return ClaytonTurnedInverse(ClaytonTurnsOf(type), t, u, p);
}

double ClaytonVariantHInverse(int type, double t, double u, double lnU, double p) {
  return ClaytonVariantHInverse(ClaytonTurnsOf(type), t, u, lnU, p);
}

double ClaytonVariantHInverse(TCopulaTurns turns, double t, double u, double lnU, double p) {
  t = CopulaClamp01(t);
  if (t == 0.0 || t == 1.0 || p == 0.0) return t;
  const double q = std::fabs(p);
  switch (TurnOf(turns, p)) {
    case TCopulaTurn::Survival: return 1.0 - ClaytonHInverse(1.0 - t, 1.0 - u, q);
    case TCopulaTurn::Deg90: return ClaytonHInverse(t, 1.0 - u, q);
    case TCopulaTurn::Deg270: return 1.0 - ClaytonHInverseOfLog(1.0 - t, u, lnU, q);
    default: return ClaytonHInverseOfLog(t, u, lnU, q);
  }
}

// The parameter map reaches Kendall's tau 0.9999 at |r| = 1.
constinit const TCopulaFamily kClaytonFamily{
    "Clayton",
    ClaytonThetaFromRank,
    0.0,
    -2.0 * 0.9999 / (1.0 - 0.9999),
    2.0 * 0.9999 / (1.0 - 0.9999),
    "",
    WholeReach,
    {.solved = true, .chain = TCopulaChain::GivenLogU, .vineInverse = true},
    ClaytonTableBuild};
constinit const std::array<TCopulaType, 4> kClaytonTypes =
    TTurnedFamily<ClaytonTurnedInverse, ClaytonTurnedH>::Types(CopulaClayton, &kClaytonFamily);

}  // namespace tesmira
