// Sort with a companion array. The order of equal keys after the
// sort is part of the contract (it decides the groups of the conditional
// expectation), so this is the documented algorithm exactly: a range whose
// middle key lies strictly between its ends is heapsorted, any other range is
// quicksorted with its first key as the pivot. The smaller part of a
// partition is sorted by recursion and the larger by iteration; the parts are
// disjoint, so this changes nothing of the result and bounds the depth.
// A stop flag, when given, abandons the sort (its result is then of no use).
#pragma once

#include <atomic>
#include <cstdint>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace tesvane {

namespace detail {

template <typename TCompanion>
void SiftDown(double* keys, TCompanion* comp, int64_t lo, int64_t start, int64_t end) {
  // Offsets are counted from lo; the heap holds lo..end.
  int64_t root = start;
  while (true) {
    int64_t child = lo + 2 * (root - lo) + 1;
    if (child > end) return;
    if (child + 1 <= end && keys[child + 1] > keys[child]) ++child;
    if (keys[child] > keys[root]) {
      std::swap(keys[child], keys[root]);
      std::swap(comp[child], comp[root]);
      root = child;
    } else {
      return;
    }
  }
}

inline bool Stopped(const std::atomic<bool>* stop, int64_t step) {
  return stop != nullptr && (step & 0xFFFF) == 0 && stop->load(std::memory_order_relaxed);
}

template <typename TCompanion>
void HeapSortRange(double* keys, TCompanion* comp, int64_t lo, int64_t hi,
                   const std::atomic<bool>* stop) {
  const int64_t count = hi - lo + 1;
  for (int64_t start = lo + (count - 2) / 2; start >= lo; --start) {
    if (Stopped(stop, start)) return;
    SiftDown(keys, comp, lo, start, hi);
  }
  for (int64_t e = hi; e > lo; --e) {
    if (Stopped(stop, e)) return;
    std::swap(keys[lo], keys[e]);
    std::swap(comp[lo], comp[e]);
    SiftDown(keys, comp, lo, lo, e - 1);
  }
}

// One range step on lo..hi: false when the range was heapsorted; otherwise
// the range is partitioned into lo..j and i..hi, each still to be sorted.
template <typename TCompanion>
bool PartitionRange(double* keys, TCompanion* comp, int64_t lo, int64_t hi,
                    const std::atomic<bool>* stop, int64_t& i, int64_t& j) {
  const int64_t mid = lo + (hi - lo) / 2;
  const double c = keys[mid];
  if ((keys[lo] < c && c < keys[hi]) || (keys[hi] < c && c < keys[lo])) {
    HeapSortRange(keys, comp, lo, hi, stop);
    return false;
  }
  const double pivot = keys[lo];
  i = lo;
  j = hi;
  do {
    while (keys[i] < pivot) ++i;
    while (keys[j] > pivot) --j;
    if (i <= j) {
      std::swap(keys[i], keys[j]);
      std::swap(comp[i], comp[j]);
      ++i;
      --j;
    }
  } while (i <= j);
  return true;
}

template <typename TCompanion>
void SortRange(double* keys, TCompanion* comp, int64_t lo, int64_t hi,
               const std::atomic<bool>* stop) {
  while (lo < hi) {
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) return;
    int64_t i, j;
    if (!PartitionRange(keys, comp, lo, hi, stop, i, j)) return;
    // Both parts are sorted by the range step; the smaller by recursion.
    if (j - lo < hi - i) {
      if (lo < j) SortRange(keys, comp, lo, j, stop);
      lo = i;
    } else {
      if (i < hi) SortRange(keys, comp, i, hi, stop);
      hi = j;
    }
  }
}

// The same on several threads: the smaller part of a large partition is
// sorted on a thread of its own. The parts are disjoint and each is sorted
// by the same steps, so the result is that of SortRange.
constexpr int64_t SharedSortRange = int64_t{1} << 14;

template <typename TCompanion>
void SortRangeShared(double* keys, TCompanion* comp, int64_t lo, int64_t hi,
                     const std::atomic<bool>* stop, unsigned threads) {
  std::vector<std::thread> started;
  while (lo < hi) {
    if (threads <= 1 || hi - lo < SharedSortRange) {
      SortRange(keys, comp, lo, hi, stop);
      break;
    }
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) break;
    int64_t i, j;
    if (!PartitionRange(keys, comp, lo, hi, stop, i, j)) break;
    const unsigned given = threads / 2;
    int64_t a = lo, b = j;
    if (j - lo < hi - i) {
      lo = i;
    } else {
      a = i;
      b = hi;
      hi = j;
    }
    if (a < b) {
      try {
        started.emplace_back([=]() { SortRangeShared(keys, comp, a, b, stop, given); });
        threads -= given;
      } catch (const std::system_error&) {
        SortRange(keys, comp, a, b, stop);
      }
    }
  }
  for (std::thread& t : started) t.join();
}

}  // namespace detail

// Sorts keys[0..high] ascending and carries companion[0..high] along.
template <typename TCompanion>
void IntroSort(double* keys, TCompanion* companion, int64_t high,
               const std::atomic<bool>* stop = nullptr) {
  if (high > 0) detail::SortRange(keys, companion, 0, high, stop);
}

// IntroSort on `threads` threads, with the same result.
template <typename TCompanion>
void IntroSortShared(double* keys, TCompanion* companion, int64_t high, unsigned threads,
                     const std::atomic<bool>* stop = nullptr) {
  if (high > 0) detail::SortRangeShared(keys, companion, 0, high, stop, threads);
}

}  // namespace tesvane
