// The Gumbel copula and its turns (types 9..12): the copula, its density,
// the base h and inverse for q > 1 (the inverse also in logarithms, for
// chains of inverses, and by the bracketed root finder), and the four type
// codes, each a turn for a parameter above 1 and a turn for one below -1.
// The rank map is in archimedean_maps.cpp.
#include <algorithm>
#include <cmath>
#include <limits>

#include "dependence/copula_family.h"
#include "dependence/copulas.h"
#include "dependence/lane_math.h"

namespace tesmira {

double GumbelCopulaCdf(double u, double v, double q) {
  const double s = std::pow(-std::log(u), q) + std::pow(-std::log(v), q);
  return std::exp(-std::pow(s, 1.0 / q));
}

double GumbelDensity(double v, double u, double q) {
  if (q <= 1.0) return 0.0;
  const double lu = -std::log(u), lv = -std::log(v);
  const double s = std::pow(lu, q) + std::pow(lv, q);
  const double c = std::exp(-std::pow(s, 1.0 / q));
  return c * std::pow(s, (1.0 - 2.0 * q) / q) * std::pow(lv, q) * std::pow(lu, q - 1.0) *
         (1.0 - q - std::pow(s, 1.0 / q)) / (v * u * std::log(v));
}

// With x = -ln u, y = -ln v and w = (x^q + y^q)^(1/q):
// h(v | u) = exp(x - w + (q - 1)(ln x - ln w)).
double GumbelH(double v, double u, double q) {
  if (u == 0.0) return v;
  if (v <= 0.0) return 0.0;
  if (v >= 1.0) return 1.0;
  if (u >= 1.0) return 0.0;
  const double x = -std::log(u), y = -std::log(v);
  const double big = std::max(x, y), small = std::min(x, y);
  const double logW =
      std::log(big) + std::log1p(std::exp(q * (std::log(small) - std::log(big)))) / q;
  const double w = std::exp(logW);
  return CopulaClamp01(std::exp(x - w + (q - 1.0) * (std::log(x) - logW)));
}

namespace {

// e^m - 1 for 0 <= m <= 0.1 from its Taylor series to m^10 (relative error
// below 3e-18): the digits that e^m - 1 loses for small m, without a call.
double Expm1Small(double m) {
  const double m2 = m * m, m4 = m2 * m2;
  const double p01 = 1.0 + m * (1.0 / 2), p23 = 1.0 / 6 + m * (1.0 / 24);
  const double p45 = 1.0 / 120 + m * (1.0 / 720), p67 = 1.0 / 5040 + m * (1.0 / 40320);
  const double p89 = 1.0 / 362880 + m * (1.0 / 3628800);
  return m * ((p01 + m2 * p23) + m4 * ((p45 + m2 * p67) + m4 * p89));
}

// ln(sinh(h) / h) for 0 <= h <= 1/2, as a series in g = h^2 (coefficients
// 2^2k B_2k / (2k (2k)!), to g^10; error below 3e-19). With h = s / 2 it is
// ln((e^s - 1) / s) - s / 2.
double LogSinhcOverH(double g) {
  const double g2 = g * g, g4 = g2 * g2;
  const double c1 = 1.0 / 6, c2 = -1.0 / 180, c3 = 1.0 / 2835, c4 = -1.0 / 37800, c5 = 1.0 / 467775,
               c6 = -691.0 / 3831077250, c7 = 2.0 / 127702575, c8 = -3617.0 / 2605132530000,
               c9 = 43867.0 / 350813659321125, c10 = -174611.0 / 15313294652906250;
  const double low = (c1 + g * c2) + g2 * (c3 + g * c4);
  const double mid = (c5 + g * c6) + g2 * (c7 + g * c8);
  return g * (low + g4 * (mid + g4 * (c9 + g * c10)));
}

// The root d of d + b (e^d - 1 - d) = n for 0 <= b <= 1, from its inverse
// series to n^7 (coefficients A_k polynomial in b; error about |n|^8 / 8).
inline double GumbelInverseSeries(double n, double b) {
  const double b2 = b * b, b4 = b2 * b2;
  const double A2 = -0.5 * b;
  const double A3 = b * (0.5 * b - 1.0 / 6);
  const double A4 = b * ((-1.0 / 24 + b * (5.0 / 12)) - 0.625 * b2);
  const double A5 = b * ((-1.0 / 120 + b * (5.0 / 24)) + b2 * (-0.875 + 0.875 * b));
  const double A6 =
      b * ((-1.0 / 720 + b * (7.0 / 90)) + b2 * (-49.0 / 72 + 1.75 * b) - b4 * (21.0 / 16));
  const double A7 = b * ((-1.0 / 5040 + b * (17.0 / 720)) + b2 * (-137.0 / 360 + 1.875 * b) +
                         b4 * (-55.0 / 16 + b * (33.0 / 16)));
  const double n2 = n * n, n4 = n2 * n2;
  return n + n2 * ((A2 + n * A3) + n2 * (A4 + n * A5) + n4 * (A6 + n * A7));
}

// The same root d of a d + B (e^d - 1) = N written with R = B + N, which is
// known before B: then d solves (1 - N/R) e^d + (a/R) d = 1, and its series in
// m = N / (a + R) has coefficients c_k polynomial in r = R / (a + R) alone, so
// they can be evaluated while e^mu is still being computed. For r in [0, 1]
// they are largest at r = 0, where c_k = k^(k-1) / k!; to m^8 the error is
// below 119 |m|^9, below 2e-17 for the steps a single pass accepts.
struct TEarlySeries {
  double c2, c3, c4, c5, c6, c7, c8;
};

inline TEarlySeries EarlySeriesCoefficients(double r) {
  const double r2 = r * r, r4 = r2 * r2;
  const double c2 = (1.0 + r * (-1.0 / 2));
  const double c3 = (((3.0 / 2) + r * (-5.0 / 3)) + r2 * (1.0 / 2));
  const double c4 = (((8.0 / 3) + r * (-113.0 / 24)) + r2 * ((35.0 / 12) + r * (-5.0 / 8)));
  const double c5 = ((((125.0 / 24) + r * (-763.0 / 60)) + r2 * ((145.0 / 12) + r * (-21.0 / 4))) +
                     r4 * (7.0 / 8));
  const double c6 =
      ((((54.0 / 5) + r * (-24337.0 / 720)) + r2 * ((15673.0 / 360) + r * (-2065.0 / 72))) +
       r4 * ((77.0 / 8) + r * (-21.0 / 16)));
  const double c7 =
      ((((16807.0 / 720) + r * (-75011.0 / 840)) + r2 * ((6989.0 / 48) + r * (-23221.0 / 180))) +
       r4 * (((1045.0 / 16) + r * (-143.0 / 8)) + r2 * (33.0 / 16)));
  const double c8 = ((((16384.0 / 315) + r * (-9492289.0 / 40320)) +
                      r2 * ((1042239.0 / 2240) + r * (-597859.0 / 1152))) +
                     r4 * (((101387.0 / 288) + r * (-18557.0 / 128)) +
                           r2 * ((2145.0 / 64) + r * (-429.0 / 128))));
  return {c2, c3, c4, c5, c6, c7, c8};
}

inline double EarlySeries(double m, const TEarlySeries& c) {
  const double m2 = m * m, m4 = m2 * m2;
  const double low = (c.c2 + m * c.c3) + m2 * (c.c4 + m * c.c5);
  const double high = (c.c6 + m * c.c7) + m2 * c.c8;
  return m + m2 * (low + m4 * high);
}

// The equation for mu below: f(mu) = x (e^mu - 1) + a mu - T with a = q - 1.
struct TGumbelEquation {
  double x, T, a;
};

// Beyond the Pade form's reach: the smaller of two starts right of the root,
// the root with e^mu - 1 replaced by mu + mu^2 / 2 and ln(1 + T/x) (which also
// keeps e^mu finite), then one Newton step from it. Where the exponential term
// dominates the slope the step is taken on mu = ln(1 + (T - a mu) / x), nearly
// linear there; elsewhere on f itself. Both functions are convex and rising,
// so the step stays right of the root.
inline double GumbelFarStart(const TGumbelEquation& f) {
  const double x = f.x, T = f.T, a = f.a;
  const double s = x + a;
  const double upper =
      std::min(2.0 * T / (s + std::sqrt(s * s + 2.0 * x * T)), std::log(1.0 + T / x));
  const double xe = x + T - a * upper;  // x e^mu at the root if the root were at upper
  if (xe >= a) return upper - (upper - std::log(xe / x)) / (1.0 + a / xe);
  const double e = std::exp(upper);
  return upper - (x * (e - 1.0) + a * upper - T) / (x * e + a);
}

// The root with e^mu - 1 replaced by its Pade form mu / (1 - mu / 2), then one
// Newton step towards the root with the finer Pade form
// e^mu - 1 = 12 mu / (12 - 6 mu + mu^2), that is towards the root of the cubic
// 12 x mu + (a mu - T)(12 - 6 mu + mu^2); mostly within 3e-3 of the root.
inline double GumbelPadeStart(const TGumbelEquation& f) {
  const double x = f.x, T = f.T, a = f.a;
  const double b = x + a + 0.5 * T;
  const double mu = 2.0 * T / (b + std::sqrt(b * b - 2.0 * a * T));
  const double d = 12.0 - 6.0 * mu + mu * mu;
  const double g = a * mu - T;
  const double cubic = 12.0 * x * mu + g * d;
  const double slope = 12.0 * x + a * d + g * (2.0 * mu - 6.0);
  const double next = mu - cubic / slope;
  return next > 0.0 && next <= 2.0 ? next : mu;
}

// The start of the search. Its region is told apart on x and T alone, so that
// the branch is settled before the divisions and roots of the starts:
// n0 = T / (a + x) at most 0.6 for the series, the root above 1.5
// (f(1.5) = x (e^1.5 - 1) + 1.5 a < T) for the far start, the Pade start
// between: up to 1.5 it still leaves a single pass, and it takes no logarithm.
inline double GumbelStart(const TGumbelEquation& f) {
  if (f.T <= 0.6 * (f.a + f.x)) {
    const double atZero = 1.0 / (f.a + f.x);
    return GumbelInverseSeries(f.T * atZero, f.x * atZero);
  }
  if (f.T > 3.481689070338065 * f.x + 1.5 * f.a) return GumbelFarStart(f);
  return GumbelPadeStart(f);
}

// What the end takes from the start mu0: ln s0 or e^-s0 (s0 = q mu0), computed
// alongside the pass and carried to the root by series when one pass
// suffices. Which of the two is again told on x and T: the root is at most 1/q
// where f(1/q) >= 0, with e^(1/q) - 1 from its series to the fifth power
// (within 0.15 %); the carried forms hold a little beyond s = 1 either way.
struct TGumbelStart {
  double mu0;
  bool below;      // s at most 1 at the root
  double atStart;  // ln s0 when below, else e^-s0
  double inv0;     // 1 / mu0
};

inline TGumbelStart GumbelStartValues(const TGumbelEquation& f, double q, double iq, double mu0) {
  const double s0 = q * mu0;
  const double expm1Iq =
      iq * (1.0 + iq * (0.5 + iq * (1.0 / 6 + iq * (1.0 / 24 + iq * (1.0 / 120)))));
  const bool below = f.T <= f.x * expm1Iq + f.a * iq;
  const double atStart = below ? std::log(s0) : std::exp(-s0);
  return {mu0, below, atStart, 1.0 / mu0};
}

// The search for the root: mu, the last step and the passes taken.
struct TGumbelSearch {
  double mu;
  double last = 1.0;
  int passes = 0;
};

// The first pass by the early series: with R = x + T - a mu0 its coefficients
// are under way while e^mu0 is computed. The root is at most 0.1 where
// f(0.1) >= 0 (e^0.1 - 1 = 0.105170...); there the series of e^mu - 1 serves
// up to 0.105 (error below 5e-18), elsewhere up to 0.1. No pass when the
// start is too far off for the series.
// expMu0() gives e^mu0 (asked only above 0.1).
template <class ExpOfStart>
inline void GumbelFirstPass(const TGumbelEquation& f, TGumbelSearch& search, ExpOfStart expMu0) {
  const double x = f.x, T = f.T, a = f.a, mu0 = search.mu;
  const bool small = T <= 0.10517091807564763 * x + 0.1 * a;
  const double R = x + (T - a * mu0);
  const double iR = 1.0 / (a + R);
  const TEarlySeries c = EarlySeriesCoefficients(R * iR);
  const double e = (small ? mu0 <= 0.105 : mu0 <= 0.1) ? Expm1Small(mu0) : expMu0() - 1.0;
  const double m = ((T - x * e) - a * mu0) * iR;
  if (R > 0.0 && std::fabs(m) <= 0.1) {
    search.passes = 1;
    search.last = EarlySeries(m, c);
    search.mu += search.last;
  }
}

// Further passes while the last step was large (or the start far off). After
// a step below 8e-3 min(mu, 1) the error of y is of the order (8e-3)^8 / 8 or
// below (y grows like e^mu for large mu and like mu^(1/q) for small mu).
inline void GumbelFurtherPasses(const TGumbelEquation& f, TGumbelSearch& search) {
  const double x = f.x, T = f.T, a = f.a;
  double& mu = search.mu;
  for (int i = 0; i < 50 && std::fabs(search.last) > 8e-3 * std::min(mu, 1.0); ++i) {
    ++search.passes;
    // e^mu - 1; from 0.1 on the plain exponential loses no digit that matters.
    const double e = mu > 0.1 ? std::exp(mu) - 1.0 : Expm1Small(mu);
    const double B = x * (e + 1.0);
    const double i1 = 1.0 / (a + B);
    const double n = (T - x * e - a * mu) * i1;
    if (!(std::fabs(n) <= 0.1)) {
      // Far from the root: a Newton step, never more than 1 upwards.
      mu += std::min(n, 1.0);
      if (std::isnan(mu)) break;
      search.last = 1.0;
      continue;
    }
    search.last = GumbelInverseSeries(n, B * i1);
    mu += search.last;
  }
}

// ln(y / x) = ln(e^s - 1) / q with s = q mu at the root: for s <= 1 as
// ln s + s / 2 + ln(sinh(s/2) / (s/2)), one logarithm and no cancellation;
// above, s + ln(1 - e^-s). After a single pass the start's ln s0 or e^-s0 is
// carried to s by series instead of a call.
inline double GumbelLogY(const TGumbelSearch& search, const TGumbelStart& start, double q,
                         double iq) {
  const double mu = search.mu;
  const double s = q * mu;
  const double d = mu - start.mu0;
  if (s > 1.0) {
    // e^-s = e^-s0 e^-(s - s0), the second factor from its series while
    // s - s0 is below 1e-3 (error below 1e-17).
    const double h = q * d;
    const double z =
        search.passes == 1 && !start.below && std::fabs(h) <= 1e-3
            ? start.atStart * (1.0 - h * (1.0 - h * (0.5 - h * (1.0 / 6 - h * (1.0 / 24)))))
            : std::exp(-s);
    return mu + std::log(1.0 - z) * iq;
  }
  // ln s = ln s0 + ln(1 + w) with w = d / mu0, from its series while |w| is
  // at most 3e-3 (error below 4e-19).
  const double w = d * start.inv0;
  double logS;
  if (search.passes == 1 && start.below && std::fabs(w) <= 3e-3) {
    const double w2 = w * w, w4 = w2 * w2;
    logS = start.atStart +
           (w * (1.0 - 0.5 * w) + w2 * w * (1.0 / 3 - 0.25 * w) + w4 * w * (0.2 - w * (1.0 / 6)));
  } else {
    logS = std::log(s);
  }
  return (logS + 0.5 * s + LogSinhcOverH(0.25 * s * s)) * iq;
}

}  // namespace

// With x = -ln u, y = -ln v and w = (x^q + y^q)^(1/q) = x e^mu (mu >= 0),
// h(v | u) = t reads f(mu) = x (e^mu - 1) + (q - 1) mu - T = 0 with T = -ln t,
// an increasing convex function of mu, and then y = x (e^(q mu) - 1)^(1/q).
// Measuring w from x keeps the digits of t near 1 (through T) and of u near 1
// (through x).
//
// From mu, the correction d solves (q - 1) d + B (e^d - 1) = -f(mu) with
// B = x e^mu exactly; in the Newton step n = -f(mu) / (q - 1 + B) and the share
// b = B / (q - 1 + B) it reads d + b (e^d - 1 - d) = n, whose inverse series
// d = n + A2 n^2 + ... + A7 n^7 has coefficients A_k polynomial in b. Taken to
// the seventh power it leaves an error of the eighth order, so one exponential
// per pass (none below mu = 0.1) and mostly a single pass. The first pass
// takes the same root from quantities known before e^mu (EarlySeries), so
// that its series is ready when the exponential is. From mu = 0 the
// same series is the start while n = T / (q - 1 + x) is at most 0.6 (then
// within 3e-3 mu of the root); beyond, the start is the root with e^mu - 1
// replaced by its Pade form mu / (1 - mu / 2) while the root is below 1.5.
//
// Then ln(e^s - 1) with s = q mu: for s <= 1 as ln s + s / 2 + ln(sinh(s/2) /
// (s/2)), one logarithm and no cancellation; above, s + ln(1 - e^-s).
double GumbelHInverse(double t, double u, double q) {
  if (u == 0.0) return t;
  if (t <= 0.0) return 0.0;
  if (t >= 1.0) return 1.0;
  if (u >= 1.0) return 1.0;  // all mass at v = 1
  if (!(q > 1.0)) return t;  // independence (and no Gumbel parameter below it)
  const double y = GumbelHInverseLogs(-std::log(t), -std::log(u), q);
  if (std::isnan(y)) return t;
  return CopulaClamp01(std::exp(-y));
}

double GumbelHInverseLogs(double T, double x, double q) {
  const TGumbelEquation f{x, T, q - 1.0};
  TGumbelSearch search{GumbelStart(f)};
  const double iq = 1.0 / q;
  const TGumbelStart start = GumbelStartValues(f, q, iq, search.mu);
  GumbelFirstPass(f, search, [&] { return std::exp(search.mu); });
  GumbelFurtherPasses(f, search);
  if (std::isnan(search.mu)) return search.mu;
  if (search.mu <= 0.0) return 0.0;
  return f.x * std::exp(GumbelLogY(search, start, q, iq));
}

namespace {

// The guards come first: v or t at 0 or 1, independence (p = 1 or -1), and
// a parameter strictly between -1 and 1, which is none of Gumbel's.
double GumbelTurnedH(TCopulaTurns turns, double v, double u, double p) {
  if (v == 0.0 || v == 1.0) return v;
  if (p == 1.0 || p == -1.0) return v;  // independence, whichever the sign
  if (p > -1.0 && p < 1.0) return 0.0;  // not a Gumbel parameter
  return TurnedH(TurnOf(turns, p), GumbelH, v, u, std::fabs(p));
}

double GumbelTurnedInverse(TCopulaTurns turns, double t, double u, double p) {
  if (t == 0.0 || t == 1.0) return t;
  if (p == 1.0 || p == -1.0) return t;
  if (p > -1.0 && p < 1.0) return 0.0;
  // The turns as flips of t (and the result) and of u, chosen without a
  // branch per turn: the draw's one path whatever the variant.
  const TCopulaTurn turn = TurnOf(turns, p);
  const bool flipT = TurnFlipsT(turn);
  const bool flipU = TurnFlipsU(turn);
  const double v = GumbelHInverse(flipT ? 1.0 - t : t, flipU ? 1.0 - u : u, std::fabs(p));
  return flipT ? 1.0 - v : v;
}

TCopulaTurns GumbelTurnsOf(int type) { return TurnsOfCode(kGumbelFamily, type); }

}  // namespace

void GumbelVariantHInverseStep(int type, double p, double u, TGumbelChainValue& t) {
  GumbelVariantHInverseStep(type, p, u, std::numeric_limits<double>::quiet_NaN(), t);
}

void GumbelVariantHInverseStep(int type, double p, double u, double lnU, TGumbelChainValue& t) {
  GumbelVariantHInverseStep(GumbelTurnsOf(type), p, u, lnU, t);
}

namespace {

// A chain value strictly between 0 and 1: the steps leave one at 0 or 1 as it
// is, as the variants' inverse (GumbelTurnedInverse) leaves it.
bool GumbelChainInside(TGumbelChainValue& t) {
  return t.HasValue() ? t.Value() > 0.0 && t.Value() < 1.0
                      : t.Logs() > 0.0 && !std::isinf(t.Logs());
}

}  // namespace

void GumbelVariantHInverseStep(TCopulaTurns turns, double p, double u, double lnU,
                               TGumbelChainValue& t) {
  if (!GumbelChainInside(t) || p == 1.0 || p == -1.0) return;
  if (p > -1.0 && p < 1.0) {  // not a Gumbel parameter
    t = TGumbelChainValue::OfValue(0.0);
    return;
  }
  const TCopulaTurn turn = TurnOf(turns, p);
  const bool flipT = TurnFlipsT(turn);
  const bool flipU = TurnFlipsU(turn);
  // -ln of the base inverse's t.
  const double T = flipT ? -std::log(1.0 - t.Value()) : t.Logs();
  u = CopulaClamp01(u);
  const double uu = flipU ? 1.0 - u : u;
  double y;  // -ln of the base inverse's result
  if (uu == 0.0)
    y = T;
  else if (uu >= 1.0)
    y = 0.0;
  else {
    y = GumbelHInverseLogs(T, flipU || std::isnan(lnU) ? -std::log(uu) : -lnU, std::fabs(p));
    if (std::isnan(y)) y = T;
  }
  t = flipT ? TGumbelChainValue::OfValue(1.0 - std::exp(-y)) : TGumbelChainValue::OfLogs(y);
}

// The four-lane calls' bodies, inlined into each build of them (for AVX2 and
// FMA, and plain), so that every build computes the same steps.
namespace {

// GumbelHInverseLogsLanes: GumbelHInverseLogs in four lanes side by side: the same start and
// passes, the lanes' exponentials and logarithms taken together (lane_math.h), and the end's ln s
// or e^-s taken afresh rather than carried from the start. The values agree with GumbelHInverseLogs
// to a few units of the last place.
[[gnu::always_inline]] inline void HInverseLogsLanes(const double* T, const double* x, double q,
                                                     double* y) {
  const double iq = 1.0 / q;
  TGumbelEquation f[4];
  TGumbelSearch search[4];
  double mu0[4], e[4];
  for (int n = 0; n < 4; ++n) {
    f[n] = {x[n], T[n], q - 1.0};
    search[n].mu = mu0[n] = GumbelStart(f[n]);
  }
  lane_math::ExpLanes(mu0, e);
  for (int n = 0; n < 4; ++n) {
    GumbelFirstPass(f[n], search[n], [&] { return e[n]; });
    GumbelFurtherPasses(f[n], search[n]);
  }
  // ln(y / x) = ln(e^s - 1) / q with s = q mu, as GumbelLogY takes it.
  double s[4], negS[4], z[4], arg[4], logs[4], logY[4];
  for (int n = 0; n < 4; ++n) {
    s[n] = q * search[n].mu;
    negS[n] = -s[n];
  }
  lane_math::ExpLanes(negS, z);
  for (int n = 0; n < 4; ++n) arg[n] = s[n] > 1.0 ? 1.0 - z[n] : s[n];
  lane_math::LogLanes(arg, logs);
  for (int n = 0; n < 4; ++n)
    logY[n] = s[n] > 1.0 ? search[n].mu + logs[n] * iq
                         : (logs[n] + 0.5 * s[n] + LogSinhcOverH(0.25 * s[n] * s[n])) * iq;
  lane_math::ExpLanes(logY, e);
  for (int n = 0; n < 4; ++n) {
    const double mu = search[n].mu;
    y[n] = std::isnan(mu) ? mu : mu <= 0.0 ? 0.0 : x[n] * e[n];
  }
}

// GumbelVariantHInverseStepLanes: GumbelVariantHInverseStep in four lanes
// (one parameter, so one turn for all), by HInverseLogsLanes and the lanes' exponentials and
// logarithms taken together.
[[gnu::always_inline]] inline void VariantHInverseStepLanes(TCopulaTurns turns, double p,
                                                            const double* u, const double* lnU,
                                                            TGumbelChainValue* t) {
  if (p == 1.0 || p == -1.0) return;  // independence: every lane as it is
  bool live[4];
  for (int n = 0; n < 4; ++n) live[n] = GumbelChainInside(t[n]);
  if (p > -1.0 && p < 1.0) {  // not a Gumbel parameter
    for (int n = 0; n < 4; ++n)
      if (live[n]) t[n] = TGumbelChainValue::OfValue(0.0);
    return;
  }
  const TCopulaTurn turn = TurnOf(turns, p);
  const bool flipT = TurnFlipsT(turn);
  const bool flipU = TurnFlipsU(turn);
  double in[4], out[4], T[4], X[4], uu[4], y[4];
  // -ln of the base inverse's t, from the lanes' values or logarithms.
  if (flipT) {
    bool ask = false;
    for (int n = 0; n < 4; ++n) {
      ask = ask || (live[n] && !t[n].HasValue());
      in[n] = live[n] && !t[n].HasValue() ? -t[n].Logs() : 0.0;
    }
    if (ask) lane_math::ExpLanes(in, out);
    for (int n = 0; n < 4; ++n)
      in[n] = !live[n] ? 0.5 : 1.0 - (t[n].HasValue() ? t[n].Value() : out[n]);
    lane_math::LogLanes(in, T);
    for (double& v : T) v = -v;
  } else {
    bool ask = false;
    for (int n = 0; n < 4; ++n) {
      ask = ask || (live[n] && !t[n].HasLogs());
      in[n] = live[n] && !t[n].HasLogs() ? t[n].Value() : 0.5;
    }
    if (ask) lane_math::LogLanes(in, out);
    for (int n = 0; n < 4; ++n) T[n] = !live[n] ? 1.0 : t[n].HasLogs() ? t[n].Logs() : -out[n];
  }
  // x = -ln of the base inverse's u, for the lanes the inverse is taken in
  // (the others get 1 for x and T).
  bool ask = false, inside[4];
  for (int n = 0; n < 4; ++n) {
    const double c = CopulaClamp01(u[n]);
    uu[n] = flipU ? 1.0 - c : c;
    inside[n] = live[n] && uu[n] > 0.0 && uu[n] < 1.0;
    const bool take = inside[n] && (flipU || std::isnan(lnU[n]));
    ask = ask || take;
    in[n] = take ? uu[n] : 0.5;
  }
  if (ask) lane_math::LogLanes(in, out);
  double Tin[4];
  for (int n = 0; n < 4; ++n) {
    X[n] = !inside[n] ? 1.0 : flipU || std::isnan(lnU[n]) ? -out[n] : -lnU[n];
    Tin[n] = inside[n] ? T[n] : 1.0;
  }
  HInverseLogsLanes(Tin, X, std::fabs(p), y);
  for (int n = 0; n < 4; ++n) {
    if (uu[n] == 0.0)
      y[n] = T[n];
    else if (uu[n] >= 1.0)
      y[n] = 0.0;
    else if (std::isnan(y[n]))
      y[n] = T[n];
  }
  if (flipT) {
    for (int n = 0; n < 4; ++n) in[n] = -y[n];
    lane_math::ExpLanes(in, out);
  }
  for (int n = 0; n < 4; ++n)
    if (live[n])
      t[n] = flipT ? TGumbelChainValue::OfValue(1.0 - out[n]) : TGumbelChainValue::OfLogs(y[n]);
}

}  // namespace

LANE_MATH_CLONES void GumbelHInverseLogsLanes(const double* T, const double* x, double q,
                                              double* y) {
  HInverseLogsLanes(T, x, q, y);
}

LANE_MATH_CLONES void GumbelVariantHInverseStepLanes(TCopulaTurns turns, double p, const double* u,
                                                     const double* lnU, TGumbelChainValue* t) {
  VariantHInverseStepLanes(turns, p, u, lnU, t);
}

#ifdef LANE_MATH_AVX2_FMA
LANE_MATH_AVX2_FMA bool GumbelVariantHInverseStepLanesAvx2(TCopulaTurns turns, double p,
                                                           const double* u, const double* lnU,
                                                           TGumbelChainValue* t) {
  VariantHInverseStepLanes(turns, p, u, lnU, t);
  return true;
}
#else
bool GumbelVariantHInverseStepLanesAvx2(TCopulaTurns, double, const double*, const double*,
                                        TGumbelChainValue*) {
  return false;
}
#endif

void GumbelVariantHInverseStepLanesPlain(TCopulaTurns turns, double p, const double* u,
                                         const double* lnU, TGumbelChainValue* t) {
  VariantHInverseStepLanes(turns, p, u, lnU, t);
}

namespace {

// params: q, u, t.
double GumbelRootFunction(double x, const double* params) {
  return GumbelTurnedH(kGumbelTypes[0].turns, x, params[1], params[0]) - params[2];
}
double GumbelRootDerivative(double x, const double* params) {
  return GumbelDensity(x, params[1], params[0]);
}

}  // namespace

double GumbelHInverseBracketed(double t, double u, double q) {
  if (u == 0.0) return t;
  const double params[3] = {q, u, t};
  double root = t;
  if (!FindRootSafe(GumbelRootFunction, GumbelRootDerivative, params, 0.0, 1.0, 1e-6, root))
    return t;
  return root;
}

// The parameter map reaches Kendall's tau 0.9999 at |r| = 1.
constinit const TCopulaFamily kGumbelFamily{
    "Gumbel",
    GumbelThetaFromRank,
    1.0,
    -1.0 / (1.0 - 0.9999),
    1.0 / (1.0 - 0.9999),
    "",
    WholeReach,
    {.solved = true, .chain = TCopulaChain::HeldLogs, .vineInverse = true},
    GumbelTableBuild};
constinit const std::array<TCopulaType, 4> kGumbelTypes =
    TTurnedFamily<GumbelTurnedInverse, GumbelTurnedH>::Types(CopulaGumbel, &kGumbelFamily);

}  // namespace tesmira
