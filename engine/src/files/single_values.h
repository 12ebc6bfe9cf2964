// What the run's files can hold of a sampled value. The sample store
// ".TPS", the input table ".TPP" and the quantile tables built from the
// store keep 4-byte singles: a finite double past a single's range (1e39,
// -1e300, a sentinel such as 1e99) would become an infinity there. Every
// value on its way to them is asked here first.
#pragma once

#include <cmath>

namespace tesmira {

inline bool SingleHolds(double x) { return std::isfinite(static_cast<float>(x)); }
// What a refusal says of such a value.
inline constexpr const char* kPastSingle = "past a single's range";

}  // namespace tesmira
