// Tesvane's session: the loaded sample file, the record of the runs and the
// result number format. The main window owns one and hands references to
// what works on it (the worker of a run, the script runner); nothing in the
// core holds one of its own.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "sample_store.h"

namespace tesvane {

class TSensitivityItem;
class TCorrRatioInfo;

// The run record. CorrMatrices, CofactorMatrices and Results grow across runs;
// Clear empties them together. Lock guards them while a worker appends.
class TRunData {
 public:
  std::vector<TJobMatrix> CorrMatrices;
  std::vector<TJobMatrix> CofactorMatrices;
  std::vector<std::unique_ptr<TSensitivityItem>> Results;
  std::vector<std::unique_ptr<TCorrRatioInfo>> Jobs;
  mutable std::mutex Lock;

  TRunData();
  ~TRunData();
  // Empties the results and both matrix arrays (the result list's Clear and
  // the closing of the sample file).
  void ClearResults();
};

struct TSession {
  TFileData FileData;
  TRunData RunData;
  TResultFormat ResultFormat;
};

}  // namespace tesvane
