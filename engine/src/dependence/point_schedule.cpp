#include "dependence/point_schedule.h"

#include <algorithm>
#include <cmath>

#include "dependence/copula_vine_solver.h"  // kSolverError

namespace tesmira {

int PointsFor(double se, int m, double rate) {
  const double want = static_cast<double>(m) * std::pow(se / kSolverError, 1.0 / rate);
  while (m < kMostPoints && m < want) m *= 2;
  return m;
}

void TPointSchedule::Learn(int m1, double se1, int m2, double se2) {
  if (m2 > m1 && se1 > 0.0 && se2 > 0.0)
    rate_ = std::clamp(std::log(se1 / se2) / std::log(static_cast<double>(m2) / m1), 0.5, 1.0);
}

void TPointSchedule::Curve(int m, double ratio) {
  if (!(ratio > 0.0)) return;
  auto& [sum, count] = curve_[m];
  sum += std::log(ratio);
  ++count;
}

int TPointSchedule::FirstRefinement(double se) const {
  if (curve_.empty()) return PointsFor(se, kFirstPoints, rate_);
  int m = kFirstPoints;
  while (m < kMostPoints && se * Ratio(m) > kSolverError) m *= 2;
  return m;
}

double TPointSchedule::Ratio(int m) const {
  if (m <= kFirstPoints) return 1.0;
  auto at = curve_.upper_bound(m);
  if (at != curve_.begin()) --at;
  const auto& [kept, sums] = *at;
  return std::exp(sums.first / sums.second) * std::pow(static_cast<double>(kept) / m, rate_);
}

}  // namespace tesmira
