/*
 * Answers the windows' small questions about the engine's model, keeping no state, so each answer
 * reflects the model at the time of the call. Objects are read by kind and 1-based index. To
 * change an object, a copy of its record is edited and handed back through the engine's Update
 * call, and the returned pointer is ignored. Names travel to and from the engine as code page 437,
 * and texts meant for display are turned into UTF-8 on the way out. Links are read through
 * IsLinkedTSMObject and LinkFile. The path rewriters act only on linked variables, while the
 * rename skips linked formulas and names them in its message.
 */
#include "model_helpers.h"

#include <algorithm>
#include <cstring>

#include "ascii_text.h"
#include "cp437.h"
#include "dependence_tree.h"
#include "tesmira/model.h"
#include "tesmira/model_files.h"
#include "tesmira/short_string.h"
#include "tesmira/structures.h"
#include "tesmira/vines.h"
#include "tokenizer.h"
#include "utilities.h"
#include "workbench.h"

namespace tesmira::wb {

// The engine fills a five-entry array, read back in the order quantperdistrib, fpformat, fpwidth,
// fpprecision, fpprecisionCMX.
TDisplaySettings CurrentDisplaySettings() {
  int16_t v[5];
  GetDisplaySettings(v);
  return {v[0], v[1], v[2], v[3], v[4]};
}

// Same order as CurrentDisplaySettings; each field is narrowed to int16_t.
void SetCurrentDisplaySettings(const TDisplaySettings& s) {
  const int16_t v[5] = {static_cast<int16_t>(s.quantperdistrib), static_cast<int16_t>(s.fpformat),
                        static_cast<int16_t>(s.fpwidth), static_cast<int16_t>(s.fpprecision),
                        static_cast<int16_t>(s.fpprecisionCMX)};
  SetDisplaySettings(v);
}

std::string FormatNumber(double value) { return FormatNumber(value, CurrentDisplaySettings()); }

std::string FormatCorrelation(double value) {
  // A value never set shows as nothing, as in the matrix grid (it once
  // read "-0.00", the marker's digits).
  if (static_cast<float>(value) == static_cast<float>(CorrNotSet)) return "";
  return FormatCorrelation(value, CurrentDisplaySettings());
}

// The empty file name asks for the open model's header; with no header the model counts as a
// formula model.
int GetHeaderModelType() {
  void* header = nullptr;
  GetFileHeader("", &header);
  return header ? static_cast<TTsmFileHeader*>(header)->modelType : ModelTypeFormula;
}

// With no header nothing changes; otherwise a copy carries the new type back through
// SetFileHeader.
void SetHeaderModelType(int type) {
  void* header = nullptr;
  GetFileHeader("", &header);
  if (header == nullptr) return;
  TTsmFileHeader copy = *static_cast<TTsmFileHeader*>(header);
  copy.modelType = type;
  SetFileHeader(&copy);
}

// Only variable 1 is looked at, so a sample-file variable at any other position still gives -1.
int FirstSampleFileVariable() {
  if (Get_TSMObjectsNumber(ObjRandomVariable) < 1) return -1;
  auto* rv = static_cast<TExtendedRandomVariable*>(Get_TSMObject(1, ObjRandomVariable));
  return rv && rv->distribution.distType == DistSampleFile ? 1 : -1;
}

bool IsSampleInputModel() { return FirstSampleFileVariable() == 1; }

std::string ObjectName(int kind, const void* object) {
  char name[256] = {};
  Get_TSMObjectName(kind, object, name);
  return name;
}

// The lookup uses the first MaxNameLength characters, so a longer name finds the variable stored
// under that cut.
int VariableIndexByName(int kind, const std::string& name) {
  if (kind != ObjRandomVariable) throw EWorkbenchError("tsmName2Idx for unknown DT");
  std::string cut = name.substr(0, MaxNameLength);
  return Get_TSMObjectIndex(Fetch_extended_random_variable(0, cut.c_str()), ObjRandomVariable);
}

namespace {

// The decimal digit string plus one ("0099" gives "100").
std::string CountUp(std::string digits) {
  // Carries from the right: "0099" becomes "0100", then loses its leading zeros to give "100";
  // "99" becomes "00" with a 1 put in front; an empty string gives "1".
  int i = static_cast<int>(digits.size()) - 1;
  while (i >= 0 && digits[i] == '9') digits[i--] = '0';
  if (i >= 0) {
    ++digits[i];
  } else {
    digits.insert(digits.begin(), '1');
  }
  std::size_t first = digits.find_first_not_of('0');
  return first == std::string::npos ? "0" : digits.substr(first);
}

// Asks about a name of any kind; the kind slot passed in is not read afterwards.
bool NameTaken(const std::string& name) {
  int32_t kind = 0;
  return Object_exists(name.c_str(), &kind) != 0;
}

std::string Utf8(std::string_view cp437) { return Cp437ToUtf8(cp437); }

}  // namespace

// "Pump12" splits into base "Pump" and number "13", then tries Pump13, Pump14 and so on until a
// name is free; "Flow" has no digits and starts at "Flow1"; an empty name of kind 7 starts from
// "LATENT0", giving "LATENT1".
std::string UniqueObjectName(const std::string& name, int kind) {
  std::string start = name;
  if (start.empty()) start = kind == ObjDependenceNode ? "LATENT0" : "V0";
  // For an all-digit name find_last_not_of gives npos, so cut is 0, base is empty and "42" becomes
  // "43".
  std::size_t cut = start.find_last_not_of("0123456789") + 1;  // npos + 1 == 0
  std::string base = start.substr(0, cut);
  std::string number = cut < start.size() ? CountUp(start.substr(cut)) : "1";
  // The number stays whole within the letters a name keeps: cut after it, a
  // long name would come back as the name it was made unique against.
  auto candidate = [&] {
    // The base keeps MaxNameLength minus the digits' count; a number as long as MaxNameLength
    // leaves no letters at all.
    const std::size_t room = number.size() < MaxNameLength ? MaxNameLength - number.size() : 0;
    return base.substr(0, room) + number;
  };
  // After a million taken candidates the loop stops, and the next candidate is returned without a
  // check.
  for (int guard = 0; guard < 1000000; ++guard, number = CountUp(number))
    if (!NameTaken(candidate())) return candidate();
  return candidate();
}

bool IsFileBasedDistribution(int t) {
  return t == DistFile100 || t == DistSampleFile || t == DistFile1000 || t == DistFile10000;
}

namespace {
// Characters the file-name field holds: 253 for type 11, 126 for the others.
std::size_t FileNameCapacity(const TExtendedRandomVariable& rv) {
  return rv.distribution.distType == DistFile100 ? 253 : 126;
}
}  // namespace

std::string GetDistributionFileName(const TExtendedRandomVariable& rv) {
  // The same capacity as SetDistributionFileName, so reading and writing agree on the field's
  // length.
  return std::string(ShortStringView(rv.distribution.u.fileName, FileNameCapacity(rv)));
}

std::string GetProbabilityFileName(const TExtendedRandomVariable& rv) {
  // Only the sample-file type has a probability file; any other type gives an empty name.
  if (rv.distribution.distType != DistSampleFile) return "";
  return std::string(ShortStringView(rv.distribution.u.sample.probabilityFile));
}

void SetDistributionFileName(TExtendedRandomVariable& rv, const std::string& name) {
  // The user's own bytes; cut to the field, whole letters only.
  const std::size_t capacity = FileNameCapacity(rv);
  SetShortString(rv.distribution.u.fileName, capacity,
                 std::string_view(name).substr(0, LetterCut(name, capacity)));
}

namespace {

// Rewrites the distribution file name of the n-th variable when it is linked
// and file-based.
template <typename F>
void RewriteLinkedFileName(int n, F rewrite) {
  // Only a positive link number counts; an unlinked object or a non-file-based distribution is
  // left untouched.
  if (IsLinkedTSMObject(n, ObjRandomVariable) <= 0) return;
  auto* rv = static_cast<TExtendedRandomVariable*>(Get_TSMObject(n, ObjRandomVariable));
  if (rv == nullptr || !IsFileBasedDistribution(rv->distribution.distType)) return;
  // The rewritten name goes into a copy, which Update_extended_random_variable stores.
  TExtendedRandomVariable copy = *rv;
  SetDistributionFileName(copy, rewrite(n, GetDistributionFileName(copy)));
  TExtendedRandomVariable* out = nullptr;
  Update_extended_random_variable(&copy, &out, "", false);
}

}  // namespace

// Each linked file-based variable gets its name made absolute against the folder of its link's
// file, taken from the found path or else the stored name.
void ResolveLinkedDistributionFiles(const TWorkbench& wb) {
  int count = Get_TSMObjectsNumber(ObjRandomVariable);
  for (int n = 1; n <= count; ++n)
    RewriteLinkedFileName(n, [&](int i, const std::string& name) {
      return AbsoluteFromModel(name, ExtractFileFolder(LinkFile(i, ObjRandomVariable).Shown()),
                               wb.CurrentFileName);
    });
}

// The model file name serves as both bases.
void RelativizeDistributionFile(const TWorkbench& wb, int index) {
  RewriteLinkedFileName(index, [&](int, const std::string& name) {
    return RelativeToModel(name, wb.CurrentFileName, wb.CurrentFileName);
  });
}

void RelativizeAllDistributionFiles(const TWorkbench& wb) {
  int count = Get_TSMObjectsNumber(ObjRandomVariable);
  for (int n = 1; n <= count; ++n) RelativizeDistributionFile(wb, n);
}

// Searches from the last formula down, so of two equal names the later wins. A name match counts
// only when reference fits MaxNameLength. A reference starting with a space is also compared,
// through SameNameAscii, with " " + text + description; on that match reference is overwritten
// with the formula's name.
int ResolveFormulaReference(std::string& reference) {
  for (int i = Get_TSMObjectsNumber(ObjFormula); i >= 1; --i) {
    auto* f = static_cast<TUdf*>(Get_TSMObject(i, ObjFormula));
    if (f == nullptr) continue;
    std::string_view name = ShortStringView(f->name);
    if (SameName(name, reference) && reference.size() <= MaxNameLength) return i;
    if (!reference.empty() && reference[0] == ' ') {
      std::string shown(1, ' ');
      shown.append(ShortStringView(f->text)).append(ShortStringView(f->description));
      if (common::SameNameAscii(shown, reference)) {
        reference = std::string(name);
        return i;
      }
    }
  }
  return 0;
}

std::string RenameReferences(int skipIndex, const std::string& oldName, const std::string& newName,
                             std::vector<TFormulaTextChange>* changes) {
  std::string updated, notUpdated;
  auto add = [](std::string& list, std::string_view name) {
    if (!list.empty()) list += ", ";
    list.append(1, '"').append(Utf8(name)).append(1, '"');
  };
  const TTok pattern{TokId, oldName};
  // Skipping works by record pointer; skipIndex 0 or below skips no formula.
  const TUdf* skip = skipIndex > 0 ? Fetch_UDF(skipIndex, "") : nullptr;
  // In list order, so that the message names the formulas as the list shows them.
  const int count = Get_TSMObjectsNumber(ObjFormula);
  for (int i = 1; i <= count; ++i) {
    auto* f = static_cast<TUdf*>(Get_TSMObject(i, ObjFormula));
    if (f == nullptr || f == skip) continue;
    std::string_view text = ShortStringView(f->text);
    std::string_view name = ShortStringView(f->name);
    if (IsLinkedTSMObject(i, ObjFormula) > 0) {
      // A linked formula is never rewritten; when its text holds the token, it is named among
      // those not updated.
      if (FindToken(pattern, text) != 0) add(notUpdated, name);
      continue;
    }
    std::string rewritten;
    bool changed = false;
    ReplaceToken(pattern, newName, text, rewritten, changed);
    if (!changed) continue;
    // A text that no longer fits the field is left as it was.
    if (rewritten.size() > 255) {
      add(notUpdated, name);
      continue;
    }
    // Recorded before the update, with the text as it stood, so RestoreFormulaTexts can put either
    // text back.
    if (changes) changes->push_back({i, std::string(name), std::string(text), rewritten});
    TUdf copy = *f;
    SetShortString(copy.text, rewritten);
    TUdf* out = nullptr;
    Update_UDF(&copy, &out, "");
    add(updated, name);
  }
  // For example, with A rewritten and B linked the message reads: Name reference was updated in
  // UDF(s) named: "A", but NOT for "B" due to the linked status.
  if (!updated.empty() && !notUpdated.empty())
    return "Name reference was updated in UDF(s) named: " + updated + ", but NOT for " +
           notUpdated + " due to the linked status.";
  if (!notUpdated.empty())
    return "Name reference update failed in UDF(s) named: " + notUpdated +
           " due to the linked status.";
  if (!updated.empty()) return "Name reference was updated in UDF(s) named: " + updated + ".";
  return "";
}

// A position can be stale after the list changed, so the formula there must still carry the
// recorded name. Otherwise it is looked up by name; an empty name is not looked up, and a formula
// found neither way is skipped.
void RestoreFormulaTexts(const std::vector<TFormulaTextChange>& changes, bool before) {
  for (const TFormulaTextChange& c : changes) {
    auto* f = static_cast<TUdf*>(Get_TSMObject(c.Position, ObjFormula));
    if (f == nullptr || ShortStringView(f->name) != c.Name)
      f = c.Name.empty() ? nullptr : Fetch_UDF(0, c.Name.c_str());
    if (f == nullptr) continue;
    TUdf copy = *f;
    SetShortString(copy.text, before ? c.Before : c.After);
    TUdf* out = nullptr;
    Update_UDF(&copy, &out, "");
  }
}

namespace {

std::string NodeName(void* node) {
  char out[256] = {};
  GetDepNodeName(node, out);
  return out;
}

}  // namespace

// Counts the nodes before this one whose names are no variable's. With 3 variables and the nodes X
// (a variable), L1 and L2, L2 gives 3 + 1 + 1 = 5.
int ExtraNodeIndex(void* node) {
  if (node == nullptr) return -1;
  int count = 0;
  int nodes = Get_TSMObjectsNumber(ObjDependenceNode);
  for (int k = 1; k <= nodes; ++k) {
    void* other = Get_TSMObject(k, ObjDependenceNode);
    if (other == node) return Get_TSMObjectsNumber(ObjRandomVariable) + 1 + count;
    if (Variable_exists(NodeName(other).c_str()) == 0) ++count;
  }
  return -1;
}

// The inverse of ExtraNodeIndex: n is 1-based among the non-variable nodes, and n below 1 or past
// their count gives null.
void* NthExtraNode(int n) {
  int nodes = Get_TSMObjectsNumber(ObjDependenceNode);
  for (int k = 1, count = 0; k <= nodes; ++k) {
    void* node = Get_TSMObject(k, ObjDependenceNode);
    if (Variable_exists(NodeName(node).c_str()) == 0 && ++count == n) return node;
  }
  return nullptr;
}

// The structure caption replaces the name when a correlation is asked for or the dependence-tree
// button is down. The index comes from the variable list when the text names a variable, else from
// ExtraNodeIndex, and is left out when both the correlation and the structure caption apply. A
// non-structure extra node with both flags reads "(r) 5. L2".
std::string DependenceNodeCaption(TWorkbench& wb, void* node, bool withCorrelation,
                                  bool withIndex) {
  char name[256] = {};
  Get_TSMObjectName(ObjDependenceNode, node, name);
  std::string text = name;
  bool structure = ShowsStructureName(node);
  if ((withCorrelation || wb.Ui().DependenceTreeButtonDown()) && structure)
    text = StructureNodeCaption(node);
  if (withIndex && !(withCorrelation && structure)) {
    int index = Variable_exists(text.c_str()) != 0 ? VariableIndexByName(ObjRandomVariable, text)
                                                   : ExtraNodeIndex(node);
    text = std::to_string(index) + ". " + text;
  }
  if (withCorrelation)
    text = std::string(1, '(')
               .append(FormatCorrelation(Get_node_correlation_with_parent(node)))
               .append(") ")
               .append(text);
  return text;
}

// In vine mode a root node keeps its object name even when ShowsStructureName holds.
std::string DepItemText(void* node, bool vineMode) {
  void* parent = NodeParent(node);
  std::string name = NodeObjectName(node);
  if (ShowsStructureName(node) && (!vineMode || parent != nullptr))
    name = StructureNodeCaption(node);
  if (parent != nullptr)
    name = std::string("(")
               .append(FormatCorrelation(Get_node_correlation_with_parent(node)))
               .append(") ")
               .append(name);
  return Cp437ToUtf8(name);
}

// Builds the record in the layout IsNodeDesign2 selects and frees it once the object is created.
// The answer is whatever Fetch_dep_node then finds under the cut name.
void* CreateNamedDependenceNode(const std::string& name) {
  std::string cut = name.substr(0, MaxNameLength);
  if (IsNodeDesign2()) {
    TDepNodeV2* record = NewDepNodeV2();
    SetShortString(record->varName, cut);
    Create_TSMObject(ObjDependenceNode, record);
    Free_record(record);
  } else {
    TDepNodeV1* record = Init_dep_node();
    Dep_node_init(record);
    SetShortString(record->varName, cut);
    Create_TSMObject(ObjDependenceNode, record);
    Free_record(record);
  }
  return Fetch_dep_node(0, cut.c_str());
}

bool IsLatent(void* node) { return IsLatentNode(node); }

// The first item in flat order whose node matches, counted from 1.
int TreeIndexOfNode(IDependenceTree& tree, void* node) {
  if (node == nullptr) return 0;
  std::vector<TTreeItem> items = tree.Items();
  for (std::size_t i = 0; i < items.size(); ++i)
    if (tree.ItemNode(items[i]) == node) return static_cast<int>(i) + 1;
  return 0;
}

void ReparentTreeItems(TWorkbench& wb) {
  IDependenceTree& tree = wb.Ui().DependenceTree();
  // The structure's members are taken before any is detached: a detached
  // node's children no longer count as members.
  std::vector<void*> members;
  int nodes = Get_TSMObjectsNumber(ObjDependenceNode);
  for (int k = 1; k <= nodes; ++k) {
    void* node = Get_TSMObject(k, ObjDependenceNode);
    if (ThisNodeInStructure(node)) members.push_back(node);
  }
  // Each member is detached, and Process_dep_node hands back its former parent. An item already
  // under a tree parent stays where it is. A parent with no item gets one, inserted as the item's
  // first sibling with its correlation caption.
  for (void* node : members) {
    TTreeItem item = tree.FindItem(node);
    if (item == nullptr) continue;
    void* parent = nullptr;
    Process_dep_node(node, &parent, nullptr, DepNodeDetach);
    if (parent == nullptr || tree.ParentItem(item) != nullptr) continue;
    TTreeItem parentItem = tree.FindItem(parent);
    if (parentItem == nullptr)
      parentItem = tree.InsertFirstSibling(
          item, Utf8(DependenceNodeCaption(wb, parent, true, false)), parent);
    tree.MoveUnder(item, parentItem);
  }
  // Every item's node, inside the structure or not, is attached to its parent item's node, so the
  // model follows the tree as it now stands.
  for (TTreeItem item : tree.Items()) {
    TTreeItem parentItem = tree.ParentItem(item);
    if (parentItem == nullptr) continue;
    void* parent = tree.ItemNode(parentItem);
    Process_dep_node(tree.ItemNode(item), &parent, nullptr, DepNodeAttach);
  }
}

// Only pairs j > i are read, and both markers count as empty. The grid's header row and column
// shift positions by one: a first mismatch at i = 0, j = 2 gives Top = Bottom = 1 and Left = Right
// = 3. Fewer than two nodes give true.
bool CheckMatrixCells(const std::vector<void*>& nodes, bool wantEmpty, TGridRect* cell) {
  const std::size_t n = nodes.size();
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j) {
      double v = CMatrix_GetCell(nodes[i], nodes[j]);
      // Cells are kept in single precision: compare the markers as singles.
      float x = static_cast<float>(v);
      bool empty = x == static_cast<float>(CorrNotSet) || x == static_cast<float>(CorrUnavailable);
      if (empty != wantEmpty) {
        if (cell) {
          cell->Left = cell->Right = static_cast<int>(j) + 1;
          cell->Top = cell->Bottom = static_cast<int>(i) + 1;
        }
        return false;
      }
    }
  return true;
}

}  // namespace tesmira::wb

namespace tesmira::wb {

namespace {

// Zero or a negative link means the object is the model's own, giving an empty name; otherwise the
// name is the link's file without its folder, in UTF-8.
std::string LinkFileName(int link) {
  if (link <= 0) return {};
  return ExtractFileName(MixedTextToUtf8(LinkFile(link).Shown()));
}

void SayReadOnly(TWorkbench& wb, const std::string& name, const std::string& file) {
  std::string text = "\"";
  text += Cp437ToUtf8(name);
  text += "\" belongs to the linked file ";
  text += file;
  text += " and is read-only in this model.\nMerge it into the model or edit it in its own file.";
  wb.Prompt().Show(TMessageKind::Warning, text);
}

}  // namespace

// The stored name is read through a 1024-byte buffer, and the path through a 4096-byte one that is
// then trimmed at its first NUL.
TLinkFile LinkFile(int n, int kind) {
  TLinkFile file;
  char stored[1024] = {};
  GetLinkedFile(n, kind, stored);
  file.Stored = stored;
  std::string path(4096, '\0');
  file.State = GetLinkedFileState(n, kind, path.data(), static_cast<int32_t>(path.size()));
  path.resize(std::strlen(path.c_str()));
  file.Path = std::move(path);
  return file;
}

std::string LinkedFileOfRow(int kind, int row) {
  return LinkFileName(IsLinkedTSMObject(row + 1, kind));
}

// Walks from the node upward, bounded to MaxNodes + 1 steps. Nodes without a model index are
// passed over, and the first linked node's file wins.
std::string LinkedFileOfNode(void* node) {
  void* up = node;
  for (int steps = 0; up != nullptr && steps <= MaxNodes; ++steps, up = NodeParent(up)) {
    const int index = Get_TSMObjectIndex(up, ObjDependenceNode);
    if (index > 0) {
      if (std::string file = LinkFileName(IsLinkedTSMObject(index, ObjDependenceNode));
          !file.empty())
        return file;
    }
  }
  return {};
}

// row is 0-based and the engine's index 1-based, hence row + 1.
bool RefuseLinkedRow(TWorkbench& wb, int kind, int row) {
  const std::string file = LinkedFileOfRow(kind, row);
  if (file.empty()) return false;
  char name[256] = {};
  Get_TSMObjectName(kind, Get_TSMObject(row + 1, kind), name);
  SayReadOnly(wb, name, file);
  return true;
}

// A null node is never refused.
bool RefuseLinkedNode(TWorkbench& wb, void* node) {
  const std::string file = node ? LinkedFileOfNode(node) : std::string();
  if (file.empty()) return false;
  SayReadOnly(wb, NodeObjectName(node), file);
  return true;
}

}  // namespace tesmira::wb
