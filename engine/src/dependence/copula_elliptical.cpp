// The elliptical copula (type 3), whose parameter is the rank correlation
// itself: h, with the faults of its arithmetic, and the inverse.
#include <cmath>
#include <numbers>

#include "dependence/copula_family.h"
#include "dependence/copulas.h"

namespace tesmira {

// With z = u - 0.5, v = sqrt((1 - rho^2)(0.25 - z^2)) sin(pi(t - 0.5)) + rho z + 0.5; e.g. rho =
// 0, u = 0.5 maps t = 1 to v = 1. A negative radicand (u outside [0, 1] or |rho| > 1) gives 0.
double EllipticalHInverse(double t, double u, double rho) {
  const double z = u - 0.5;
  const double s = (1.0 - rho * rho) * (0.25 - z * z);
  if (s < 0.0) return 0.0;
  return std::sqrt(s) * std::sin(std::numbers::pi * (t - 0.5)) + rho * z + 0.5;
}

namespace {

// Inverts that relation: h = asin(d) / pi + 0.5 with d the scaled offset of v, reporting
// arithmetic faults through fault instead of returning NaN or infinity.
double EllipticalHChecked(double v, double u, double rho, TCopulaFault& fault) {
  const double z = u - 0.5;
  const double radicand = (1.0 - rho * rho) * (0.25 - z * z);
  const double numerator = (v - 0.5) - rho * z;
  if (std::isnan(radicand) || std::isnan(numerator) || radicand < 0.0) {
    fault = TCopulaFault::InvalidOp;
    return 0.0;
  }
  // Zero at u = 0 or 1 or |rho| = 1: 0/0 is InvalidOp, anything else over 0 ZeroDivide.
  if (radicand == 0.0) {
    fault = numerator == 0.0 ? TCopulaFault::InvalidOp : TCopulaFault::ZeroDivide;
    return 0.0;
  }
  const double d = numerator / std::sqrt(radicand);
  if (std::isinf(d)) {
    fault = TCopulaFault::Overflow;
    return 0.0;
  }
  // Values of d beyond ±1 are pinned to 0.9999 and 0.0001, not to 1 and 0.
  if (d >= 1.0) return 0.9999;
  if (d <= -1.0) return 0.0001;
  return std::asin(d) / std::numbers::pi + 0.5;
}

}  // namespace

// Any fault becomes the single value kCopulaFault.
double EllipticalH(double v, double u, double rho) {
  TCopulaFault fault = TCopulaFault::None;
  const double h = EllipticalHChecked(v, u, rho, fault);
  return fault == TCopulaFault::None ? h : kCopulaFault;
}

constinit const TCopulaFamily kEllipticalFamily{
    "elliptical", RankItself, 0.0,        -1.0,
    1.0,          "ell",      WholeReach, {.solved = true, .vineInverse = true},
    nullptr};
constinit const TCopulaType kEllipticalType{
    CopulaElliptical,   &kEllipticalFamily, {},
    EllipticalHInverse, EllipticalHChecked, CopulaElliptical};

}  // namespace tesmira
