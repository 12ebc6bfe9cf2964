// Model objects by kind: the generic create, update, fetch and delete
// operations over variables, formulas, dependence nodes and the blocks of a
// simulation run, and the user quantile table.
#include <cstdlib>
#include <cstring>
#include <string>

#include "model/export_guard.h"
#include "model/quantile_order.h"
#include "model/short_string.h"
#include "model/sim_blocks.h"
#include "model/store.h"
#include "tesmira/model.h"
#include "tesmira/objects.h"
#include "tesmira/structures.h"

namespace tesmira {
namespace {

// Display titles indexed by kind number. Entry 0 is empty so that the index equals the kind, and
// GetDatatypeTitle reads only entries 1 to 16.
constexpr std::string_view kTitles[17] = {"",
                                          "Random variable",
                                          "Basic event",
                                          "Gate",
                                          "Minimal cut set",
                                          "Fault tree",
                                          "Formula",
                                          "Dependence node",
                                          "Sample data",
                                          "Distribution",
                                          "User distribution",
                                          "Input sample",
                                          "Output sample",
                                          "Correlation data",
                                          "Sample results",
                                          "Root dependence node",
                                          "Dependence node"};

// Only these four record kinds count as model changes. The simulation blocks, distributions and
// correlation data never make samples out of date.
bool IsModelObjectKind(int kind) {
  return kind == ObjRandomVariable || kind == ObjFormula || kind == ObjDependenceNode ||
         kind == ObjDependenceNode2;
}

// The requested-sample count is reset only for a model-object kind, only on a positive result, and
// never while a model file is loading, so reading a file does not discard the results it brings.
void MarkChanged(int kind, int32_t result) {
  if (IsModelObjectKind(kind) && result > 0 && !ModelLoading()) MarkSamplesOutOfDate();
}

// The block of kind 8, 10, 11, 12 or 14 and its size.
void* BlockOf(int kind, int32_t& size) {
  // Returns the current block, or nullptr when it is not allocated. size is set for the five block
  // kinds even when the block is missing, and left untouched for any other kind.
  switch (kind) {
    case ObjSampleData: size = sizeof(TSampleData); return SampleDataBlock();
    case ObjUserDistribution: size = sizeof(TUserQuantiles); return UserQuantileTable();
    case ObjInputSample: size = sizeof(TSampleList); return InputSampleList();
    case ObjOutputSample: size = sizeof(TSampleList); return OutputSampleList();
    case ObjSampleResults: size = sizeof(TSampleResults); return SampleResultsBlock();
    default: return nullptr;
  }
}

// Allocates the missing block of a kind; returns it (nullptr on failure).
void* EnsureBlock(int kind) {
  int32_t size = 0;
  // An existing block is returned as it is, so a second create keeps its contents.
  if (void* b = BlockOf(kind, size)) return b;
  // The user quantile table can be made on its own. Every other block kind needs the whole set,
  // which AllocateSimulationBlocks builds while keeping any blocks that already exist.
  if (kind == ObjUserDistribution) return NewUserQuantiles(true);
  AllocateSimulationBlocks();
  // Looked up again because AllocateSimulationBlocks reports success only for the set as a whole;
  // a block that could not be allocated comes back as nullptr here.
  return BlockOf(kind, size);
}

int32_t CreateDistribution(const void* data, void** out, int32_t* size) {
  // Each table holds Resolution()+1 doubles. At resolution 100 that is 808 bytes, or 101 doubles.
  // size reports this even when nothing is created.
  int32_t bytes = DistributionBlockSize();
  if (size) *size = bytes;
  if (!InitDistributionSlotsIfMissing()) return 0;
  // Without data, only the two slot arrays are ensured, and 1 is returned without taking a slot or
  // handing out a table.
  if (!data) return 1;
  DistributionSlots* d = DistributionSlotArray(true);
  // The first slot whose table is empty is taken and filled with exactly bytes bytes from data.
  // The result is the 1-based slot number, or 0 when every slot holds a table.
  for (int k = 0; k < MaxSampleListEntries; ++k) {
    if (!d->tables[k].empty()) continue;
    std::vector<double> table(static_cast<std::size_t>(bytes / 8));
    std::memcpy(table.data(), data, static_cast<std::size_t>(bytes));
    d->tables[k] = std::move(table);
    // The table field holds the 1-based number of the owning slot, which is the same value
    // SyncSlotExtremes writes.
    d->slots[k].table = k + 1;
    // The pointer handed out points into the vector's storage. It stays valid until the table is
    // deleted, or the slots are reset or freed.
    if (out) *out = d->tables[k].data();
    return k + 1;
  }
  return 0;
}

}  // namespace

bool InitDistributionSlotsIfMissing() {
  // The input array (false) is handled first, then the output array (true). Each is created only
  // when missing, so existing tables are untouched; false as soon as one cannot be made.
  if (!DistributionSlotArray(false) && !InitDistributionSlots(false)) return false;
  if (!DistributionSlotArray(true) && !InitDistributionSlots(true)) return false;
  return true;
}

// Creates a record of the kind through `create`, from the one given or from
// a blank one, and hands out the record made and its size.
template <typename TRecord, typename TCreate>
int32_t CreateRecord(const void* data, void** out, int32_t* size, TCreate create) {
  TRecord blank;
  // With no data given, the record is created from this zero-filled template.
  std::memset(&blank, 0, sizeof blank);
  TRecord* made = nullptr;
  int32_t bytes = 0;
  // Whatever create writes into made and bytes is passed on even when the result reports a
  // failure.
  const int32_t result = create(data ? static_cast<const TRecord*>(data) : &blank, &made, &bytes);
  if (out) *out = made;
  if (size) *size = bytes;
  return result;
}

}  // namespace tesmira

using namespace tesmira;

extern "C" {

TESMIRA_API void GetDatatypeTitle(int32_t kind, char* out) {
  tesmira::GuardedVoid([&] {
    if (!out) return;
    // Kinds outside 1 to 16 yield an empty title; a null out writes nothing at all.
    CopyOut(out, kind >= 1 && kind <= 16 ? kTitles[kind] : std::string_view());
  });
}

TESMIRA_API int32_t Create_object(int32_t kind, const void* data, void** out, int32_t* size) {
  return tesmira::Guarded<int32_t>(0, [&]() -> int32_t {
    // out is cleared first, so a failing create leaves the caller with nullptr rather than a stale
    // pointer.
    if (out) *out = nullptr;
    int32_t result = 0;
    switch (kind) {
      case ObjRandomVariable:
        result =
            CreateRecord<TExtendedRandomVariable>(data, out, size, Create_extended_random_variable);
        break;
      case ObjFormula: result = CreateRecord<TUdf>(data, out, size, Create_UDF); break;
      case ObjDependenceNode:
      case ObjDependenceNode2: {
        void* p = nullptr;
        int32_t s = 0;
        // Both dependence-node kinds share one creator, which gets data as given, null included.
        result = Create_dep_node(data, &p, &s);
        if (out) *out = p;
        if (size) *size = s;
        break;
      }
      case ObjSampleData:
      case ObjUserDistribution:
      case ObjInputSample:
      case ObjOutputSample:
      case ObjSampleResults: {
        int32_t s = 0;
        // existed tells whether the block was there before, so only a freshly made results record
        // has its requested count zeroed; a repeated create keeps the count.
        bool existed = BlockOf(kind, s) != nullptr;
        void* block = EnsureBlock(kind);
        BlockOf(kind, s);
        // The size is reported even when allocation fails and 0 is returned.
        if (size) *size = s;
        if (!block) return 0;
        if (kind == ObjSampleData && !existed) static_cast<TSampleData*>(block)->requested = 0;
        // When data is given it replaces the block's contents; without it the existing or freshly
        // zeroed contents stay.
        if (data) std::memcpy(block, data, kind == ObjSampleResults ? 16000 : s);
        if (out) *out = block;
        // Block kinds return here, before MarkChanged, so creating them never marks samples out of
        // date.
        return 1;
      }
      case ObjDistribution: return CreateDistribution(data, out, size);
      // No correlation record is kept: only its size is reported, and the call reports success.
      case ObjCorrelationData:
        if (size) *size = CorrelationDataSize;
        return 1;
      default: return 0;
    }
    // Reached only by the record kinds; a positive result marks the samples out of date.
    MarkChanged(kind, result);
    return result;
  });
}

TESMIRA_API int32_t Update_object(int32_t kind, const void* record, void** out,
                                  const char* newName) {
  return tesmira::Guarded<int32_t>(0, [&]() -> int32_t {
    // A null record is refused for every kind. Update results are passed back as they are and,
    // unlike create and delete, never mark the samples out of date.
    if (!record) return 0;
    switch (kind) {
      case ObjRandomVariable: {
        TExtendedRandomVariable* p = nullptr;
        int32_t r = Update_extended_random_variable(
            static_cast<const TExtendedRandomVariable*>(record), &p, newName, true);
        if (out) *out = p;
        return r;
      }
      case ObjFormula: {
        TUdf* p = nullptr;
        int32_t r = Update_UDF(static_cast<const TUdf*>(record), &p, newName);
        if (out) *out = p;
        return r;
      }
      case ObjDependenceNode:
      case ObjDependenceNode2: {
        void* p = nullptr;
        int32_t r = Update_dep_node(record, &p, newName);
        if (out) *out = p;
        return r;
      }
      default: return 0;
    }
  });
}

TESMIRA_API void* Fetch_object(int32_t kind, int32_t index, const char* name, int32_t* size) {
  return tesmira::Guarded<void*>(nullptr, [&]() -> void* {
    // Only the low seven bits select the kind, so higher flag bits are ignored: kind 129 fetches a
    // random variable just as kind 1 does.
    kind &= 127;
    int32_t s = 0;
    switch (kind) {
      case ObjRandomVariable:
        // The record size for the kind is reported even when the lookup by index or name finds
        // nothing.
        if (size) *size = sizeof(TExtendedRandomVariable);
        return Fetch_extended_random_variable(index, name);
      case ObjFormula:
        if (size) *size = sizeof(TUdf);
        return Fetch_UDF(index, name);
      case ObjDependenceNode:
      case ObjDependenceNode2:
        if (size) *size = DepNodeSize();
        return Fetch_dep_node(index, name);
      case ObjSampleData:
      case ObjUserDistribution:
      case ObjInputSample:
      case ObjOutputSample:
      case ObjSampleResults: {
        // Block kinds give the current block without creating it: nullptr when it is not
        // allocated, with the size still set.
        void* block = BlockOf(kind, s);
        if (size) *size = s;
        return block;
      }
      case ObjDistribution:
        if (size) *size = DistributionBlockSize();
        // index is the 1-based output slot; the result is nullptr when that slot has no table.
        return OutputDistribution(index);
      case ObjCorrelationData:
        if (size) *size = CorrelationDataSize;
        // Correlation data is never handed out; only its size is reported.
        return nullptr;
      default: return nullptr;
    }
  });
}

TESMIRA_API int32_t Delete_object(int32_t kind, void* object) {
  return tesmira::Guarded<int32_t>(0, [&]() -> int32_t {
    int32_t result = 0;
    switch (kind) {
      case ObjRandomVariable:
        result =
            Delete_extended_random_variable(static_cast<TExtendedRandomVariable*>(object), true);
        break;
      case ObjFormula: result = Delete_UDF(static_cast<TUdf*>(object)); break;
      case ObjDependenceNode:
      case ObjDependenceNode2: result = Delete_dep_node(object); break;
      case ObjDistribution: {
        DistributionSlots* d = DistributionSlotArray(true);
        // Only the output array is searched, and object must be the very table pointer handed out
        // for a slot.
        if (!d || !object) return 0;
        for (int k = 0; k < MaxSampleListEntries; ++k) {
          if (!d->tables[k].empty() && d->tables[k].data() == object) {
            // Swapping with an empty vector releases the storage and frees the slot for
            // CreateDistribution. The freed slot's 1-based number is returned before MarkChanged
            // is reached.
            std::vector<double>().swap(d->tables[k]);
            d->slots[k].table = 0;
            return k + 1;
          }
        }
        return 0;
      }
      case ObjSampleData:
      case ObjUserDistribution:
      case ObjInputSample:
      case ObjOutputSample:
      case ObjSampleResults: {
        int32_t s = 0;
        // Only the block currently held for the kind is freed; any other pointer returns 0 and
        // leaves the block in place.
        if (!object || BlockOf(kind, s) != object) return 0;
        ForgetSimulationBlock(kind);
        return 1;
      }
      default: return 0;
    }
    MarkChanged(kind, result);
    return result;
  });
}

TESMIRA_API void Get_object_name(int32_t kind, const void* object, char* out) {
  tesmira::GuardedVoid([&] {
    if (!out) return;
    std::string name;
    switch (kind) {
      case ObjRandomVariable:
        // A positive index means the variable is known. An unknown object leaves name empty, so
        // out receives an empty string.
        if (int k = VariableIndexOf(static_cast<const TExtendedRandomVariable*>(object)); k > 0)
          name = ShortStringView(VariableAt(k)->distribution.name);
        break;
      case ObjFormula:
        if (int k = FormulaIndexOf(static_cast<const TUdf*>(object)); k > 0)
          name = FormulaDisplayName(k);
        break;
      case ObjDependenceNode:
      case ObjDependenceNode2:
        // Both node kinds give the node's variable name, while a root node gives its structure's
        // display name.
        if (NodeIndexOf(object) > 0) name = NodeVariableName(object);
        break;
      case ObjRootDependenceNode:
        if (NodeIndexOf(object) > 0) name = StructureDisplayName(object);
        break;
      default: break;
    }
    CopyOut(out, name);
  });
}

TESMIRA_API int32_t Sample_variable_exists(const char* name, const TSampleList* list) {
  return tesmira::Guarded<int32_t>(0, [&]() -> int32_t {
    if (!list) return 0;
    // The 1-based position in the given list, or 0 when absent. The default lookup tries exact
    // names before the ten-letter rule.
    return SampleListPosition(*list, NameArg(name));
  });
}

TESMIRA_API TSampleList* Fetch_sample_data(int32_t /*unused*/, const char* name) {
  return tesmira::Guarded<TSampleList*>(nullptr, [&]() -> TSampleList* {
    // A negative position means the name was found among the inputs and a positive one among the
    // outputs. The list holding the name is returned, not the entry, and nullptr when neither list
    // has it.
    const int p = SampleListsPosition(InputSampleList(), OutputSampleList(), NameArg(name));
    return p < 0 ? InputSampleList() : p > 0 ? OutputSampleList() : nullptr;
  });
}

TESMIRA_API double* GetDistr(int32_t k) {
  // k is the 1-based output slot; no size is reported.
  return tesmira::Guarded<double*>(nullptr, [&]() -> double* { return OutputDistribution(k); });
}

TESMIRA_API int32_t Process_user_quantiles(const char* name, int32_t* k, double* x,
                                           int32_t operation) {
  return tesmira::Guarded<int32_t>(0, [&]() -> int32_t {
    // Both sample lists must exist for the output lookup below; allocating them also creates the
    // quantile table.
    if (!InputSampleList() || !OutputSampleList()) {
      if (!AllocateSimulationBlocks()) return -1;
    }
    std::string_view n = NameArg(name);
    // Operation 0 only ensures the table exists and reports through k how many targets each output
    // has.
    if (operation == 0) {
      if (!UserQuantileTable() && !NewUserQuantiles(true)) return -1;
      if (k) *k = UserQuantileTargets;
      return 1;
    }
    // Operations 1 and 2 read or write one target, and 3 validates the whole entry; any other
    // value returns 0.
    if (operation < 1 || operation > 3) return 0;
    int output = FormulaIndexByName(n);
    // A formula name takes precedence; otherwise the name is looked up in the output sample list,
    // and -2 means neither knows it.
    if (output <= 0) output = SampleListPosition(*OutputSampleList(), n);
    if (output <= 0) return -2;
    if (!UserQuantileTable() && !NewUserQuantiles(true)) return -1;
    if (output > MaxSampleListEntries) return 0;
    TUserQuantileEntry& e = UserQuantileTable()->entries[output - 1];
    auto missing = [](float v) { return IsMissingValue(v); };
    if (operation == 1 || operation == 2) {
      int target = k ? *k : 0;
      // k is a 1-based target number. Operation 2 stores x, or the missing value when x is null,
      // as a float; both operations then return the stored target through x, so a written value
      // comes back rounded to float precision.
      if (target < 1 || target > UserQuantileTargets) return -2;
      TUserQuantilePair& pair = e.pairs[target - 1];
      if (operation == 2) pair.target = static_cast<float>(x ? *x : MissingValue);
      if (x) *x = pair.target;
      // 1 when the target is present, 0 when it is missing.
      return missing(pair.target) ? 0 : 1;
    }
    // Validation: targets strictly between 0 and 1, strictly increasing, up to
    // the first missing one.
    e.validCount = 0;
    // previous starts at -1, so the first target only has to pass the range test.
    double previous = -1.0;
    for (int j = 1; j <= UserQuantileTargets; ++j) {
      float t = e.pairs[j - 1].target;
      // The first missing target ends the list: the result is 1 when at least one valid target
      // precedes it, 0 when the very first is missing.
      if (missing(t)) return e.validCount > 0 ? 1 : 0;
      // Targets 0.2 then 1.0 fail at j = 2 with -4, and k reports the failing position. A NaN
      // target fails here too.
      if (!(t > 0.0f && t < 1.0f)) {
        if (k) *k = j;
        return -4;
      }
      // Targets 0.1, 0.5, 0.5 stop at j = 3 with -3, because equal targets are refused under the
      // strict order.
      if (!QuantilesInOrder(previous, t, true)) {
        if (k) *k = j;
        return -3;
      }
      previous = t;
      ++e.validCount;
    }
    // Every target was present and valid.
    return 1;
  });
}

}  // extern "C"
