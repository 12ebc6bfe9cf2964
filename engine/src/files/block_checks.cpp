/*
 * Checks the bytes of one data block against the ranges its record needs before the store accepts
 * the block. For fixed records, the block is copied into a heap copy of its type and checked field
 * by field. Distributions and compressed correlation rows are checked value by value over the
 * block's size. ValidBlock picks the check by object kind: sample results always pass, and an
 * unknown kind always fails.
 */
#include "files/block_checks.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <type_traits>

#include "model/store.h"
#include "tesmira/objects.h"
#include "tesmira/record_checks.h"

namespace tesmira {
namespace {

// A copy of the record the block holds (some are too large for the stack).
template <typename T>
std::unique_ptr<T> RecordOf(const char* block) {
  // The byte copy below is only valid for trivially copyable types; the assertion stops the build
  // for any other.
  static_assert(std::is_trivially_copyable_v<T>);
  auto record = std::make_unique<T>();
  // Reads sizeof(T) bytes, so the caller's size test must already have made sure the block holds
  // that many.
  std::memcpy(record.get(), block, sizeof(T));
  return record;
}

bool ValidSampleList(const TSampleList& list) {
  // Only the first count entries are checked; the rest of the fixed array is not looked at.
  if (list.count < 0 || list.count > MaxSampleListEntries) return false;
  for (int k = 0; k < list.count; ++k) {
    const TSampleListEntry& e = list.entries[k];
    // Object indexes run from 0 to MaxSampleColumns, both bounds included.
    if (!ValidStoredName(e.name) || e.objectIndex < 0 || e.objectIndex > MaxSampleColumns)
      return false;
  }
  return true;
}

bool ValidSampleData(const TSampleData& d) {
  if (!ValidSampleList(d.inputs) || !ValidSampleList(d.outputs)) return false;
  if (d.requested < 0 || d.accepted < 0) return false;
  if (d.modelType < ModelTypeUnspecified || d.modelType > ModelTypeCustom) return false;
  // Correlation kind and the quantile flag are only checked from above, so negative values pass
  // this line.
  if (d.correlationKind > 2 || d.userQuantiles > 1) return false;
  if (d.designTag[0] > 8 || d.modelName[0] > 8 || d.sampleName[0] > 8) return false;
  // Resolution matters only once samples were requested: with requested 0 any resolution passes;
  // otherwise it must be 100, 1000 or 10000.
  return d.requested == 0 || d.resolution == 100 || d.resolution == 1000 || d.resolution == 10000;
}

bool ValidUserQuantiles(const TUserQuantiles& q) {
  for (const TUserQuantileEntry& e : q.entries) {
    if (e.validCount < 0 || e.validCount > UserQuantileTargets) return false;
    for (const TUserQuantilePair& p : e.pairs) {
      // A target equal to MissingValue (within 1e-9) is exempt from the range check. Any other
      // target must lie in 0..1: 0.5 passes, while 1.2 or a NaN target fails. A NaN value always
      // fails.
      const bool missing = std::fabs(p.target - static_cast<float>(MissingValue)) < 1e-9f;
      if (!missing && !(p.target >= 0.0f && p.target <= 1.0f)) return false;
      if (std::isnan(p.value)) return false;
    }
  }
  return true;
}

// The quantiles of an output, in rising order. The samples that are no
// number sort last, so those come only after at least one number.
bool ValidDistribution(const char* block, int32_t size) {
  // Eight-byte doubles; trailing bytes short of a whole value are ignored. Equal neighbours are
  // allowed: 1, 2, 2, NaN passes, while NaN first, 2 then 1, or 1, NaN, 3 fail.
  const int32_t points = size / 8;
  double previous = 0.0;
  bool tail = false;
  for (int32_t i = 0; i < points; ++i) {
    double v;
    std::memcpy(&v, block + static_cast<std::size_t>(i) * 8, 8);
    if (std::isnan(v)) {
      if (i == 0) return false;
      tail = true;
    } else if (tail || (i > 0 && v < previous)) {
      return false;
    } else {
      previous = v;
    }
  }
  return true;
}

// A compressed correlation row: correlations, and counts of repeats (whole
// numbers from 2) after them.
bool ValidCorrelationRow(const char* block, int32_t size) {
  for (int32_t i = 0; i < size / 4; ++i) {
    float v;
    std::memcpy(&v, block + static_cast<std::size_t>(i) * 4, 4);
    if (ValidCorrelation(v)) continue;
    // Anything that is not a correlation must be a whole repeat count from 2 up to
    // MaxSampleColumns, and it cannot open the row: 0.5, 3 passes, 3, 0.5 fails, and 0.5, 2.5
    // fails.
    if (!(v > 1.9f && v <= static_cast<float>(MaxSampleColumns)) || v != std::round(v) || i == 0)
      return false;
  }
  return true;
}

}  // namespace

bool ValidBlock(int kind, const char* block, int32_t size) {
  switch (kind) {
    case ObjRandomVariable:
      return ValidVariableRecord(*RecordOf<TExtendedRandomVariable>(block), true);
    case ObjFormula: return ValidFormulaRecord(*RecordOf<TUdf>(block));
    case ObjDependenceNode:
    case ObjDependenceNode2:
      // The record layout follows the model's current node design, so a block of the other layout
      // is read as the layout the model uses.
      return Design2() ? ValidNodeRecord(*RecordOf<TDepNodeV2>(block))
                       : ValidNodeRecord(*RecordOf<TDepNodeV1>(block));
    case ObjSampleData: return ValidSampleData(*RecordOf<TSampleData>(block));
    case ObjUserDistribution: return ValidUserQuantiles(*RecordOf<TUserQuantiles>(block));
    case ObjInputSample:
    case ObjOutputSample: return ValidSampleList(*RecordOf<TSampleList>(block));
    case ObjDistribution: return ValidDistribution(block, size);
    case ObjCorrelationData: return ValidCorrelationRow(block, size);
    case ObjSampleResults: return true;  // overflowing outputs have means that are no number
    // A kind outside this list makes the block count as one the load could not read.
    default: return false;
  }
}

}  // namespace tesmira
