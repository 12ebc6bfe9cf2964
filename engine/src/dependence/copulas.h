// The thirteen bivariate copula types of a dependence arc (codes 0..12, see
// CopulaFrank... in tesmira/records.h): the map from an arc's rank correlation
// to the copula's own parameter, the conditional distribution function
// h(v | u) = P(V <= v | U = u) and its inverse, which turns a uniform t into
// the child's value v given the parent's value u.
//
//   code  copula                                   parameter p
//   0     Frank                                    FrankThetaFromRank(r)
//   1     diagonal band                            BandWidthFromRank(r) (signed half-width)
//   2     minimum information (tabulated)          r itself (see copula_tables.h)
//   3     elliptical                               r itself
//   4     normal                                   NormalRhoFromRank(r)
//   5..8  Clayton variants                         ClaytonThetaFromRank(r)
//   9..12 Gumbel variants                          GumbelThetaFromRank(r)
//
// Typical use: p = CopulaParameter(type, r) once per arc and run, then
// v = ConditionalInverse(type, p, u, t) per sample. The results are the
// same as recomputing p every time. Nothing here allocates or throws. Each
// family lives in a unit of its own (copula_family.h); the functions here
// that take a type code look the type up on every call, where a sampler
// keeps the type's entry (CopulaTypeOf) for its link.
//
// Rotations of the Clayton and Gumbel variants (q = |p| for Clayton, q = |p|
// for Gumbel with |p| > 1):
//   type  p > 0 (Clayton p >= 0)   p < 0 (Gumbel p < -1)
//   5     Clayton                  rotated 270 degrees
//   6     survival Clayton         rotated 90 degrees
//   7     Clayton                  rotated 90 degrees
//   8     survival Clayton         rotated 270 degrees
//   9     Gumbel                   rotated 270 degrees
//   10    survival Gumbel          rotated 90 degrees
//   11    Gumbel                   rotated 90 degrees
//   12    survival Gumbel          rotated 270 degrees
// where survival: h(v|u) = 1 - hB(1-v | 1-u); 90 degrees: h(v|u) = hB(v | 1-u);
// 270 degrees: h(v|u) = 1 - hB(1-v | u). Clayton puts its tail dependence in
// the lower corner (0,0), Gumbel in the upper corner (1,1); survival moves it
// to the opposite corner, 90 degrees to (1,0) for Clayton and (0,1) for
// Gumbel, 270 degrees to (0,1) for Clayton and (1,0) for Gumbel.
#pragma once

#include <cmath>

#include <cstdint>

#include "dependence/copula_family.h"  // TCopulaTurns
#include "tesmira/record_checks.h"     // kCopulaTypeCount
#include "tesmira/records.h"           // CopulaFrank ... CopulaGumbel

namespace tesmira {

// ---- parameter maps (pure functions of the rank correlation r in [-1, 1]) ----

// Frank theta; 0 for r = 0.
double FrankThetaFromRank(double r);
// Signed half-width w of the diagonal band: 1 for r = 0, 0 for r = 1, -2 for r = -1
// (the marker of the reflected band of width 0, v = 1 - u).
double BandWidthFromRank(double r);
// Product-moment correlation of the normal copula: 2 sin(pi r / 6).
double NormalRhoFromRank(double r);
// Clayton theta whose Spearman rank correlation is |r|, with the sign of r;
// 0 for r = 0 (archimedean_maps.cpp).
double ClaytonThetaFromRank(double r);
// Gumbel theta >= 1 whose Spearman rank correlation is |r|, with the sign of
// r; 1 (independence) for r = 0 (archimedean_maps.cpp).
double GumbelThetaFromRank(double r);
// The building of their tables (TRankMapBuild, copula_family.h).
TRankMapBuild ClaytonTableBuild();
TRankMapBuild GumbelTableBuild();
// The building of the rank map's table of a type code; rows 0 for a map
// without a table, one that has it already and a code outside 0..12.
TRankMapBuild RankMapBuild(int type);

// The parameter p of the table above for the given type; 0 for a code outside 0..12.
double CopulaParameter(int type, double r);

// ---- conditional inverse and conditional distribution ----------------------------

// v = h^-1(t | u) for copula type with parameter p (from CopulaParameter).
// u, t in [0, 1] (values outside are clamped; u or t exactly 0 or 1 are fine).
// The result lies in [0, 1]. Type 2 ignores t and draws from the engine's
// generator on the grid CopulaGrid (copula_tables.h); a code outside 0..12 gives 0.
// Guards: r = 0 gives t for the Frank, band, Clayton and Gumbel types; a Frank
// theta above 37.35 gives u, below -37.35 gives 1 - u; a Gumbel parameter of
// +-1 gives t, one strictly between -1 and 1 gives 0.
double ConditionalInverse(int type, double p, double u, double t);

// The same with the rank correlation r in place of p (the parameter map is
// applied on every call).
double ConditionalInverseFromRank(int type, double r, double u, double t);

// The value ConditionalCdf returns for a floating-point fault, and the value
// that the run uses in its place (the one the fault message announces).
constexpr double kCopulaFault = -20000.0;
constexpr double kCopulaFaultValue = 0.10101010101;

// h(v | u) for copula type with parameter p (from CopulaParameter); for the
// normal type h = NormalCdf((z(v) - rho z(u)) / sqrt(1 - rho^2)). Type 2 and
// codes outside 0..12 give 0. The elliptical h gives 0.9999 above its band and
// 0.0001 below it. When the arithmetic meets a division by zero, an
// overflow or an invalid operation (for example the elliptical copula at u = 0
// or |rho| = 1, or NaN arguments) the result is kCopulaFault and the fault is
// recorded (CopulaFaultPending, CopulaFaultMessage), for example
// "Zero divide detected in function FF_ell(r, x1, x2), assigned value is    0.10".
double ConditionalCdf(int type, double p, double u, double v);

// The fault recorded by the last ConditionalCdf that returned kCopulaFault
// (at most 255 characters), until ClearCopulaFault. The caller hands it on to
// the formula evaluator's error message.
bool CopulaFaultPending();
const char* CopulaFaultMessage();
void ClearCopulaFault();

// ---- the copulas one by one (arguments as above; p is the type's parameter) ----

double FrankH(double v, double u, double theta);
// The Frank h(v | u) = b / (b + c e^(q (u - w))) with b = e^(-q w) - 1 and
// c = e^(-q (1 - w)) - 1, q = |theta|, w = v (for theta < 0: w = 1 - v and
// the complement): FrankH's value at three exponentials instead of five,
// without cancellation (b and c have one sign) or overflow.
double FrankHFast(double v, double u, double theta);
double FrankHInverse(double t, double u, double theta);
double BandH(double v, double u, double w);
double BandHInverse(double t, double u, double w);
double EllipticalH(double v, double u, double rho);
double EllipticalHInverse(double t, double u, double rho);
double NormalH(double v, double u, double rho);
double NormalHInverse(double t, double u, double rho);
// Base Clayton (q > 0) and base Gumbel (q > 1), before rotation.
double ClaytonH(double v, double u, double q);
double ClaytonHInverse(double t, double u, double q);
double GumbelH(double v, double u, double q);
double GumbelHInverse(double t, double u, double q);
// The base Gumbel inverse by the bracketed root finder on [0, 1] (tolerance
// 1e-6; returns t when the search fails). GumbelHInverse solves the same
// equation in a reduced form to full precision (also for t or u within a few
// units of the last place of 1) and is many times faster: its search stops
// once the root is within a few units of the last place, so that -ln h of
// the v it returns is met by a v within 8 units of the last place of ln v
// (scaled by y (1 + mu) where -ln v = y is large), and v lies within 1e-14
// of the root; the digits beyond make no difference to a sample.
double GumbelHInverseBracketed(double t, double u, double q);
// The base Gumbel inverse in logarithms: y = -ln v from T = -ln t and
// x = -ln u (both above 0, q > 1), the numbers GumbelHInverse computes
// between its first logarithms and its last exponential; NaN when the
// search fails (the inverse then gives t).
double GumbelHInverseLogs(double T, double x, double q);
// The same in four lanes at once (lane_math.h), to a few units of the last
// place of GumbelHInverseLogs.
void GumbelHInverseLogsLanes(const double* T, const double* x, double q, double* y);

// A value in a chain of Gumbel inverses, held as v, as -ln v or as both:
// each link takes -ln of the last one's result as it came out, so that an
// unrotated chain takes no exponential and logarithm between its links.
class TGumbelChainValue {
 public:
  static TGumbelChainValue OfValue(double v) { return {v, 0.0, true, false}; }
  static TGumbelChainValue OfLogs(double y) { return {0.0, y, false, true}; }
  bool HasValue() const { return hasV_; }
  bool HasLogs() const { return hasY_; }
  double Value() {
    if (!hasV_) v_ = std::exp(-y_), hasV_ = true;
    return v_;
  }
  double Logs() {
    if (!hasY_) y_ = -std::log(v_), hasY_ = true;
    return y_;
  }

 private:
  TGumbelChainValue(double v, double y, bool hasV, bool hasY)
      : v_(v), y_(y), hasV_(hasV), hasY_(hasY) {}
  double v_, y_;
  bool hasV_, hasY_;
};
// t = ConditionalInverse(type, p, u, t) of a Gumbel variant (type 9..12),
// with t held as above; the same value to within a few units of the last
// place.
void GumbelVariantHInverseStep(int type, double p, double u, TGumbelChainValue& t);
// The rotated variants 5..12 with a signed parameter, guards included.
double ClaytonVariantH(int type, double v, double u, double p);
double ClaytonVariantHInverse(int type, double t, double u, double p);
// The two inverses above given also lnU = ln u (0 < u < 1), for many
// inverses given one u: the same values to the bit, less a logarithm each
// (but for the turns that take 1 - u). The Clayton one clamps t to [0, 1]
// as ConditionalInverse does.
void GumbelVariantHInverseStep(int type, double p, double u, double lnU, TGumbelChainValue& t);
double ClaytonVariantHInverse(int type, double t, double u, double lnU, double p);
// The same with the type's turns (TCopulaType::turns) looked up once by the
// caller, for chains of many links of one type.
void GumbelVariantHInverseStep(TCopulaTurns turns, double p, double u, double lnU,
                               TGumbelChainValue& t);
double ClaytonVariantHInverse(TCopulaTurns turns, double t, double u, double lnU, double p);
// The step above in four lanes at once (one parameter p; u, lnU and t of
// four lanes), for chains run side by side: the values agree with the
// step's to a few units of the last place.
void GumbelVariantHInverseStepLanes(TCopulaTurns turns, double p, const double* u,
                                    const double* lnU, TGumbelChainValue* t);
// Its builds by name, for the test that they give the same bits: the one
// for processors with AVX2 and FMA (false, nothing done, in a build
// without it; the caller checks that the processor has them) and the plain
// one. The program calls the one the processor takes.
bool GumbelVariantHInverseStepLanesAvx2(TCopulaTurns turns, double p, const double* u,
                                        const double* lnU, TGumbelChainValue* t);
void GumbelVariantHInverseStepLanesPlain(TCopulaTurns turns, double p, const double* u,
                                         const double* lnU, TGumbelChainValue* t);

// ---- numeric helpers -------------------------------------------------------------

// The copulas' own normal kit. The engine's other one, InverseNormal,
// InverseNormalDouble and NormalCdfSeries of distributions/special_functions.h,
// serves the distribution types and the normal belief nets (and the normal
// vines sampled as one); this one serves the normal copula's h and its
// inverse and the tree arcs with the normal copula (SampleStep::Normal). The
// two differ in the last digits (this Erfc within 1.2e-7, NormalQuantile
// within 1.2e-9), and those digits decide which quantile a sample falls on:
// tree samples drawn through the other kit differ in about one value in
// 20000 at resolution 10000. Recorded samples stay as they are only with
// this kit, so the copulas keep it.

// Complementary error function (Chebyshev fit, relative error below 1.2e-7).
// Inline, like NormalCdf: the sampling loop takes several a sample.
inline double Erfc(double x) {
  const double z = std::fabs(x);
  const double c = 1.0 / (1.0 + 0.5 * z);
  const double e =
      c *
      std::exp(
          -z * z - 1.26551223 +
          c * (1.00002368 +
               c * (0.37409196 +
                    c * (0.09678418 +
                         c * (-0.18628806 +
                              c * (0.27886807 + c * (-1.13520398 +
                                                     c * (1.48851587 + c * (-0.82215223 +
                                                                            c * 0.17087277)))))))));
  return x >= 0.0 ? e : 2.0 - e;
}
// 0.5 Erfc(-(x - mean) / (sqrt 2 sd)).
inline double NormalCdf(double x, double mean, double sd) {
  return 0.5 * Erfc(-(x - mean) / (std::sqrt(2.0) * sd));
}
// Inverse normal distribution function (rational fit, relative error below
// 1.2e-9); p = 0 gives -3.4e38 and p = 1 gives +3.4e38 whatever mean and sd are.
double NormalQuantile(double p, double mean, double sd);
// The Gumbel copula C(u, v) and its density c(u, v) (0 for q <= 1).
double GumbelCopulaCdf(double u, double v, double q);
double GumbelDensity(double v, double u, double q);

// Bracketed Newton root finder: SafeguardedNewton (special_functions.h) in
// double, with the slope of the bracket's midpoint for every Newton step (the
// bracketed Gumbel inverse's results depend on it). A root of f in [x1, x2] to within xacc,
// with at most 100 passes. f and df receive x and params. Fails (returns
// false, root untouched) when f(x1) and f(x2) do not have strictly opposite
// signs or after the last pass.
using TRootFunction = double (*)(double x, const double* params);
bool FindRootSafe(TRootFunction f, TRootFunction df, const double* params, double x1, double x2,
                  double xacc, double& root);

}  // namespace tesmira
