// The list commands that add, delete, switch the kind of and rename
// variables and formulas, each with its undo group, and the batch creation.
#include "list_commands.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>

#include "ascii_text.h"
#include "cp437.h"
#include "dependence_tree.h"
#include "dependence_undo.h"
#include "formula_frame_core.h"
#include "linked_names.h"
#include "model_helpers.h"
#include "name_rule.h"
#include "tesmira/distributions.h"
#include "tesmira/model.h"
#include "tesmira/model_files.h"
#include "tesmira/objects.h"
#include "tesmira/record_checks.h"
#include "tesmira/short_string.h"
#include "tesmira/structures.h"
#include "undo_items.h"
#include "utilities.h"

namespace tesmira::wb {

namespace {

TObjectList ListOfKind(int kind) {
  return kind == ObjFormula ? TObjectList::Formulas : TObjectList::Variables;
}

}  // namespace

// ---- commands --------------------------------------------------------------------------

int NewVariableType(int boxType, int variableCount) {
  if (boxType <= 1) return variableCount > 0 ? DistConstant : DistUniform;
  return boxType;
}

int AddObject(TWorkbench& wb, int kind, int distType) {
  CurrentUndoGroup group(wb.Undo);
  SetModified(wb, true);
  if (kind == ObjFormula) {
    wb.Ui().ClearUserDefinedQuantiles();
    TUdf u;
    std::memset(&u, 0, sizeof u);
    if (Create_TSMObject(ObjFormula, &u) <= 0) return -1;
    const int n = Get_TSMObjectsNumber(ObjFormula);
    auto* created = static_cast<TUdf*>(Get_TSMObject(n, ObjFormula));
    std::string name = ObjectName(ObjFormula, created);
    const int same = UDF_exists(name.c_str());
    if ((same > 0 && same != n) || Variable_exists(name.c_str()) > 0 ||
        Node_exists(name.c_str()) > 0)
      name = UniqueObjectName(name, ObjFormula);
    TUdf* out = nullptr;
    Update_UDF(created, &out, name.c_str());
    created = static_cast<TUdf*>(Get_TSMObject(n, ObjFormula));
    group.AddItem(std::make_unique<TUndoUDF>(UndoAdd, n, *created));
    wb.Ui().UpdateView(ViewFormulas);
  } else {
    TExtendedRandomVariable rv;
    std::memset(&rv, 0, sizeof rv);
    Ran_var_init(&rv);
    rv.distribution.distType = static_cast<uint8_t>(distType);
    Process_extended_random_variable(&rv, SetDistributionDefaultsOp);
    const std::string name = UniqueObjectName("", ObjRandomVariable);
    SetShortString(rv.distribution.name, name);
    if (Create_TSMObject(ObjRandomVariable, &rv) <= 0) {
      RanvarOverflowMessage(false);
      return -1;
    }
    group.AddItem(
        std::make_unique<TUndoRanVar>(UndoAdd, Get_TSMObjectsNumber(ObjRandomVariable), rv));
    Update_TSMObjects(ObjDependenceNode);
    wb.Ui().UpdateView(ViewVariables);
  }
  group.Push();
  const int last = Get_TSMObjectsNumber(kind) - 1;
  wb.Ui().SelectListItem(ListOfKind(kind), last);
  wb.Ui().ListClick(ListOfKind(kind));
  return last;
}

namespace {

// Deleting a variable deletes its dependence node: the node's children move
// up to its parent and the node's own place and correlation are gone. The
// items added here (before the variable's own) give them back on undo and
// take them again on redo.
// True when it recorded such items.
bool RecordDeletedNode(CurrentUndoGroup& group, const std::string& name) {
  void* node = Fetch_dep_node(0, name.c_str());
  if (node == nullptr) return false;
  // A member of a matrix or vine: undo puts its whole structure back once
  // the variable has its node again; redo deletes as the engine does.
  if (auto structure = std::make_unique<TUndoStructure>(node); !structure->Empty()) {
    group.AddItem(std::move(structure));
    return true;
  }
  void* parent = NodeParent(node);
  const std::string parentName = parent ? NodeObjectName(parent) : std::string();
  // Undo puts the children back from the last to the first, each in front of
  // those already back, so that they come back in their order.
  const std::vector<void*> children = ChildNodes(node);
  for (void* child : children) {
    auto moved = std::make_unique<TUndoDepNode>(UndoNodeMoved, child, false, parentName, name,
                                                NodeObjectName(child));
    moved->UndoPlace = 1;
    group.AddItem(std::move(moved));
  }
  if (parent == nullptr && children.empty()) {
    // An available node; one left alone by an earlier delete of the same
    // step keeps the copula it had in its structure.
    const int copula = GetBivariateType(node);
    if (copula == CopulaFrank) return false;
    group.AddItem(std::make_unique<TUndoCopula>(
        std::vector<std::pair<std::string, int>>{{name, copula}}, false));
    return true;
  }
  group.AddItem(LoneRootCopulaItem(node));
  // The node goes back to its place among its parent's children, with its
  // correlation and copula.
  auto removed = std::make_unique<TUndoDepNode>(UndoNodeRemoved, node, false, "", parentName, name);
  removed->UndoPlace = PlaceAmongSiblings(node);
  group.AddItem(std::move(removed));
  // Undone first: the parent is there again for the items above.
  group.AddItem(BareParentItem(node));
  return true;
}

}  // namespace

bool DeleteObjects(TWorkbench& wb, int kind, std::vector<int> rows, bool withSender, bool cut) {
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  if (rows.empty()) return false;
  const bool formulas = kind == ObjFormula;
  auto nameOf = [kind](int row) {
    return Cp437ToUtf8(ObjectName(kind, Get_TSMObject(row + 1, kind)));
  };
  std::string question;
  if (formulas && rows.size() > 1)
    question = "Are you sure you want to delete selected formulae?";
  else if (withSender && formulas)
    question = "Are you sure you want to delete formula \"" + nameOf(rows.front()) + "\"?";
  else if (withSender && rows.size() > 1)
    question = "Are you sure you want to delete selected random variables?";
  else if (withSender)
    question = "Are you sure you want to delete random variable \"" + nameOf(rows.front()) + "\"?";
  if (!question.empty() &&
      wb.Prompt().Ask(TMessageKind::Confirmation, question, BtnYesNo) != TAnswer::Yes)
    return false;
  CurrentUndoGroup group(wb.Undo);
  const uint8_t code = cut ? (UndoCut | UndoAbsent) : UndoDelete;
  bool deleted = false;
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    const int n = *it + 1;
    if (IsLinkedTSMObject(n, kind) > 0) continue;
    void* object = Get_TSMObject(n, kind);
    if (object == nullptr) continue;
    if (formulas) {
      group.AddItem(std::make_unique<TUndoUDF>(code, n, *static_cast<TUdf*>(object)));
    } else {
      auto item =
          std::make_unique<TUndoRanVar>(code, n, *static_cast<TExtendedRandomVariable*>(object));
      item->NodeInStructure = RecordDeletedNode(group, ObjectName(kind, object));
      group.AddItem(std::move(item));
      deleted = Delete_TSMObject(object) || deleted;
      continue;
    }
    deleted = Delete_TSMObject(object) || deleted;
  }
  group.Push();
  if (!deleted) return false;
  SetModified(wb, true);
  // A linked object the deleted names hid comes in, as Open brings it.
  ShowHiddenLinkedObjects(wb);
  if (formulas) {
    wb.Ui().UpdateView(ViewFormulas);
    wb.Ui().ClearUserDefinedQuantiles();
  } else {
    // The dependence view is rebuilt: a matrix loses the deleted variables' rows.
    wb.Ui().UpdateView(ViewVariables | ViewDependence);
  }
  const int count = Get_TSMObjectsNumber(kind);
  if (count > 0) {
    wb.Ui().SelectListItem(ListOfKind(kind), std::min(rows.front(), count - 1));
    wb.Ui().ListClick(ListOfKind(kind));
  }
  return true;
}

bool SwapListKind(TWorkbench& wb, int kind, std::vector<int> rows) {
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  CurrentUndoGroup group(wb.Undo);
  bool changed = false;
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    const int n = *it + 1;
    if (IsLinkedTSMObject(n, kind) > 0) continue;
    void* object = Get_TSMObject(n, kind);
    if (object == nullptr) continue;
    if (kind == ObjFormula) {
      const TUdf old = *static_cast<TUdf*>(object);
      const std::string_view text = ShortStringView(old.text);
      double value = 0;
      if (!text.empty() && !TryParseNumber(value, text)) continue;  // not a number: stays a formula
      // A formula without a name of its own, or whose name a variable (a
      // linked file's) holds, could not become a variable: it stays.
      const std::string name(ShortStringView(old.name));
      if (name.empty() || Fetch_extended_random_variable(0, name.c_str()) != nullptr) continue;
      TExtendedRandomVariable rv;
      std::memset(&rv, 0, sizeof rv);
      Ran_var_init(&rv);
      std::memcpy(rv.distribution.name, old.name, sizeof old.name);
      std::memcpy(rv.description, old.description, sizeof old.description);
      rv.distribution.distType = DistConstant;
      rv.distribution.u.params[0] = value;
      group.AddItem(std::make_unique<TUndoUDF>(UndoDelete, n, old));
      Delete_TSMObject(object);
      if (Create_TSMObject(ObjRandomVariable, &rv) > 0)
        group.AddItem(
            std::make_unique<TUndoRanVar>(UndoAdd, Get_TSMObjectsNumber(ObjRandomVariable), rv));
    } else {
      const TExtendedRandomVariable old = *static_cast<TExtendedRandomVariable*>(object);
      // A name a linked file's formula holds could not be a formula's.
      if (Fetch_UDF(0, std::string(ShortStringView(old.distribution.name)).c_str()) != nullptr)
        continue;
      TUdf u;
      std::memset(&u, 0, sizeof u);
      std::memcpy(u.name, old.distribution.name, sizeof u.name);
      std::memcpy(u.description, old.description, sizeof u.description);
      if (old.distribution.distType == DistConstant) {
        char buffer[64];
        auto r = std::to_chars(buffer, buffer + sizeof buffer, old.distribution.u.params[0]);
        SetShortString(u.text, std::string_view(buffer, static_cast<std::size_t>(r.ptr - buffer)));
      }
      // The variable's node leaves its tree as with a delete; undo puts it back.
      auto item = std::make_unique<TUndoRanVar>(UndoDelete, n, old);
      item->NodeInStructure = RecordDeletedNode(group, ObjectName(kind, object));
      group.AddItem(std::move(item));
      Delete_TSMObject(object);
      if (Create_TSMObject(ObjFormula, &u) > 0)
        group.AddItem(std::make_unique<TUndoUDF>(UndoAdd, Get_TSMObjectsNumber(ObjFormula), u));
    }
    changed = true;
  }
  group.Push();
  if (changed) {
    // A linked object of the kind the names left may come in (as Open brings it).
    ShowHiddenLinkedObjects(wb);
    wb.Ui().UpdateView(ViewVariables | ViewFormulas);
    wb.Ui().ClearUserDefinedQuantiles();
    const int count = Get_TSMObjectsNumber(kind);
    if (count > 0 && !rows.empty()) {
      wb.Ui().SelectListItem(ListOfKind(kind), std::min(rows.front(), count - 1));
      wb.Ui().ListClick(ListOfKind(kind));
    }
    SetModified(wb, true);
  }
  return changed;
}

bool RenameListObject(TWorkbench& wb, int kind, int row, const std::string& newName) {
  const std::string shown = BlanksToUnderscores(newName);
  const std::string name = Utf8ToCp437(shown).substr(0, MaxNameLength);
  void* object = Get_TSMObject(row + 1, kind);
  if (object == nullptr || name.empty()) return false;
  if (RefuseLinkedRow(wb, kind, row)) {
    wb.Ui().UpdateView(kind == ObjRandomVariable ? ViewVariables : ViewFormulas);
    return false;
  }
  if (const std::string refused = RefusedNameMessage(shown); !refused.empty()) {
    wb.Prompt().Show(TMessageKind::Warning, refused);
    wb.Ui().UpdateView(kind == ObjRandomVariable ? ViewVariables : ViewFormulas);
    return false;
  }
  // A formula never named shows the directory's name but has none.
  const std::string oldName = kind == ObjFormula
                                  ? std::string(ShortStringView(static_cast<TUdf*>(object)->name))
                                  : ObjectName(kind, object);
  if (oldName == name) return false;
  std::string message;
  if (kind == ObjRandomVariable) {
    CurrentUndoGroup group(wb.Undo);
    auto item = std::make_unique<TUndoObjectName>(ObjRandomVariable, name, oldName);
    TUndoObjectName& renamed = *item;
    group.AddItem(std::move(item));
    TExtendedRandomVariable copy = *static_cast<TExtendedRandomVariable*>(object);
    TExtendedRandomVariable* out = nullptr;
    const int result = Update_extended_random_variable(&copy, &out, name.c_str(), true);
    if (result <= 0) {
      group.Discard();
      if (result < 0)
        wb.Prompt().Show(TMessageKind::Warning,
                         "Random variable with name \"" + shown + "\" already exists!");
      wb.Ui().UpdateView(ViewVariables);
      return false;
    }
    SetModified(wb, true);
    RenameInNaturalOrder(wb, kind, common::LowerCaseAscii(oldName), out);
    message = RenameReferences(0, oldName, name, &renamed.FormulaTexts);
    group.Push();
    // A linked object the old name hid comes in, as Open brings it (the
    // formulas' rename does it itself).
    ShowHiddenLinkedObjects(wb);
    wb.Ui().ReloadVariableFrame(TFrameReload::Selection);
  } else {
    const int result = RenameFormula(wb, row, newName, message);
    if (result == 0 || result == -2) return false;  // refused letters: checked above
    if (result < 0) {
      wb.Prompt().Show(TMessageKind::Warning,
                       "Function with name \"" + shown + "\" already exists");
      wb.Ui().UpdateView(ViewFormulas);
      return false;
    }
    wb.Ui().ReloadFormulaFrame(TFrameReload::Selection);
  }
  if (!message.empty()) wb.Prompt().Show(TMessageKind::Information, message);
  wb.Ui().UpdateView(ViewFormulas);
  if (kind == ObjRandomVariable) wb.Ui().UpdateView(ViewVariables);
  wb.Ui().SelectListItem(ListOfKind(kind), row);
  return true;
}

// ---- batch creation ---------------------------------------------------------------------

std::vector<std::string> BatchNames(const std::string& pattern, int count) {
  const std::string p = BlanksToUnderscores(pattern);
  const std::size_t star = p.find('*');
  const std::string prefix = star == std::string::npos ? p : p.substr(0, star);
  const std::string suffix = star == std::string::npos ? "" : p.substr(star + 1);
  std::vector<std::string> names;
  for (int n = 1; n <= count; ++n) {
    std::string candidate = suffix.empty() ? prefix : prefix + std::to_string(n) + suffix;
    std::string name = UniqueObjectName(candidate, ObjRandomVariable).substr(0, MaxNameLength);
    // Names given earlier in the batch are not in the model yet.
    while (std::find(names.begin(), names.end(), name) != names.end())
      name = UniqueObjectName(name, ObjRandomVariable).substr(0, MaxNameLength);
    names.push_back(name);
  }
  return names;
}

int BatchCountLimit() { return std::max(0, 1000 - Get_TSMObjectsNumber(ObjRandomVariable)); }

int BatchCreateVariables(TWorkbench& wb, const TExtendedRandomVariable& source,
                         const std::string& pattern, int count) {
  // The names made of the pattern: its "*" stands for a number.
  std::string sample = BlanksToUnderscores(pattern);
  if (const std::size_t star = sample.find('*'); star != std::string::npos)
    sample[star] = '1';  // not replace(): GCC 12 at -O3 warns wrongly (-Wrestrict) about it
  if (const std::string refused = RefusedNameMessage(sample); !refused.empty()) {
    wb.Prompt().Show(TMessageKind::Warning, refused);
    return 0;
  }
  CurrentUndoGroup group(wb.Undo);
  SetModified(wb, true);
  const std::string p = Utf8ToCp437(BlanksToUnderscores(pattern));
  const std::size_t star = p.find('*');
  const std::string prefix = star == std::string::npos ? p : p.substr(0, star);
  const std::string suffix = star == std::string::npos ? "" : p.substr(star + 1);
  bool overflow = false;
  int added = 0;
  for (int n = 1; n <= count; ++n) {
    const std::string candidate = suffix.empty() ? prefix : prefix + std::to_string(n) + suffix;
    const std::string name = UniqueObjectName(candidate, ObjRandomVariable);
    TExtendedRandomVariable rv = source;
    SetShortString(rv.distribution.name, std::string_view(name).substr(0, MaxNameLength));
    if (rv.distribution.distType == 0) {
      rv.distribution.distType = DistUniform;
      Process_extended_random_variable(&rv, SetDistributionDefaultsOp);
    }
    if (Create_TSMObject(ObjRandomVariable, &rv) > 0) {
      group.AddItem(
          std::make_unique<TUndoRanVar>(UndoAdd, Get_TSMObjectsNumber(ObjRandomVariable), rv));
      ++added;
    } else {
      overflow = true;
    }
  }
  group.Push();
  wb.Ui().UpdateView(ViewVariables);
  if (overflow) RanvarOverflowMessage(false);
  return added;
}

int CreateFromDistributionFiles(TWorkbench& wb, const std::vector<std::string>& files) {
  CurrentUndoGroup group(wb.Undo);
  SetModified(wb, true);
  bool warned = false;
  int added = 0;
  for (const std::string& file : files) {
    // Named after its file: the letters no name may hold become "_".
    const std::string base =
        ReadableStoredName(Utf8ToCp437(ChangeFileExt(ExtractFileName(file), "")));
    const std::string name = UniqueObjectName(base, ObjRandomVariable);
    TExtendedRandomVariable rv;
    std::memset(&rv, 0, sizeof rv);
    Ran_var_init(&rv);
    SetShortString(rv.distribution.name, std::string_view(name).substr(0, MaxNameLength));
    rv.distribution.distType = DistFile100;
    const std::string path =
        wb.CurrentFileName.empty() ? file : RelativeToModel(file, "", wb.CurrentFileName);
    SetDistributionFileName(rv, path);
    if (Create_TSMObject(ObjRandomVariable, &rv) > 0) {
      group.AddItem(
          std::make_unique<TUndoRanVar>(UndoAdd, Get_TSMObjectsNumber(ObjRandomVariable), rv));
      ++added;
    } else if (!warned) {
      warned = true;
      RanvarOverflowMessage(false);
    }
  }
  group.Push();
  wb.Ui().UpdateView(ViewVariables);
  return added;
}
}  // namespace tesmira::wb
