// The model store interface (variables and formulas).
#include <cstring>

#include "model/export_guard.h"
#include "model/short_string.h"
#include "model/store_state.h"
#include "tesmira/model.h"
#include "tesmira/record_checks.h"
#include "tesmira/structures.h"

namespace tesmira {

using detail::State;

// Formula 1 gets "formula" and formula k > 1 gets "udf" plus k-1: k = 3 gives "udf2". The name
// follows the place, so deleting an earlier formula changes what a later nameless one is called.
std::string DefaultFormulaName(int k) {
  if (k == 1) return "formula";
  return "udf" + std::to_string(k - 1);
}

// Returns an empty string when k is outside 1..FormulaCount(). Otherwise it returns the stored
// name, or the default for slot k when that name is empty.
std::string FormulaDisplayName(int k) {
  const TUdf* f = FormulaAt(k);
  if (!f) return {};
  std::string_view name = ShortStringView(f->name);
  return name.empty() ? DefaultFormulaName(k) : std::string(name);
}

// The stored count is clamped to 0..MaxVariables, so a damaged varCount never indexes past the
// table; with no model the count is 0.
int VariableCount() {
  const TModelRecord* m = Model();
  return m ? std::clamp(m->varCount, 0, static_cast<int>(MaxVariables)) : 0;
}

int FormulaCount() {
  const TModelRecord* m = Model();
  return m ? std::clamp(m->formulaCount, 0, static_cast<int>(MaxFormulas)) : 0;
}

// Variables use slots vars[1..count] directly, while formulas use slot k-1. The same 1-based k
// reaches both tables.
TExtendedRandomVariable* VariableAt(int k) {
  if (k < 1 || k > VariableCount()) return nullptr;
  return Model()->vars[k];
}

TUdf* FormulaAt(int k) {
  if (k < 1 || k > FormulaCount()) return nullptr;
  return Model()->formulas[k - 1];
}

// Scans the table by address, adding each visited entry to TableScanSteps. It returns the 1-based
// index, or 0 for nullptr or a record not in the table.
int VariableIndexOf(const TExtendedRandomVariable* rv) {
  if (!rv) return 0;
  for (int k = 1; k <= VariableCount(); ++k, ++TableScanSteps)
    if (Model()->vars[k] == rv) return k;
  return 0;
}

int FormulaIndexOf(const TUdf* udf) {
  if (!udf) return 0;
  for (int k = 1; k <= FormulaCount(); ++k, ++TableScanSteps)
    if (Model()->formulas[k - 1] == udf) return k;
  return 0;
}

// The argument is passed through NameOf and compared with SameName; the first matching variable
// wins.
int VariableIndexByName(std::string_view name) {
  name = NameOf(name);
  for (int k = 1; k <= VariableCount(); ++k, ++TableScanSteps) {
    const TExtendedRandomVariable* rv = Model()->vars[k];
    if (rv && SameName(ShortStringView(rv->distribution.name), name)) return k;
  }
  return 0;
}

int NamedFormulaIndex(std::string_view name) {
  name = NameOf(name);
  // An empty name is refused at once, so a nameless formula is never found through its empty
  // stored name.
  if (name.empty()) return 0;
  for (int k = 1; k <= FormulaCount(); ++k, ++TableScanSteps) {
    const TUdf* f = Model()->formulas[k - 1];
    if (f && SameName(ShortStringView(f->name), name)) return k;
  }
  return 0;
}

int FormulaIndexByName(std::string_view name) {
  // A formula's own name comes before the name a nameless one is shown by,
  // which follows its place and may come to equal another formula's name.
  if (int k = NamedFormulaIndex(name)) return k;
  // In the second pass only nameless formulas are compared, using their default name. A nameless
  // formula in slot 3 is found by "udf2".
  name = NameOf(name);
  if (name.empty()) return 0;
  for (int k = 1; k <= FormulaCount(); ++k, ++TableScanSteps) {
    const TUdf* f = Model()->formulas[k - 1];
    if (f && ShortStringView(f->name).empty() && SameName(DefaultFormulaName(k), name)) return k;
  }
  return 0;
}

}  // namespace tesmira

using namespace tesmira;

namespace {

// Kinds of Object_exists.
constexpr int KindVariable = 1;
// Kind 16 is also accepted and searched as a node kind (see FindObject and Object_exists).
constexpr int KindFormula = 6;
constexpr int KindNode = 7;

// Object_exists by kind; kind 0 searches all in order.
int FindObject(std::string_view name, int& kind) {
  // A known kind searches only its table and leaves kind unchanged. Any other value searches
  // variables, then formulas, then nodes, and sets kind to the table of the first hit.
  if (kind == KindVariable) return VariableIndexByName(name);
  if (kind == KindFormula) return FormulaIndexByName(name);
  if (kind == KindNode || kind == 16) return NodeIndexByName(name);
  if (int k = VariableIndexByName(name)) {
    kind = KindVariable;
    return k;
  }
  if (int k = FormulaIndexByName(name)) {
    kind = KindFormula;
    return k;
  }
  if (int k = NodeIndexByName(name)) {
    kind = KindNode;
    return k;
  }
  return 0;
}

// The clash check of the update operations: a new name held by any object
// other than the renamed one (same kind and same index) is refused with
// minus that object's index; another kind is refused even when the indexes
// are equal.
int RenameClash(std::string_view newName, int ownKind, int ownIndex) {
  // An empty new name means no rename, so nothing can clash.
  if (newName.empty()) return 0;
  int kind = 0;
  int hit = FindObject(newName, kind);
  if (hit == 0) return 0;
  // As when a formula is made, only a formula's own name is taken for a
  // formula: the name a nameless one is shown by follows its place (a
  // rename undone after a nameless copy came to show the old name).
  if (ownKind == KindFormula && kind == KindFormula &&
      ShortStringView(Model()->formulas[hit - 1]->name).empty()) {
    // The formula hit came only from a shown name, so it is dropped and only nodes are checked. A
    // formula, a variable or a node holding the name as its own still refuses the rename.
    kind = KindNode;
    hit = NodeIndexByName(newName);
    if (hit == 0) return 0;
  }
  // Renaming an object to the name it already holds is allowed. Any other holder gives a negative
  // index, such as -3 for object 3.
  if (kind == ownKind && hit == ownIndex) return 0;
  return -hit;
}

// Stores a record's name normalised: at most 32 characters, zeros behind.
void NormaliseName(unsigned char* s) {
  // The text is copied out first because the same buffer is then rewritten. Bytes after the text
  // come back as zeros.
  std::string text(ShortStringView(s, MaxNameLength));
  SetShortString(s, MaxNameLength, text);
}

// Index 0 looks the name up, and an empty name gives nullptr. A negative index counts from the
// end: with count 5, -1 gives 5, -5 gives 1 and -6 gives 0, which is refused. An index above count
// passes the maxIndex test, but at() returns nullptr for it.
template <typename T>
T* Fetch(int32_t index, const char* name, int count, int maxIndex, T* (*at)(int),
         int (*byName)(std::string_view)) {
  if (!Model()) return nullptr;
  std::string_view n = NameArg(name);
  if (index == 0) {
    if (n.empty()) return nullptr;
    index = byName(n);
  } else if (index < 0) {
    index = count + 1 + index;
  }
  if (index < 1 || index > maxIndex) return nullptr;
  return at(index);
}

}  // namespace

int32_t Variable_exists(const char* name) {
  return tesmira::Guarded<int32_t>(0,
                                   [&]() -> int32_t { return VariableIndexByName(NameArg(name)); });
}

int32_t UDF_exists(const char* name) {
  return tesmira::Guarded<int32_t>(0,
                                   [&]() -> int32_t { return FormulaIndexByName(NameArg(name)); });
}

int32_t Node_exists(const char* name) {
  return tesmira::Guarded<int32_t>(0, [&]() -> int32_t { return NodeIndexByName(NameArg(name)); });
}

// A kind pointer that is null or holds an unknown value searches every table. The found kind is
// written back only on a hit, so a miss leaves the caller's value as it was.
int32_t Object_exists(const char* name, int32_t* kind) {
  return tesmira::Guarded<int32_t>(0, [&]() -> int32_t {
    int k = kind ? *kind : 0;
    if (k != KindVariable && k != KindFormula && k != KindNode && k != 16) k = 0;
    int hit = FindObject(NameArg(name), k);
    if (hit && kind) *kind = k;
    return hit;
  });
}

TExtendedRandomVariable* Fetch_extended_random_variable(int32_t index, const char* name) {
  return tesmira::Guarded<TExtendedRandomVariable*>(nullptr, [&]() -> TExtendedRandomVariable* {
    return Fetch<TExtendedRandomVariable>(index, name, VariableCount(), MaxVariables, VariableAt,
                                          VariableIndexByName);
  });
}

TUdf* Fetch_UDF(int32_t index, const char* name) {
  return tesmira::Guarded<TUdf*>(nullptr, [&]() -> TUdf* {
    // The upper bound here is FormulaSlots, not MaxFormulas; FormulaAt still limits the result to
    // the current count.
    return Fetch<TUdf>(index, name, FormulaCount(), FormulaSlots, FormulaAt, FormulaIndexByName);
  });
}

int32_t GetNumberOfRandomVariables(void) {
  return tesmira::Guarded<int32_t>(0, [&]() -> int32_t { return VariableCount(); });
}

int32_t GetNumberOfFormulas(void) {
  return tesmira::Guarded<int32_t>(0, [&]() -> int32_t { return FormulaCount(); });
}

// Reads the counter directly, without the Guarded wrapper used by the other entries.
uint64_t GetTableScanSteps(void) { return TableScanSteps; }

int32_t GetNumberOfDepNodes(bool all) {
  return tesmira::Guarded<int32_t>(0, [&]() -> int32_t {
    int n = NodeCount();
    // Only design 2 with all false leaves out composite nodes; design 1 always counts every node.
    if (all || !Design2()) return n;
    int count = 0;
    for (int i = 1; i <= n; ++i)
      if (!IsCompositeType(i)) ++count;
    return count;
  });
}

TExtendedRandomVariable* GetRanVar(int32_t k) {
  return tesmira::Guarded<TExtendedRandomVariable*>(
      nullptr, [&]() -> TExtendedRandomVariable* { return VariableAt(k); });
}

void* GetNode(int32_t k) {
  return tesmira::Guarded<void*>(nullptr, [&]() -> void* { return NodeAt(k); });
}

TUdf* GetUDF(int32_t k) {
  // GetUDF takes a 0-based k, unlike GetRanVar and GetNode: GetUDF(0) returns formula 1.
  return tesmira::Guarded<TUdf*>(nullptr, [&]() -> TUdf* { return FormulaAt(k + 1); });
}

// ---- variables ----------------------------------------------------------------

int32_t Create_extended_random_variable(const TExtendedRandomVariable* record,
                                        TExtendedRandomVariable** out, int32_t* size) {
  return tesmira::Guarded<int32_t>(0, [&]() -> int32_t {
    // size and out are set before any check, so a caller sees the record size and a null out even
    // when creation fails.
    if (size) *size = sizeof(TExtendedRandomVariable);
    if (out) *out = nullptr;
    TModelRecord* m = Model();
    if (!m || !record) return 0;
    std::string_view name = ShortStringView(record->distribution.name);
    // A variable of the same name is not replaced: out points to the existing record and its index
    // comes back negated.
    if (int k = VariableIndexByName(name)) {
      if (out) *out = m->vars[k];
      return -k;
    }
    if (VariableCount() >= MaxVariables) return 0;
    auto* rv =
        static_cast<TExtendedRandomVariable*>(detail::AllocRecord(sizeof(TExtendedRandomVariable)));
    if (!rv) return 0;
    // The caller's record is copied into memory from AllocRecord and normalised before validation.
    // A copy that fails validation is freed, so the table never holds it.
    std::memcpy(rv, record, sizeof *rv);
    NormaliseName(rv->distribution.name);
    // What the model file could not give back is not taken.
    if (!ValidVariableRecord(*rv, true)) {
      detail::FreeRecord(rv);
      return 0;
    }
    // Appended at count+1. Slot 0 of vars stays unused.
    int k = VariableCount() + 1;
    m->vars[k] = rv;
    m->varCount = k;
    if (out) *out = rv;
    return k;
  });
}

int32_t Update_extended_random_variable(const TExtendedRandomVariable* record,
                                        TExtendedRandomVariable** out, const char* newName,
                                        bool propagate) {
  return tesmira::Guarded<int32_t>(0, [&]() -> int32_t {
    if (out) *out = nullptr;
    TModelRecord* m = Model();
    if (!m || !record) return 0;
    std::string oldName(NameOf(ShortStringView(record->distribution.name)));
    std::string_view nn = NameArg(newName);
    // The record's own name is the old name that locates the stored variable; newName, if not
    // empty, replaces it.
    int k = VariableIndexByName(oldName);
    // A clash counts only when the variable exists, and returns the negative index of the name's
    // holder.
    if (int clash = RenameClash(nn, KindVariable, k); clash != 0 && k != 0) return clash;
    if (k == 0) return 0;
    if (!AcceptedNameLetters(nn)) return 0;
    {
      // Validation runs on a local copy, so a refused record leaves the stored variable untouched.
      TExtendedRandomVariable copy = *record;
      NormaliseName(copy.distribution.name);
      if (!ValidVariableRecord(copy, true)) return 0;
    }
    TExtendedRandomVariable* rv = m->vars[k];
    // Copying is skipped when the caller passed the stored record itself. memmove is used in case
    // the two blocks overlap.
    if (rv != record) std::memmove(rv, record, sizeof *rv);
    NormaliseName(rv->distribution.name);
    if (!nn.empty()) SetShortString(rv->distribution.name, nn);
    if (out) *out = rv;
    // Nodes that name the old variable are renamed too; with design 1, parent names that equal the
    // old name are renamed as well.
    if (propagate && !nn.empty()) {
      for (int i = 1; i <= NodeCount(); ++i) {
        void* node = NodeAt(i);
        if (SameName(NodeVariableName(node), oldName)) SetNodeVariableName(node, nn);
        if (!Design2() && SameName(NodeParentName(i), oldName)) SetNodeParentName(i, nn);
      }
    }
    return k;
  });
}

int32_t Delete_extended_random_variable(TExtendedRandomVariable* record, bool deleteNode) {
  return tesmira::Guarded<int32_t>(0, [&]() -> int32_t {
    TModelRecord* m = Model();
    int k = VariableIndexOf(record);
    if (!m || k == 0) return 0;
    // The name is copied before any node is deleted, because it is still needed for the matches
    // below.
    std::string name(ShortStringView(record->distribution.name));
    if (deleteNode) {
      for (int i = 1; i <= NodeCount(); ++i) {
        // Only the first node naming the variable is deleted.
        if (SameName(NodeVariableName(NodeAt(i)), name)) {
          Delete_dep_node(NodeAt(i));
          break;
        }
      }
      if (!Design2())
        for (int i = 1; i <= NodeCount(); ++i)
          if (SameName(NodeParentName(i), name)) SetNodeParentName(i, "");
    }
    // The node deletion may not change the variable table, but look again.
    k = VariableIndexOf(record);
    if (k == 0) return 0;
    // The quantile side table is keyed by the record's address, so its entry is freed and cleared
    // before the record itself is freed.
    if (double* q = VariableQuantiles(record)) {
      std::free(q);
      SetVariableQuantiles(record, nullptr);
    }
    detail::FreeRecord(record);
    int n = VariableCount();
    // Later entries shift down one slot. With n = 4 and k = 2, vars[2] takes vars[3], vars[3]
    // takes vars[4], vars[4] becomes null and the count becomes 3.
    for (int j = k; j < n; ++j) m->vars[j] = m->vars[j + 1];
    m->vars[n] = nullptr;
    m->varCount = n - 1;
    return k;
  });
}

// ---- formulas --------------------------------------------------------------------

int32_t Create_UDF(const TUdf* record, TUdf** out, int32_t* size) {
  return tesmira::Guarded<int32_t>(0, [&]() -> int32_t {
    if (size) *size = sizeof(TUdf);
    if (out) *out = nullptr;
    TModelRecord* m = Model();
    if (!m || !record) return 0;
    std::string_view name = ShortStringView(record->name);
    // Only a formula's own name is taken: the name a nameless formula is
    // shown by does not keep a formula of that name (one made again by an
    // undo) out.
    if (int k = NamedFormulaIndex(name)) {
      if (out) *out = m->formulas[k - 1];
      return -k;
    }
    if (FormulaCount() >= MaxFormulas) return 0;
    auto* f = static_cast<TUdf*>(detail::AllocRecord(sizeof(TUdf)));
    if (!f) return 0;
    std::memcpy(f, record, sizeof *f);
    NormaliseName(f->name);
    if (!ValidFormulaRecord(*f)) {
      detail::FreeRecord(f);
      return 0;
    }
    int k = FormulaCount() + 1;
    // Formulas are stored at slot k-1, so the first formula is formulas[0].
    m->formulas[k - 1] = f;
    m->formulaCount = k;
    if (out) *out = f;
    return k;
  });
}

int32_t Update_UDF(const TUdf* record, TUdf** out, const char* newName) {
  return tesmira::Guarded<int32_t>(0, [&]() -> int32_t {
    if (out) *out = nullptr;
    TModelRecord* m = Model();
    if (!m || !record) return 0;
    std::string_view name = ShortStringView(record->name);
    // A nameless record can only be found by its address. A named one is found by name, including
    // a nameless formula's shown name.
    int k = name.empty() ? FormulaIndexOf(record) : FormulaIndexByName(name);
    std::string_view nn = NameArg(newName);
    if (k == 0) return 0;
    // The clash is checked before the letters of the new name, so a clashing name returns a
    // negative index even if its letters would be refused.
    if (int clash = RenameClash(nn, KindFormula, k)) return clash;
    if (!AcceptedNameLetters(nn)) return 0;
    {
      TUdf copy = *record;
      NormaliseName(copy.name);
      if (!ValidFormulaRecord(copy)) return 0;
    }
    TUdf* f = m->formulas[k - 1];
    if (f != record) std::memmove(f, record, sizeof *f);
    NormaliseName(f->name);
    if (!nn.empty()) SetShortString(f->name, nn);
    if (out) *out = f;
    return k;
  });
}

int32_t Delete_UDF(TUdf* record) {
  return tesmira::Guarded<int32_t>(0, [&]() -> int32_t {
    TModelRecord* m = Model();
    int k = FormulaIndexOf(record);
    if (!m || k == 0) return 0;
    detail::FreeRecord(record);
    int n = FormulaCount();
    // With n = 3 and k = 1, formulas[0] takes formulas[1], formulas[1] takes formulas[2], and
    // formulas[2] becomes null. Nameless formulas after k therefore change their shown names.
    for (int j = k - 1; j < n - 1; ++j) m->formulas[j] = m->formulas[j + 1];
    m->formulas[n - 1] = nullptr;
    m->formulaCount = n - 1;
    return k;
  });
}

void RemoveSpacesFS(const char* text, char* out) {
  tesmira::GuardedVoid([&] {
    if (!out) return;
    std::size_t o = 0;
    if (text)
      for (std::size_t i = 0; text[i] != '\0' && i < 255; ++i)
        if (text[i] != ' ') out[o++] = text[i];
    out[o] = '\0';
  });
}

bool IsModelWithInputSamples(void) {
  return tesmira::Guarded<bool>(false, [&]() -> bool {
    if (!Model() || NodeCount() < 1) return false;
    // Only the first node's variable decides: the result is true when its distribution type is
    // DistSampleFile.
    const TExtendedRandomVariable* rv = VariableOfNode(NodeAt(1));
    return rv && rv->distribution.distType == DistSampleFile;
  });
}
