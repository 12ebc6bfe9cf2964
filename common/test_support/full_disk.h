// A disk that fills at a given byte, for the generated full-disk tests of
// the programs' writers: a file size limit on the process (writes past it
// fail with EFBIG, "File too large"), with the signal such a write raises
// ignored. Needs no mount and no privileges, and holds for root.
#pragma once

#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <random>

namespace common::test {

// While it lives, no file of the process grows past bytes.
class TFullDisk {
 public:
  explicit TFullDisk(uint64_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old_;
    small.rlim_cur = static_cast<rlim_t>(bytes);
    set_ = setrlimit(RLIMIT_FSIZE, &small) == 0;
  }
  ~TFullDisk() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, handler_);
  }
  TFullDisk(const TFullDisk&) = delete;
  TFullDisk& operator=(const TFullDisk&) = delete;
  bool IsSet() const { return set_; }

 private:
  rlimit old_{};
  void (*handler_)(int) = SIG_DFL;
  bool set_ = false;
};

// Runs failed(seed) on the seeds of a full-disk test: from
// TESMIRA_FULL_DISK_SEED (else 1) on, TESMIRA_FULL_DISK_PRINTS of them
// (else fallback); ends at the first seed that reports a failure (true).
inline void ForEachFullDiskSeed(uint64_t fallback, const std::function<bool(uint64_t)>& failed) {
  const char* first = std::getenv("TESMIRA_FULL_DISK_SEED");
  const char* count = std::getenv("TESMIRA_FULL_DISK_PRINTS");
  const uint64_t from = first && *first ? std::strtoull(first, nullptr, 10) : 1;
  const uint64_t seeds = count && *count ? std::strtoull(count, nullptr, 10) : fallback;
  for (uint64_t seed = from; seed < from + seeds; ++seed)
    if (failed(seed)) return;
}

// ForEachFullDiskSeed with the byte below size, drawn from each seed, at
// which the disk fills: failed(seed, limit).
inline void ForEachFullDiskByte(uint64_t fallback, uint64_t size,
                                const std::function<bool(uint64_t, uint64_t)>& failed) {
  ForEachFullDiskSeed(fallback, [&](uint64_t seed) {
    std::mt19937_64 rng(seed);
    return failed(seed, rng() % size);
  });
}

// Runs write on a disk that fills at byte limit; false (nothing run) when
// the limit could not be set.
[[nodiscard]] inline bool WriteOnFullDisk(uint64_t limit, const std::function<void()>& write) {
  TFullDisk full(limit);
  if (!full.IsSet()) return false;
  write();
  return true;
}

}  // namespace common::test
