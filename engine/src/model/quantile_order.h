// The order of a sequence of quantiles, which the user quantiles' targets
// and the quantile tables of the distribution files both keep.
#pragma once

namespace tesmira {

// Whether next may follow previous: the values of a quantile table never
// fall, the target probabilities of the user quantiles rise (strictly).
inline bool QuantilesInOrder(double previous, double next, bool strictly) {
  return strictly ? next > previous : next >= previous;
}

}  // namespace tesmira
