// Work on one variable's samples shared by a few threads: the samples are
// cut into chunks, one a thread, and each chunk's part of the result is its
// own, so that the result does not depend on the number of threads.
#pragma once

#include <algorithm>
#include <cstdint>
#include <exception>
#include <thread>
#include <vector>

namespace tesvane {

// The number of chunks worth making of n samples on `threads` threads: at
// least MinChunkSamples samples each.
inline constexpr int64_t MinChunkSamples = 16384;
inline unsigned ChunkCount(int64_t n, unsigned threads) {
  const int64_t most = std::max<int64_t>(1, n / MinChunkSamples);
  return static_cast<unsigned>(std::clamp<int64_t>(threads, 1, most));
}

// Runs body(c) for c < chunks, chunk 0 on the calling thread; raises the
// first error a chunk raised once all have ended.
template <typename F>
void ForEachChunk(unsigned chunks, F&& body) {
  if (chunks <= 1) {
    body(0u);
    return;
  }
  std::vector<std::exception_ptr> errors(chunks);
  std::vector<std::thread> pool;
  pool.reserve(chunks - 1);
  auto run = [&](unsigned c) {
    try {
      body(c);
    } catch (...) {
      errors[c] = std::current_exception();
    }
  };
  for (unsigned c = 1; c < chunks; ++c) {
    try {
      pool.emplace_back(run, c);
    } catch (...) {
      run(c);  // no thread to be had: the caller does the chunk
    }
  }
  run(0);
  for (auto& t : pool) t.join();
  for (auto& e : errors)
    if (e) std::rethrow_exception(e);
}

// The first sample of chunk c of n cut into `chunks`.
inline int64_t ChunkBegin(int64_t n, unsigned chunks, unsigned c) {
  return n * static_cast<int64_t>(c) / static_cast<int64_t>(chunks);
}

}  // namespace tesvane
