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

#include <cstdint>
#include <vector>

namespace tesmira {

class TShiftedKronecker {
 public:
  TShiftedKronecker(int dimensions, int replicates, uint64_t seed);

  int Dimensions() const { return dimensions_; }
  int Replicates() const { return replicates_; }
  // Coordinate j of point i of replicate r, strictly inside (0, 1).
  double Coordinate(int r, int64_t i, int j) const;

 private:
  int dimensions_;
  int replicates_;
  std::vector<double> steps_;   // by dimension
  std::vector<double> shifts_;  // by replicate, then dimension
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
