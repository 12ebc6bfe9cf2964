// Work on one variable's samples shared by a few threads: the samples are
// cut into chunks, one a thread, and each chunk's part of the result is its
// own, so that the result does not depend on the number of threads.
#pragma once

#include <algorithm>
#include <cstdint>

#include "parallel_tasks.h"

namespace tesvane {

// The number of chunks worth making of n samples on `threads` threads: at
// least MinChunkSamples samples each.
inline constexpr int64_t MinChunkSamples = 16384;
inline unsigned ChunkCount(int64_t n, unsigned threads) {
  const int64_t most = std::max<int64_t>(1, n / MinChunkSamples);
  return static_cast<unsigned>(std::clamp<int64_t>(threads, 1, most));
}

// Runs body(c) for every c < chunks, one thread a chunk, the calling thread
// among them; raises the first error a chunk raised once every thread has
// ended (no chunk starts after one failed).
template <typename F>
void ForEachChunk(unsigned chunks, F&& body) {
  if (chunks <= 1) {
    body(0u);
    return;
  }
  const int n = static_cast<int>(chunks);
  common::RunTasks(n, n, [&](int c, int) { body(static_cast<unsigned>(c)); });
}

// The first sample of chunk c of n cut into `chunks`.
inline int64_t ChunkBegin(int64_t n, unsigned chunks, unsigned c) {
  return n * static_cast<int64_t>(c) / static_cast<int64_t>(chunks);
}

}  // namespace tesvane
