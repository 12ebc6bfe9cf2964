// The normal copula (type 4): its rank map, h and inverse, on the copulas'
// own normal kit (copulas.h).
#include <algorithm>
#include <cmath>
#include <numbers>

#include "dependence/copula_family.h"
#include "dependence/copulas.h"

namespace tesmira {

// Maps a rank correlation to the normal copula's correlation: r = 0.5 gives 2·sin(π/12) ≈ 0.518,
// and r = ±1 gives ±1.
double NormalRhoFromRank(double r) { return 2.0 * std::sin(std::numbers::pi * r / 6.0); }

double NormalHInverse(double t, double u, double rho) {
  const double z = NormalQuantile(u, 0.0, 1.0);
  // Clamped at zero so that a |rho| at or just past 1 from rounding still gives a real square
  // root.
  const double sd = std::sqrt(std::max(0.0, 1.0 - rho * rho));
  // Given U = u, V's normal score has mean rho·z and spread sd; its t-quantile, mapped back
  // through the normal cdf, inverts NormalH.
  const double y = NormalQuantile(t, rho * z, sd);
  return NormalCdf(y, 0.0, 1.0);
}

double NormalH(double v, double u, double rho) {
  // Ends are clamped and returned so the normal quantiles below stay finite.
  if (v <= 0.0 || v >= 1.0) return CopulaClamp01(v);
  const double z = NormalQuantile(u, 0.0, 1.0);
  const double y = NormalQuantile(v, 0.0, 1.0);
  const double variance = 1.0 - rho * rho;
  // At |rho| = 1 the conditional law is a point at rho·z, so h becomes a step.
  if (!(variance > 0.0)) return y >= rho * z ? 1.0 : 0.0;
  return NormalCdf(y, rho * z, std::sqrt(variance));
}

constinit const TCopulaFamily kNormalFamily{"normal", NormalRhoFromRank, 0.0, -1.0,   1.0,
                                            "",       WholeReach,        {},  nullptr};
constinit const TCopulaType kNormalType{CopulaNormal,   &kNormalFamily,      {},
                                        NormalHInverse, FaultFreeH<NormalH>, CopulaNormal};

}  // namespace tesmira
