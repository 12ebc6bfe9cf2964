#include "dependence/point_schedule.h"

#include <algorithm>
#include <cmath>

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

namespace {

// The first look takes this share of the points the curve asks for, and
// growing takes the error to fall like 1 / m^kGrowRate, about as fast as it
// ever does, and at most doubles the points: the error's own estimate
// varies by a fifth or so, and going short costs only another look.
constexpr double kFirstLookShare = 1.5;
constexpr double kGrowRate = 1.0;

// m rounded up to a whole number of kPointStep, at most kMostPoints.
int OnTheGrid(double m) {
  const double steps = std::ceil(m / kPointStep);
  return steps >= kMostPoints / kPointStep ? kMostPoints : static_cast<int>(steps) * kPointStep;
}

}  // namespace

int TPointSchedule::FirstLook(double se) const {
  if (se <= kGrowthError) return kFirstPoints;
  if (curve_.empty()) return Grow(se, kFirstPoints);
  int m = kFirstPoints;
  while (m < kMostPoints && se * Ratio(m) > kGrowthError) m = OnTheGrid(m * 1.125);
  return m > kFirstPoints ? std::max(OnTheGrid(m / kFirstLookShare), kFirstPoints + kPointStep) : m;
}

int TPointSchedule::Grow(double se, int m) const {
  if (m >= kMostPoints) return kMostPoints;
  const double want = static_cast<double>(m) * std::pow(se / kGrowthError, 1.0 / kGrowRate);
  return OnTheGrid(std::clamp(want, 1.25 * m, 2.0 * m));
}

double TPointSchedule::Ratio(int m) const {
  if (m <= kFirstPoints) return 1.0;
  auto at = curve_.upper_bound(m);
  if (at != curve_.begin()) --at;
  const auto& [kept, sums] = *at;
  return std::exp(sums.first / sums.second) * std::pow(static_cast<double>(kept) / m, rate_);
}

}  // namespace tesmira
