// A count or first seed for a generated test, from the environment (so that
// a run can take many more seeds than CI does), else the fallback.
#pragma once

#include <cstdint>
#include <cstdlib>

namespace tesmira::test {

inline uint64_t EnvCount(const char* name, uint64_t fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::strtoull(text, nullptr, 10) : fallback;
}

}  // namespace tesmira::test
