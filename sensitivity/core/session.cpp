/*
 * Implements the run record; clearing takes Lock and empties matrices and results but not Jobs.
 */
#include "session.h"

#include "jobs.h"
#include "sensitivity_item.h"

namespace tesvane {

TRunData::TRunData() = default;
TRunData::~TRunData() = default;

void TRunData::ClearResults() {
  std::lock_guard<std::mutex> guard(Lock);
  CorrMatrices.clear();
  CofactorMatrices.clear();
  Results.clear();
}

}  // namespace tesvane
