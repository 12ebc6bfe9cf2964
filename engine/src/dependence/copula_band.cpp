// The diagonal band copula (type 1) of signed half-width w: its rank map, h
// and inverse. A negative w is the band about v = 1 - u; w = -2 (beyond -1)
// marks the reflected band of width 0.
#include <cmath>

#include "dependence/copula_family.h"
#include "dependence/copulas.h"

namespace tesmira {

double BandWidthFromRank(double r) {
  if (r == 0.0) return 1.0;
  if (r <= -1.0) return -2.0;
  if (r >= 1.0) return 0.0;
  const double a = std::fabs(r);
  const double sign = r < 0.0 ? -1.0 : 1.0;
  return sign * (2.0 / 3.0 - (4.0 / 3.0) * std::sin(std::asin(1.6875 * a - 0.6875) / 3.0));
}

double BandHInverse(double t, double u, double w) {
  if (w < 0.0) {
    u = 1.0 - u;
    w = w < -1.0 ? 0.0 : -w;
  }
  if (w == 0.0) return u;
  if (w == 1.0) return t;  // independence, exactly
  if (u < w && t < 1.0 - u / w) return w * t;
  if (u > 1.0 - w && t > (1.0 - u) / w) return w * t + 1.0 - w;
  return 2.0 * w * t + u - w;
}

double BandH(double v, double u, double w) {
  if (w < 0.0) {
    u = 1.0 - u;
    w = w < -1.0 ? 0.0 : -w;
  }
  if (w == 0.0) return v >= u ? 1.0 : 0.0;  // all mass on v = u
  if (u < w && v < w - u) return v / w;
  if (u > 1.0 - w && v > 2.0 - u - w) return (v - 1.0 + w) / w;
  if (u < 1.0 - w && v > u + w) return 1.0;
  if (v < u - w) return 0.0;
  return (v - u + w) / (2.0 * w);
}

constinit const TCopulaFamily kBandFamily{"diagonal band",
                                          BandWidthFromRank,
                                          1.0,
                                          -2.0,
                                          1.0,
                                          "db",
                                          WholeReach,
                                          {.solved = true, .vineInverse = true},
                                          nullptr};
constinit const TCopulaType kBandType{CopulaDiagonalBand, &kBandFamily,      {},
                                      BandHInverse,       FaultFreeH<BandH>, CopulaDiagonalBand};

}  // namespace tesmira
