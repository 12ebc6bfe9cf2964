// Randomised quasi-random integration over the unit cube: the Kronecker
// sequence of the square roots of the primes in d dimensions (point i has
// the coordinates frac(i sqrt(p_j)); the first m points of a longer run are
// the points of a run of m), given independent random shifts per replicate (fixed seeds,
// so the points are the same on every machine) and folded by the tent
// transform x -> 1 - |2x - 1|, which keeps every replicate an unbiased
// rule and lets the sequence integrate non-periodic integrands well. The
// replicates' means give an estimate and its standard error, optionally
// with a control variate whose integral is known.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tesmira {

class TShiftedKronecker {
 public:
  TShiftedKronecker(int dimensions, int replicates, uint64_t seed);

  int Dimensions() const { return dimensions_; }
  // Coordinate j of point i of replicate r, strictly inside (0, 1). Inline:
  // the solve takes it for every coordinate of every point of an estimate.
  double Coordinate(int r, int64_t i, int j) const {
    const double shift =
        shifts_[static_cast<std::size_t>(r) * static_cast<std::size_t>(dimensions_) +
                static_cast<std::size_t>(j)];
    double x = shift + static_cast<double>(i) * steps_[static_cast<std::size_t>(j)];
    x -= std::floor(x);
    x = 1.0 - std::fabs(2.0 * x - 1.0);
    return x < kEdge ? kEdge : (x > 1.0 - kEdge ? 1.0 - kEdge : x);
  }

 private:
  int dimensions_;
  // Outside (0, 1) by at most this is pulled in, so that quantile maps stay finite.
  static constexpr double kEdge = 1.0 / 1099511627776.0;  // 2^-40
  std::vector<double> steps_;                             // by dimension
  std::vector<double> shifts_;                            // by replicate, then dimension
};

struct TReplicateEstimate {
  double mean = 0.0;
  double standardError = 0.0;
};

// The mean of the replicates' means y[0..R-1] (R >= 2) and its standard
// error; with x (the same replicates' means of a control whose integral is
// xMean), the control's coefficient is fitted over the replicates and the
// standard error allows for that fit.
TReplicateEstimate CombineReplicates(const std::vector<double>& y);
TReplicateEstimate CombineReplicates(const std::vector<double>& y, const std::vector<double>& x,
                                     double xMean);

}  // namespace tesmira
