#include "crossing_runs.h"

#include <algorithm>
#include <cmath>

#include "intro_sort.h"
#include "ranks.h"

namespace tesvane {

size_t TCrossingRuns::Bytes() const {
  return sizeof(int64_t) * (Start.size() + Offset.size()) + sizeof(int32_t) * Members.size();
}

std::vector<int64_t> GroupBoundaries(int64_t n, int64_t usable, int32_t groups) {
  std::vector<int64_t> boundaries;
  if (groups <= 0 || usable <= 0) return boundaries;
  const int64_t g = usable / groups;
  if (g <= 0) return boundaries;
  for (int64_t q = g; q <= usable && q < n; q += g) boundaries.push_back(q);
  return boundaries;
}

size_t CrossingRunsScratchBytes(int64_t n) {
  return sizeof(TKeyedPosition) * static_cast<size_t>(std::max<int64_t>(n, 1));
}

namespace {

// Puts the values of the ascending ranks into their places, as a full sort
// would, each part around a placed rank holding only the ranks between.
void SelectRanks(double* a, int64_t lo, int64_t hi, const int64_t* ranks, size_t count) {
  if (count == 0 || hi - lo < 2) return;
  const size_t middle = count / 2;
  const int64_t r = ranks[middle];
  std::nth_element(a + lo, a + r, a + hi);
  SelectRanks(a, lo, r, ranks, middle);
  SelectRanks(a, r + 1, hi, ranks + middle + 1, count - middle - 1);
}

// The documented sort's steps are needed only on ranges that hold a crossed
// boundary (lo < q <= hi). A range without one is sorted any way: a run of
// equal values in it lies between two boundaries, so its samples stay in one
// group whatever their order.
struct TSettleUncrossed {
  TKeyedPosition* pairs;
  const std::vector<int64_t>& crossed;
  bool operator()(int64_t lo, int64_t hi) const {
    const auto q = std::upper_bound(crossed.begin(), crossed.end(), lo);
    if (q != crossed.end() && *q <= hi) return false;
    std::sort(pairs + lo, pairs + hi + 1,
              [](const TKeyedPosition& a, const TKeyedPosition& b) { return a.Key < b.Key; });
    return true;
  }
};

}  // namespace

TCrossing FindCrossing(const double* x, int64_t n, const std::vector<int64_t>& boundaries,
                       std::byte* scratch) {
  if (boundaries.empty() || n < 2) return TCrossing::None;
  const size_t count = static_cast<size_t>(n);
  double* a = ArenaArray<double>(scratch, count);
  for (size_t i = 0; i < count; ++i) {
    if (std::isnan(x[i])) return TCrossing::Unknown;
    a[i] = x[i];
  }
  std::vector<int64_t> ranks;
  for (int64_t q : boundaries) {
    ranks.push_back(q - 1);
    ranks.push_back(q);
  }
  ranks.erase(std::unique(ranks.begin(), ranks.end()), ranks.end());
  SelectRanks(a, 0, n, ranks.data(), ranks.size());
  for (int64_t q : boundaries)
    if (a[q - 1] == a[q]) return TCrossing::Some;
  return TCrossing::None;
}

std::unique_ptr<TCrossingRuns> SortCrossingRuns(const double* x, int64_t n,
                                                const std::vector<int64_t>& boundaries,
                                                std::byte* scratch, unsigned threads, size_t limit,
                                                const std::atomic<bool>* stop) {
  const size_t count = static_cast<size_t>(std::max<int64_t>(n, 0));
  // The crossed boundaries, by selection on the values (the scratch's first
  // 8n bytes), then the pairs sorted over them.
  std::vector<int64_t> crossed;
  const TCrossing crossing = FindCrossing(x, n, boundaries, scratch);
  if (crossing == TCrossing::None) return std::make_unique<TCrossingRuns>();
  if (crossing == TCrossing::Unknown) return nullptr;
  const double* selected = reinterpret_cast<const double*>(scratch);
  for (int64_t q : boundaries)
    if (selected[q - 1] == selected[q]) crossed.push_back(q);
  TKeyedPosition* pairs = ArenaArray<TKeyedPosition>(scratch, count);
  for (size_t i = 0; i < count; ++i) pairs[i] = {x[i], static_cast<int32_t>(i)};
  if (n > 0)
    detail::SortRangeShared(detail::TPairItems{pairs}, 0, n - 1, stop, threads,
                            TSettleUncrossed{pairs, crossed});
  if (stop != nullptr && stop->load()) return nullptr;
  auto runs = std::make_unique<TCrossingRuns>();
  int64_t end = 0;  // the end of the last run kept
  for (int64_t q : crossed) {
    if (q < end) continue;
    const double value = pairs[q].Key;
    int64_t a = q - 1, b = q + 1;
    while (a > 0 && pairs[a - 1].Key == value) --a;
    while (b < n && pairs[b].Key == value) ++b;
    runs->Start.push_back(a);
    for (int64_t p = a; p < b; ++p) runs->Members.push_back(pairs[p].Position);
    runs->Offset.push_back(static_cast<int64_t>(runs->Members.size()));
    if (runs->Bytes() > limit) return nullptr;
    end = b;
  }
  runs->Members.shrink_to_fit();
  return runs;
}

void ApplyCrossingRuns(const TCrossingRuns& runs, int32_t* order) {
  for (size_t r = 0; r < runs.Start.size(); ++r)
    std::copy(runs.Members.begin() + runs.Offset[r], runs.Members.begin() + runs.Offset[r + 1],
              order + runs.Start[r]);
}

}  // namespace tesvane
