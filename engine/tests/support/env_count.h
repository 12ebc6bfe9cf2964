// A count or first seed for a generated test, from the environment (so that
// a run can take many more seeds than CI does), else the fallback.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <functional>

namespace tesmira::test {

inline uint64_t EnvCount(const char* name, uint64_t fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::strtoull(text, nullptr, 10) : fallback;
}

// Runs failed(seed) on the seeds from the environment's firstName (else 1)
// on, countName of them (else fallback); a seed fails when it reports one
// itself (true), and the run ends after three.
inline void ForEachSeed(const char* firstName, const char* countName, uint64_t fallback,
                        const std::function<bool(uint64_t)>& failed) {
  const uint64_t first = EnvCount(firstName, 1), count = EnvCount(countName, fallback);
  int failures = 0;
  for (uint64_t seed = first; seed < first + count && failures < 3; ++seed)
    if (failed(seed)) ++failures;
}

}  // namespace tesmira::test
