// The model both simulation benchmarks run: x1 heads a binary tree of 10
// normal variables (x2..x10 hang below x(k/2)), every link a copula of the
// given type (normal unless told) with rank correlation 0.3 + 0.05 k, and 5
// formulas over them; and the fresh run request every simulation benchmark
// starts from.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "model_builder.h"
#include "tesmira/files.h"
#include "tesmira/simulation.h"

namespace bench {

inline std::string Name(int k) { return "x" + std::to_string(k); }

inline void BuildModel(int copula = CopulaNormal) {
  for (int k = 1; k <= 10; ++k) example::AddVariable(Name(k), DistNormal, k, 1 + 0.1 * k);
  for (int k = 2; k <= 10; ++k) example::Link(Name(k / 2), Name(k), 0.3 + 0.05 * k, copula);
  example::AddFormula("f1", "x1+x2+x3");
  example::AddFormula("f2", "x4*x5-x6");
  example::AddFormula("f3", "(x7+x8)/2");
  example::AddFormula("f4", "x9*x9+x10");
  example::AddFormula("f5", "f1-f3");
}

// A run of `runs` x 100 samples with seed 1 and no rank correlation, whose
// model file (and so its sample files) lives in `folder`, emptied first so
// that no run pays for replacing another's files.
inline TRunRequest FreshRequest(const std::filesystem::path& folder, int32_t runs, int options) {
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  SetModelFileName((folder / "bench.tsm").string().c_str());
  TRunRequest r = DefaultRunRequest;
  r.runs = runs;
  r.seed = 1;
  r.correlationKind = 0;
  r.options = options;
  return r;
}

}  // namespace bench
