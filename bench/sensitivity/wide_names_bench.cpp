// Tesvane's load of a ".sae" whose names line holds 100 000 names and one
// sample line: the names are offered to the picker and the first ones kept.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "quiet_hosts.h"
#include "text_samples.h"

namespace {

namespace fs = std::filesystem;

// Answers the picker with "cancel", so the first variables are kept.
using TQuietHost = tesvane::test::TQuietReaderHost<>;

void BM_ManyNames(benchmark::State& state) {
  const fs::path path = fs::temp_directory_path() / "tesvane_bench_wide_names.sae";
  {
    std::string names, values;
    for (int k = 0; k < 100000; ++k) {
      names += k ? ",v" : "v";
      values += k ? ",1" : "1";
    }
    std::FILE* f = std::fopen(path.string().c_str(), "wb");
    if (!f) {
      state.SkipWithError("cannot write the file");
      return;
    }
    std::fputs((names + "\n" + values + "\n").c_str(), f);
    std::fclose(f);
  }
  TQuietHost host;
  for (auto _ : state) {
    tesvane::TFileData store;
    store.FileName = path.string();
    if (!tesvane::ReadTextSamples(store, nullptr, host)) state.SkipWithError("not read");
    benchmark::DoNotOptimize(store.VarCount);
  }
  fs::remove(path);
}
BENCHMARK(BM_ManyNames)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
