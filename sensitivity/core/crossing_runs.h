// The groups of a base variable's conditional expectation take its samples in
// the order of the documented sort (IntroSort with a companion array), whose
// order of equal values is part of the result. That order decides a group
// only for a run of equal values that crosses a group boundary: any other run
// lies in one group however its samples are ordered, and the values summed in
// a group are the same whichever of them comes first. So the documented
// order is needed only for the runs that cross; these are found once, before
// the caches are built, and a cache then takes the radix sort's order with
// those runs put in the documented order.
//
// Sorting for them before the caches exist lets several variables' sorts
// (whose heapsort of a large range runs on one thread) run side by side in
// memory the caches take later.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tesvane {

struct TCrossingRuns {
  // Run r takes the sorted positions Start[r] .. Start[r] + length - 1 (every
  // sample of its value); its samples in the documented sort's order are
  // Members[Offset[r] .. Offset[r + 1]).
  std::vector<int64_t> Start;
  std::vector<int64_t> Offset{0};
  std::vector<int32_t> Members;
  size_t Bytes() const;
};

// The group boundaries of a conditional expectation of `groups` groups over
// the first `usable` of n sorted samples: the positions q = g, 2g, ... (g =
// usable / groups) up to usable and below n, where the samples at q - 1 and q
// fall in different groups (or the last group and none).
std::vector<int64_t> GroupBoundaries(int64_t n, int64_t usable, int32_t groups);

// Scratch memory of the functions below for n samples.
size_t CrossingRunsScratchBytes(int64_t n);

enum class TCrossing { None, Some, Unknown };
// Whether the sorted samples have equal values on both sides of a boundary,
// found by selection; Unknown when a value is not a number.
TCrossing FindCrossing(const double* x, int64_t n, const std::vector<int64_t>& boundaries,
                       std::byte* scratch);

// The runs that cross a boundary, each in the documented sort's order: x is
// sorted in the scratch on `threads` threads, by that sort's steps on every
// range that holds a crossed boundary. No runs when none crosses; null when a
// value is not a number, when stopped, or when the runs would take more than
// `limit` bytes.
std::unique_ptr<TCrossingRuns> SortCrossingRuns(const double* x, int64_t n,
                                                const std::vector<int64_t>& boundaries,
                                                std::byte* scratch, unsigned threads, size_t limit,
                                                const std::atomic<bool>* stop);

// Puts the runs' samples into `order`, an ascending order of the same values,
// in the documented sort's order.
void ApplyCrossingRuns(const TCrossingRuns& runs, int32_t* order);

}  // namespace tesvane
