/*
 * Builds a shifted Kronecker rule and turns per-replicate results into an estimate with its
 * standard error. The constructor fills one step per dimension from the primes' square roots, and
 * one pseudo-random shift per dimension and replicate from a seeded SplitMix64 stream.
 * CombineReplicates gives the mean of the replicates; its second form also regresses on a control
 * x of known mean xMean.
 */
#include "dependence/quasi_random_rule.h"

#include <cmath>

namespace tesmira {
namespace {

// SplitMix64: a fixed, well-mixed stream for the shifts.
uint64_t SplitMix(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

}  // namespace

TShiftedKronecker::TShiftedKronecker(int dimensions, int replicates, uint64_t seed)
    : dimensions_(dimensions) {
  // Step j: the fractional part of the square root of the (j + 1)-th prime.
  for (int p = 2; static_cast<int>(steps_.size()) < dimensions; ++p) {
    bool prime = true;
    for (int q = 2; q * q <= p && prime; ++q) prime = p % q != 0;
    if (prime) steps_.push_back(std::fmod(std::sqrt(static_cast<double>(p)), 1.0));
  }
  shifts_.resize(static_cast<std::size_t>(dimensions) * static_cast<std::size_t>(replicates));
  uint64_t state = seed;
  // The top 53 bits times 2^-53 give an exact double in [0, 1).
  for (double& s : shifts_) s = static_cast<double>(SplitMix(state) >> 11) * 0x1.0p-53;
}

TReplicateEstimate CombineReplicates(const std::vector<double>& y) {
  const double n = static_cast<double>(y.size());
  double mean = 0.0;
  for (double v : y) mean += v;
  mean /= n;
  double ss = 0.0;
  for (double v : y) ss += (v - mean) * (v - mean);
  // The standard error of the mean is the replicates' sample variance divided by their count.
  return {mean, std::sqrt(ss / (n - 1.0) / n)};
}

TReplicateEstimate CombineReplicates(const std::vector<double>& y, const std::vector<double>& x,
                                     double xMean) {
  const std::size_t count = y.size();
  const double n = static_cast<double>(count);
  // Below three replicates the residuals have no degree of freedom left, so the plain mean is
  // used.
  if (count < 3) return CombineReplicates(y);
  double my = 0.0, mx = 0.0;
  for (std::size_t r = 0; r < count; ++r) {
    my += y[r];
    mx += x[r];
  }
  my /= n;
  mx /= n;
  double sxy = 0.0, sxx = 0.0;
  for (std::size_t r = 0; r < count; ++r) {
    sxy += (y[r] - my) * (x[r] - mx);
    sxx += (x[r] - mx) * (x[r] - mx);
  }
  // Constant x gives sxx 0, so beta 0 and the plain mean. The estimate then moves by beta times
  // x's miss from xMean.
  const double beta = sxx > 0.0 ? sxy / sxx : 0.0;
  double ss = 0.0;
  for (std::size_t r = 0; r < count; ++r) {
    const double e = (y[r] - my) - beta * (x[r] - mx);
    ss += e * e;
  }
  // One degree of freedom more for the fitted coefficient.
  return {my - beta * (mx - xMean), std::sqrt(ss / (n - 2.0) / n)};
}

}  // namespace tesmira
