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

// The sort works on items that give a key and exchange two of their
// entries (key and companion together): two arrays, or one array of pairs,
// which a large heapsort reads with half the cache misses.
template <typename TCompanion>
struct TSplitItems {
  double* keys;
  TCompanion* comp;
  double Key(int64_t i) const { return keys[i]; }
  void Swap(int64_t i, int64_t j) const {
    std::swap(keys[i], keys[j]);
    std::swap(comp[i], comp[j]);
  }
  void Prefetch(int64_t, int64_t) const {}
};

template <typename TItems>
void SiftDown(const TItems& items, int64_t lo, int64_t start, int64_t end) {
  // Offsets are counted from lo; the heap holds lo..end. The entries two
  // levels down are asked of the memory while this level is compared: a
  // large heap is read at its bottom levels from memory.
  int64_t root = start;
  while (true) {
    int64_t child = lo + 2 * (root - lo) + 1;
    if (child > end) return;
    const int64_t grand = lo + 4 * (child - lo) + 3;
    if (grand <= end) items.Prefetch(grand, 8);
    if (child + 1 <= end && items.Key(child + 1) > items.Key(child)) ++child;
    if (items.Key(child) > items.Key(root)) {
      items.Swap(child, root);
      root = child;
    } else {
      return;
    }
  }
}

inline bool Stopped(const std::atomic<bool>* stop, int64_t step) {
  return stop != nullptr && (step & 0xFFFF) == 0 && stop->load(std::memory_order_relaxed);
}

template <typename TItems>
void HeapSortRange(const TItems& items, int64_t lo, int64_t hi, const std::atomic<bool>* stop) {
  const int64_t count = hi - lo + 1;
  for (int64_t start = lo + (count - 2) / 2; start >= lo; --start) {
    if (Stopped(stop, start)) return;
    SiftDown(items, lo, start, hi);
  }
  for (int64_t e = hi; e > lo; --e) {
    if (Stopped(stop, e)) return;
    items.Swap(lo, e);
    SiftDown(items, lo, lo, e - 1);
  }
}

// One range step on lo..hi: false when the range was heapsorted; otherwise
// the range is partitioned into lo..j and i..hi, each still to be sorted.
template <typename TItems>
bool PartitionRange(const TItems& items, int64_t lo, int64_t hi, const std::atomic<bool>* stop,
                    int64_t& i, int64_t& j) {
  const int64_t mid = lo + (hi - lo) / 2;
  const double c = items.Key(mid);
  if ((items.Key(lo) < c && c < items.Key(hi)) || (items.Key(hi) < c && c < items.Key(lo))) {
    HeapSortRange(items, lo, hi, stop);
    return false;
  }
  const double pivot = items.Key(lo);
  i = lo;
  j = hi;
  do {
    while (items.Key(i) < pivot) ++i;
    while (items.Key(j) > pivot) --j;
    if (i <= j) {
      items.Swap(i, j);
      ++i;
      --j;
    }
  } while (i <= j);
  return true;
}

// Ranges the caller may settle itself, in any order of equal keys, instead of
// the documented steps (it answers true when it did): by default none.
struct TNoSettledRanges {
  bool operator()(int64_t, int64_t) const { return false; }
};

template <typename TItems, typename TSettle = TNoSettledRanges>
void SortRange(const TItems& items, int64_t lo, int64_t hi, const std::atomic<bool>* stop,
               const TSettle& settle = {}) {
  while (lo < hi) {
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) return;
    if (settle(lo, hi)) return;
    int64_t i, j;
    if (!PartitionRange(items, lo, hi, stop, i, j)) return;
    // Both parts are sorted by the range step; the smaller by recursion.
    if (j - lo < hi - i) {
      if (lo < j) SortRange(items, lo, j, stop, settle);
      lo = i;
    } else {
      if (i < hi) SortRange(items, i, hi, stop, settle);
      hi = j;
    }
  }
}

// The same on several threads: the smaller part of a large partition is
// sorted on a thread of its own. The parts are disjoint and each is sorted
// by the same steps, so the result is that of SortRange.
constexpr int64_t SharedSortRange = int64_t{1} << 14;

template <typename TItems, typename TSettle = TNoSettledRanges>
void SortRangeShared(const TItems& items, int64_t lo, int64_t hi, const std::atomic<bool>* stop,
                     unsigned threads, const TSettle& settle = {}) {
  std::vector<std::thread> started;
  while (lo < hi) {
    if (threads <= 1 || hi - lo < SharedSortRange) {
      SortRange(items, lo, hi, stop, settle);
      break;
    }
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) break;
    if (settle(lo, hi)) break;
    int64_t i, j;
    if (!PartitionRange(items, lo, hi, stop, i, j)) break;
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
        started.emplace_back([=, &settle]() { SortRangeShared(items, a, b, stop, given, settle); });
        threads -= given;
      } catch (const std::system_error&) {
        SortRange(items, a, b, stop, settle);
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
  if (high > 0) detail::SortRange(detail::TSplitItems<TCompanion>{keys, companion}, 0, high, stop);
}

// A key and its position in one entry (12 bytes), for IntroSortPairs.
#pragma pack(push, 4)
struct TKeyedPosition {
  double Key;
  int32_t Position;
};
#pragma pack(pop)
static_assert(sizeof(TKeyedPosition) == 12);

namespace detail {
// Items of the pairs.
struct TPairItems {
  TKeyedPosition* p;
  double Key(int64_t i) const { return p[i].Key; }
  void Swap(int64_t i, int64_t j) const { std::swap(p[i], p[j]); }
  // Entries i .. i + count - 1 (their lines of 64 bytes).
  void Prefetch(int64_t i, int64_t count) const {
    const char* first = reinterpret_cast<const char*>(p + i);
    const char* last = reinterpret_cast<const char*>(p + i + count) - 1;
    for (const char* a = first; a <= last; a += 64) __builtin_prefetch(a);
    __builtin_prefetch(last);
  }
};
}  // namespace detail

// IntroSort of pairs[0..high] by their keys, the positions carried along,
// on `threads` threads: the order is that of IntroSort on two arrays.
inline void IntroSortPairs(TKeyedPosition* pairs, int64_t high, unsigned threads,
                           const std::atomic<bool>* stop = nullptr) {
  if (high > 0) detail::SortRangeShared(detail::TPairItems{pairs}, 0, high, stop, threads);
}

}  // namespace tesvane
