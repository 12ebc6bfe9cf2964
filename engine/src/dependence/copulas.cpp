// The type codes' table and the functions of copulas.h that take a type
// code, forwarded to the families' units (copula_family.h); the faults of the
// conditional distribution; the copulas' numeric helpers.
#include "dependence/copulas.h"

#include <cmath>
#include <cstdio>

#include "dependence/copula_family.h"
#include "distributions/special_functions.h"

namespace tesmira {

namespace {

// 3.4 times the single-precision value of 1e38: the normal quantile at 0 and 1.
const double kQuantileInfinity = 3.4 * static_cast<double>(1e38f);

// ---- floating-point faults of the conditional distribution ----

char FaultMessage[256] = "";
// FaultPending is set by RecordFault and cleared only by ClearCopulaFault, so a fault stays
// pending across later Cdf calls that succeed, while each new fault overwrites the message.
bool FaultPending = false;

// TCopulaFault::None and InvalidOp both fall to the default text; RecordFault is only reached with
// a fault other than None, so None never appears in a message.
const char* FaultText(TCopulaFault f) {
  switch (f) {
    case TCopulaFault::ZeroDivide: return "Zero divide";
    case TCopulaFault::Overflow: return "Floating point overflow";
    default: return "Invalid floating point operation";
  }
}

// snprintf cuts the text to the 256-byte buffer, so the message holds at most 255 characters;
// faultWord is the family's own word placed after "FF_".
void RecordFault(TCopulaFault fault, const TCopulaFamily& family) {
  // The announced value 0.10101010101 written with width 6 and 2 decimals.
  std::snprintf(FaultMessage, sizeof FaultMessage,
                "%s detected in function FF_%s(r, x1, x2), assigned value is    0.10",
                FaultText(fault), family.faultWord);
  FaultPending = true;
}

// The entries of the type codes 0..12.
constinit const TCopulaType* const kTypes[kCopulaTypeCount] = {
    &kFrankType,       &kBandType,        &kMinInfoType,     &kEllipticalType,  &kNormalType,
    &kClaytonTypes[0], &kClaytonTypes[1], &kClaytonTypes[2], &kClaytonTypes[3], &kGumbelTypes[0],
    &kGumbelTypes[1],  &kGumbelTypes[2],  &kGumbelTypes[3]};

}  // namespace

bool CopulaFaultPending() { return FaultPending; }
const char* CopulaFaultMessage() { return FaultMessage; }
void ClearCopulaFault() {
  FaultPending = false;
  FaultMessage[0] = '\0';
}

// ---- the type codes -------------------------------------------------------------

const TCopulaType* CopulaTypeOf(int code) { return ValidCopulaType(code) ? kTypes[code] : nullptr; }

// Gives the table's turns only when the code names a type of this very family; a code of another
// family, or one outside 0..12 (CopulaTypeOf gives null), falls back to the pair {None, Deg90}.
TCopulaTurns TurnsOfCode(const TCopulaFamily& family, int code) {
  const TCopulaType* type = CopulaTypeOf(code);
  if (type != nullptr && type->family == &family) return type->turns;
  return {TCopulaTurn::None, TCopulaTurn::Deg90};
}

// NaN arguments are reported as an invalid operation without calling h. Note that h takes v before
// u. A non-finite result that h did not flag itself is classed here: NaN as InvalidOp, an infinity
// as Overflow. Every fault is recorded and answered with kCopulaFault, and a type without h gives
// 0 with no fault recorded.
double TCopulaType::Cdf(double p, double u, double v) const {
  if (h == nullptr) return 0.0;
  TCopulaFault fault = TCopulaFault::None;
  double value = 0.0;
  if (std::isnan(p) || std::isnan(u) || std::isnan(v)) {
    fault = TCopulaFault::InvalidOp;
  } else {
    value = h(v, u, p, fault);
    if (fault == TCopulaFault::None && !std::isfinite(value))
      fault = std::isnan(value) ? TCopulaFault::InvalidOp : TCopulaFault::Overflow;
  }
  if (fault != TCopulaFault::None) {
    RecordFault(fault, *family);
    return kCopulaFault;
  }
  return value;
}

// The type is looked up on every call; an unknown code gives 0 rather than a fault.
double CopulaParameter(int type, double r) {
  const TCopulaType* entry = CopulaTypeOf(type);
  return entry != nullptr ? entry->family->parameter(r) : 0.0;
}

double ConditionalInverse(int type, double p, double u, double t) {
  const TCopulaType* entry = CopulaTypeOf(type);
  return entry != nullptr ? entry->Inverse(p, u, t) : 0.0;
}

// The parameter map runs again on every call; the result equals CopulaParameter followed by
// ConditionalInverse.
double ConditionalInverseFromRank(int type, double r, double u, double t) {
  return ConditionalInverse(type, CopulaParameter(type, r), u, t);
}

double ConditionalCdf(int type, double p, double u, double v) {
  const TCopulaType* entry = CopulaTypeOf(type);
  return entry != nullptr ? entry->Cdf(p, u, v) : 0.0;
}

// ---- numeric helpers ---------------------------------------------------------

double NormalQuantile(double p, double mean, double sd) {
  static constexpr double a[6] = {-3.969683028665376e+01, 2.209460984245205e+02,
                                  -2.759285104469687e+02, 1.383577518672690e+02,
                                  -3.066479806614716e+01, 2.506628277459239e+00};
  static constexpr double b[5] = {-5.447609879822406e+01, 1.615858368580409e+02,
                                  -1.556989798598866e+02, 6.680131188771972e+01,
                                  -1.328068155288572e+01};
  static constexpr double c[6] = {-7.784894002430293e-03, -3.223964580411365e-01,
                                  -2.400758276161838e+00, -2.549732539343734e+00,
                                  4.374664141464968e+00,  2.938163982698783e+00};
  static constexpr double d[4] = {7.784695709124636e-03, 3.224671290700398e-01,
                                  2.445134137142996e+00, 3.754408661907416e+00};
  constexpr double pLow = 0.02425;
  constexpr double pHigh = 1.0 - pLow;
  // The bounds are tested before NaN: a NaN fails both comparisons and reaches the isnan test,
  // which gives mean. The two infinities ignore mean and sd.
  if (p <= 0.0) return -kQuantileInfinity;
  if (p >= 1.0) return kQuantileInfinity;
  if (std::isnan(p)) return mean;
  double z;
  // Three regions. Below pLow the fit is in q = sqrt(-2 ln p). Between the bounds it is in q = p -
  // 0.5. Above pHigh it mirrors the lower fit with 1 - p and the opposite sign, so the tails are
  // symmetric. Example: p = 0.5 gives q = 0, z = 0 and the result is mean.
  if (p < pLow) {
    const double q = std::sqrt(-2.0 * std::log(p));
    z = (((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
        ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1.0);
  } else if (p <= pHigh) {
    const double q = p - 0.5;
    const double r = q * q;
    z = (((((a[0] * r + a[1]) * r + a[2]) * r + a[3]) * r + a[4]) * r + a[5]) * q /
        (((((b[0] * r + b[1]) * r + b[2]) * r + b[3]) * r + b[4]) * r + 1.0);
  } else {
    const double q = std::sqrt(-2.0 * std::log(1.0 - p));
    z = -(((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
        ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1.0);
  }
  return mean + sd * z;
}

// f and df are wrapped so that SafeguardedNewton sees functions of x alone, with params bound to
// them. root is written only on convergence, so on failure the caller's value stays as it was.
bool FindRootSafe(TRootFunction f, TRootFunction df, const double* params, double x1, double x2,
                  double xacc, double& root) {
  double found = 0.0;
  const RootStatus status = SafeguardedNewton(
      xacc, x1, x2, [&](double x) { return f(x, params); }, [&](double x) { return df(x, params); },
      true, found);
  if (status != RootStatus::Converged) return false;
  root = found;
  return true;
}

}  // namespace tesmira
