/*
 * Checks and stores the dependence panel's values: the tree's correlation entry, the correlation
 * matrix grid, the copula type, structure names and the slider. Each edit is first checked against
 * the engine's current structure, then stored through the engine, and only an actual change marks
 * the model modified and records an undo group. A group is skipped when the foldable group already
 * starts with an item of the same node or cell, so repeated edits of one value fold into one step.
 * Matrix and copula edits also release the saved structure copy and reset the workbench's
 * structure swap state.
 */
#include "dependence_values.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "ascii_text.h"
#include "cp437.h"
#include "name_rule.h"
#include "run_preparation.h"
#include "tesmira/model.h"
#include "tesmira/model_files.h"
#include "tesmira/objects.h"
#include "tesmira/short_string.h"
#include "tesmira/structures.h"
#include "tesmira/vines.h"
#include "undo_items.h"
#include "utilities.h"
#include "workbench.h"

namespace tesmira::wb {

namespace {

// The engine's refusal of a value for the current structure, or "".
std::string Refusal(double value) {
  // CheckDepValue fills the zeroed buffer only when it refuses; the whole hint, prefix included,
  // is cut to 115 characters.
  char message[256] = {};
  if (CheckDepValue(message, value)) return "";
  return ("Invalid value! " + std::string(message)).substr(0, 115);
}

// Compares at float precision, so a marker read back from a float cell still equals its double
// constant.
bool SameMarker(double a, double b) { return static_cast<float>(a) == static_cast<float>(b); }

// The first item of the group a further edit folds into, when it is of
// type T.
template <class T>
const T* TopItem(TWorkbench& wb) {
  // Only the group's first item is examined; a group starting with another item type yields null
  // through the dynamic_cast.
  const TUndoItems* top = wb.Undo.FoldableGroup();
  if (top == nullptr || top->Count() == 0) return nullptr;
  return dynamic_cast<const T*>(top->Item(0));
}

// Whether the newest group already holds the first old value of node.
bool MergesWithTop(TWorkbench& wb, const std::string& name) {
  // In vine mode a group starts with the node value item, since SetNodeValue adds it before the
  // vine value item, so the first test is the one that matches there.
  if (const auto* v = TopItem<TUndoDepNodeValue>(wb)) return v->Name() == name;
  if (const auto* v = TopItem<TUndoVineValue>(wb)) return v->Name() == name;
  return false;
}

// Old values are recorded before anything is written. In tree mode a composite parent gets the
// same correlation with its own parent. A root's label is not rewritten, since a root shows no
// correlation.
void SetNodeValue(TDepTreeAdapter& tree, TTreeItem item, double v, bool vineMode,
                  CurrentUndoGroup& group, bool record) {
  void* node = tree.ItemNode(item);
  const std::string name = NodeObjectName(node);
  if (record) {
    group.AddItem(
        std::make_unique<TUndoDepNodeValue>(name, Get_node_correlation_with_parent(node)));
    if (vineMode)
      group.AddItem(std::make_unique<TUndoVineValue>(name, Vine_GetCorrValue(node, 1), 1));
  }
  if (vineMode) {
    Vine_SetCorrValue(node, 1, v);
  } else if (void* parent = NodeParent(node); parent && IsCompositeNode(parent)) {
    Set_node_correlation_with_parent(parent, static_cast<float>(v));
  }
  Set_node_correlation_with_parent(node, static_cast<float>(v));
  if (NodeParent(node) != nullptr) tree.SetItemText(item, DepItemText(node, vineMode));
}

// Marked items plus the current one, in tree order; each item is visited once, so the current item
// never appears twice.
std::vector<TTreeItem> SelectedItems(TDepTreeAdapter& tree) {
  std::vector<TTreeItem> v;
  TTreeItem current = tree.Current();
  for (TTreeItem item : tree.Items())
    if (tree.IsMarked(item) || item == current) v.push_back(item);
  return v;
}

}  // namespace

// ---- the correlation edit ---------------------------------------------------------

TRankCheck CheckDeprank(const std::string& text, bool mark) {
  // Blank or missing text returns the default result, neither a number nor invalid; without mark
  // only the parse is done and no hint is given.
  TRankCheck r;
  const std::string t = TrimBlanks(text);
  if (IsMissingText(t)) return r;
  r.IsNumber = TryParseNumber(r.Value, t);
  if (!mark) return r;
  if (!r.IsNumber) {
    r.Invalid = true;
    r.Hint = "Invalid value! Not a number";
  } else if (std::string refusal = Refusal(r.Value); !refusal.empty()) {
    r.Invalid = true;
    r.Hint = refusal;
  }
  return r;
}

TApplyOutcome ApplyTreeCorrelation(TWorkbench& wb, TDepTreeAdapter& tree, const std::string& text,
                                   bool vineMode) {
  TApplyOutcome out;
  TTreeItem current = tree.Current();
  // Hints are produced only when an item is current to receive the value.
  out.Check = CheckDeprank(text, current != nullptr);
  if (current == nullptr || !out.Check.IsNumber || out.Check.Invalid) return out;
  const double v = out.Check.Value;
  std::vector<TTreeItem> items = SelectedItems(tree);
  // Any refused node stops the edit before a value or the modified flag changes.
  for (TTreeItem item : items)
    if (RefuseLinkedNode(wb, tree.ItemNode(item))) return out;
  ReleaseSavedStructure();
  SetModified(wb, true);
  CurrentUndoGroup group(wb.Undo);
  // Several items always record their old values. A single item records only when the foldable
  // group does not start with its node: setting X from 0.2 to 0.5 and then 0.7 leaves one step
  // whose undo gives back 0.2.
  if (items.size() > 1) {
    for (TTreeItem item : items) SetNodeValue(tree, item, v, vineMode, group, true);
  } else {
    const std::string name = NodeObjectName(tree.ItemNode(current));
    SetNodeValue(tree, current, v, vineMode, group, !MergesWithTop(wb, name));
  }
  group.Push();
  out.Applied = true;
  return out;
}

// An empty selection shows "N/A" yet leaves the entry editable; a single root, or in vine mode a
// node showing its structure name, has a read-only correlation.
TSelectionDescription DescribeTreeSelection(TDepTreeAdapter& tree, bool vineMode) {
  TSelectionDescription d;
  std::vector<TTreeItem> items = SelectedItems(tree);
  if (items.empty()) {
    d.Correlation = "N/A";
    d.CorrelationReadOnly = false;
    return d;
  }
  d.LabelsEnabled = true;
  if (items.size() == 1) {
    void* node = tree.ItemNode(items.front());
    d.CorrelationReadOnly = NodeParent(node) == nullptr || (vineMode && ShowsStructureName(node));
    d.Name = Cp437ToUtf8(NodeDisplayName(node, vineMode));
    d.Correlation =
        d.CorrelationReadOnly ? "N/A" : FormatNumber(Get_node_correlation_with_parent(node));
    return d;
  }
  // -3: no value yet; -2: the values differ.
  double common = -3;
  // Roots are skipped for the value. For example, 0.3 and 0.3 show "0.3" formatted, while 0.3 and
  // 0.5 leave the entry empty; the names are joined with a trailing "; ".
  for (TTreeItem item : items) {
    void* node = tree.ItemNode(item);
    d.Name += Cp437ToUtf8(NodeDisplayName(node, vineMode)) + "; ";
    if (NodeParent(node) == nullptr) continue;
    d.CorrelationReadOnly = false;
    double r = Get_node_correlation_with_parent(node);
    if (common == -3)
      common = r;
    else if (common != r)
      common = -2;
  }
  if (d.CorrelationReadOnly)
    d.Correlation = "N/A";
  else
    d.Correlation = common == -2 ? "" : FormatNumber(common);
  return d;
}

// ---- the matrix grid ----------------------------------------------------------------

std::string MatrixCellText(double value) {
  // An unavailable cell shows "BAD" and an unset cell shows nothing.
  if (SameMarker(value, CorrUnavailable)) return "BAD";
  if (SameMarker(value, CorrNotSet)) return "";
  return FormatCorrelation(value, CurrentDisplaySettings());
}

// The diagonal is always grey. Below it cells are grey unless out of range (dark red), above it
// normal or red. The range is open, so 1.0 counts as outside; markers never do.
TCellColour MatrixCellColour(int row, int column, double value) {
  const bool marker = SameMarker(value, CorrNotSet) || SameMarker(value, CorrUnavailable);
  const bool outside = !marker && !(value > -1 && value < 1);
  if (row == column) return TCellColour::Grey;
  if (row > column) return outside ? TCellColour::DarkRed : TCellColour::Grey;
  return outside ? TCellColour::Red : TCellColour::Normal;
}

// Markers give an empty edit box rather than their numeric value.
std::string MatrixEditText(double value) {
  if (SameMarker(value, CorrUnavailable) || SameMarker(value, CorrNotSet)) return "";
  return FormatCorrelation(value, CurrentDisplaySettings());
}

// Only the strict upper triangle, 1-based: with 3 members the cells (1,2), (1,3) and (2,3).
bool MatrixCellEditable(int row, int column, int members) {
  return row >= 1 && row < column && column <= members;
}

TCellEditOutcome SetMatrixCellText(TWorkbench& wb, const std::vector<void*>& members, int row,
                                   int column, const std::string& text) {
  TCellEditOutcome out;
  if (!MatrixCellEditable(row, column, static_cast<int>(members.size()))) return out;
  void* a = members[static_cast<std::size_t>(row - 1)];
  void* b = members[static_cast<std::size_t>(column - 1)];
  if (RefuseLinkedNode(wb, a)) return out;
  const double old = CMatrix_GetCell(a, b);
  const std::string t = TrimBlanks(text);
  // Empty text clears the cell to the not-set marker; missing-value text leaves the cell
  // untouched.
  double value = CorrNotSet;
  if (!t.empty()) {
    if (IsMissingText(t)) return out;
    if (!TryParseNumber(value, t)) {
      out.Refused = true;
      out.Hint = "Invalid value! Not a number";
      return out;
    }
    if (std::string refusal = Refusal(value); !refusal.empty()) {
      out.Refused = true;
      out.Hint = refusal;
      return out;
    }
  }
  if (!CMatrix_SetCell(a, b, value)) return out;
  out.Stored = true;
  // The stored value is read back and compared at float precision; no change means no modified
  // flag and no undo item.
  if (static_cast<float>(CMatrix_GetCell(a, b)) == static_cast<float>(old)) return out;
  SetModified(wb, true);
  ReleaseSavedStructure();
  // The vine this matrix was shown for is gone: the matrix stands alone.
  wb.StructureSwapState = TStructureSwap::None;
  const std::string rowName = NodeObjectName(a), columnName = NodeObjectName(b);
  const auto* top = TopItem<TUndoCMxValue>(wb);
  // Further edits of the same cell fold into the step that already holds its first old value.
  if (top && top->First() == rowName && top->Second() == columnName) return out;
  CurrentUndoGroup group(wb.Undo);
  group.AddItem(std::make_unique<TUndoCMxValue>(rowName, old, columnName));
  group.Push();
  return out;
}

// Gives "(row, column):", followed by the message when one is given.
std::string MatrixAddressText(void* rowNode, void* columnNode, const std::string& message) {
  std::string text = std::string("(").append(Cp437ToUtf8(NodeObjectName(rowNode))) + ", " +
                     Cp437ToUtf8(NodeObjectName(columnNode)) + "):";
  if (!message.empty()) text += " " + message;
  return text;
}

namespace {

// Verify's sentence on a matrix whose copula can not have its cells.
std::string VerifyRefusalText(const TCopulaCheck& check) {
  // The opening differs by whether the check refuses. Each refused matrix adds a clause for each
  // kind of refused cell it has; the closing note about the normal copula appears only when
  // refused and every entry's NormalReaches is set.
  std::string text =
      check.IsRefused() ? "The matrix is positive definite" : "OK, the matrix is positive definite";
  bool normal = true;
  for (const TRefusedMatrix& m : check.Refused) {
    const std::string copula = CopulaName(m.Copula) + " copula";
    if (!RefusedCellList(m, CellNotSolvable).empty())
      text += ", but the " + copula + " can not be used on a correlation matrix";
    if (const std::string cells = RefusedCellList(m, CellOutOfReach); !cells.empty())
      text += ", but the cells " + cells + " can not be reached with the " + copula;
    if (const std::string cells = RefusedCellList(m, CellInaccurate); !cells.empty())
      text += ", but the values of the cells " + cells +
              " could not be found to within 0.001 with the " + copula;
    normal = normal && m.NormalReaches;
  }
  if (!check.IsRefused()) return text + ".";
  return text + (normal ? ". The normal copula reaches every cell." : ".");
}

}  // namespace

// Returns 0 when cells are unfilled or invalid, 1 when the matrix is positive definite whatever
// the copula check finds, and 2 otherwise, after offering to initialise.
int VerifyMatrix(TWorkbench& wb, const std::vector<void*>& members, TGridRect* cell) {
  if (!CheckMatrixCells(members, false, cell)) {
    wb.Prompt().Show(TMessageKind::Warning, "Some matrix cells are still not filled or invalid.");
    return 0;
  }
  if (CMatrix_Verify(false)) {
    // Another copula than the normal one must reach the cells too (the run
    // solves its canonical vine for them): cells it cannot reach are named.
    // The solve behind the check runs off the window's thread, with Stop;
    // only a matrix of another copula than the normal one needs it.
    void* root = GetCurrentDependenceStructureRoot();
    const bool solve = root != nullptr && GetBivariateType(root) != CopulaNormal;
    TCopulaSolve solved;
    // A false result means the callback failed or the run was stopped; only CopulaSolveFailed
    // shows as an error, with the engine's failure text.
    if (solve && !wb.Prompt().RunWithProgress("Solving the matrix for its copula...",
                                              [&solved](const TProgressReport& report) {
                                                solved = SolveMatrixCopulas(report);
                                                return solved.Result == CopulaSolveDone;
                                              })) {
      wb.Prompt().Show(
          solved.Result == CopulaSolveFailed ? TMessageKind::Error : TMessageKind::Information,
          solved.Result == CopulaSolveFailed
              ? "The matrix is positive definite; the check of its copula failed. " + solved.Failure
              : "The matrix is positive definite; the check of its copula was "
                "stopped.");
      return 1;
    }
    // Reached only for a normal copula or after the solve completed.
    if (const TCopulaCheck check = CheckMatrixCopulas(); !check.Refused.empty()) {
      wb.Prompt().Show(check.IsRefused() ? TMessageKind::Warning : TMessageKind::Information,
                       VerifyRefusalText(check));
      return 1;
    }
    wb.Prompt().Show(TMessageKind::Information, "OK, the matrix is positive definite.");
    return 1;
  }
  // Verify refused the matrix, so the engine's own error text opens the question.
  char message[256] = {};
  Vine_RetrieveErrorMessage(message);
  if (wb.Prompt().Ask(TMessageKind::Confirmation,
                      Cp437ToUtf8(message) + " Would you like to initialise it?",
                      BtnYesNo) == TAnswer::Yes) {
    CMatrix_Initialize();
    SetModified(wb, true);
    wb.Ui().RepaintDependenceGrid();
  }
  return 2;
}

bool InitializeMatrix(TWorkbench& wb, const std::vector<void*>& members) {
  // When the check with true passes, nothing is asked and nothing is reset.
  if (CheckMatrixCells(members, true)) return false;
  if (wb.Prompt().Ask(TMessageKind::Warning,
                      "Are you sure you want to reset all data in the matrix?",
                      BtnYesNo) != TAnswer::Yes)
    return false;
  CMatrix_Initialize();
  SetModified(wb, true);
  wb.Ui().RepaintDependenceGrid();
  return true;
}

// ---- copula types -------------------------------------------------------------------

std::string CopulaTitle(int code) {
  char title[256] = {};
  GetCopulaTitle(code, title);
  return Cp437ToUtf8(title);
}

// With no current structure every node takes the code. Otherwise the root and the members of the
// structure of the root's type take it. Only nodes whose type actually changed are recorded, so
// undo restores just those; the model is marked modified regardless.
void StoreBivariateType(TWorkbench& wb, int code) {
  void* root = GetCurrentDependenceStructureRoot();
  if (RefuseLinkedNode(wb, root)) return;
  // A tree's or vine's values must lie within the copula's reach, as the
  // correlation entry keeps them.
  if (char why[256] = {}; root && code >= 0 && !CheckCopulaReach(root, code, why)) {
    wb.Prompt().Show(TMessageKind::Warning, MixedTextToUtf8(why) + ". The copula is not changed.");
    return;
  }
  const int nodes = Get_TSMObjectsNumber(ObjDependenceNode);
  const int rootType = root ? GetDependenceType(root) : 0;
  // One undo step gives every node its former type back.
  std::vector<std::pair<std::string, int>> former;
  for (int k = 1; k <= nodes; ++k) {
    void* node = Get_TSMObject(k, ObjDependenceNode);
    if (root == nullptr || (ThisNodeInStructure(node) && GetDependenceType(node) == rootType) ||
        node == root) {
      const int old = GetBivariateType(node);
      if (SetBivariateType(node, code) == 1 && GetBivariateType(node) != old)
        former.emplace_back(NodeObjectName(node), old);
    }
  }
  if (!former.empty()) {
    // A copy an earlier conversion saved holds the structure under its
    // former copula: converting back must not swap that in.
    ReleaseSavedStructure();
    wb.StructureSwapState = TStructureSwap::None;
    CurrentUndoGroup group(wb.Undo);
    group.AddItem(std::make_unique<TUndoCopula>(std::move(former)));
    group.Push();
  }
  SetModified(wb, true);
}

int ShownBivariateType() {
  // Otherwise the first node's type stands for the panel, or -1 when the model holds no node.
  if (void* root = GetCurrentDependenceStructureRoot()) return GetBivariateType(root);
  if (Get_TSMObjectsNumber(ObjDependenceNode) == 0) return -1;
  return GetBivariateType(Get_TSMObject(1, ObjDependenceNode));
}

// ---- structure names ----------------------------------------------------------------

bool IsReservedStructureName(const std::string& name) {
  // Reserved: "ROOT", anything starting "VINE~", and "COMP_NODE" followed only by digits. For
  // example "comp_node12" is reserved, while "COMP_NODE" alone and "COMP_NODE1a" are not.
  const std::string upper = common::UpperCaseAscii(name);
  if (upper == "ROOT" || upper.rfind("VINE~", 0) == 0) return true;
  if (upper.rfind("COMP_NODE", 0) == 0 && upper.size() > 9)
    return std::all_of(upper.begin() + 9, upper.end(), [](char c) { return c >= '0' && c <= '9'; });
  return false;
}

// Names in object list order, only of nodes with children: a parentless tree root, a vine or
// matrix head, or a parentless composite.
std::vector<std::string> StructureNames() {
  std::vector<std::string> names;
  const int nodes = Get_TSMObjectsNumber(ObjDependenceNode);
  for (int k = 1; k <= nodes; ++k) {
    void* node = Get_TSMObject(k, ObjDependenceNode);
    if (NodeChildCount(node) == 0) continue;
    void* parent = NodeParent(node);
    const bool treeRoot = parent == nullptr && GetDependenceType(node) == DepTree;
    // A vine or matrix heads its structure below a composite node, and also
    // hung directly below a tree or latent node (as a file may hold it):
    // only a parent of its own kind makes it a member.
    const bool vineRoot = IsVineOrMatrix(node) && (parent == nullptr || !IsVineOrMatrix(parent));
    const bool composite = IsCompositeNode(node) && parent == nullptr;
    if (!treeRoot && !vineRoot && !composite) continue;
    char name[256] = {};
    Get_TSMObjectName(ObjRootDependenceNode, node, name);
    std::string text = std::string(name).substr(0, 32);
    // A composite that is no vine head gets "(T)" in front and is cut to 32 again, so a long name
    // loses its last three characters.
    if (composite && !vineRoot) text = ("(T)" + text).substr(0, 32);
    names.push_back(Cp437ToUtf8(text));
  }
  return names;
}

std::string CheckStructureRename(const std::string& name) {
  // Checks run in order: empty, the general name rule, reserved names, a node's name, then another
  // structure's name.
  if (TrimBlanks(name).empty()) return "The structure name must not be empty.";
  // The rule of every other name, with its message: a letter code page 437
  // has no byte for would be stored as "?", and quotes and signs are refused.
  if (std::string refused = RefusedNameMessage(name); !refused.empty()) return refused;
  if (IsReservedStructureName(name)) return "\"" + name + "\" is a reserved name.";
  void* root = GetCurrentDependenceStructureRoot();
  char own[256] = {};
  if (root) Get_TSMObjectName(ObjRootDependenceNode, root, own);
  const std::string lower = common::LowerCaseAscii(Utf8ToCp437(name));
  // A node answers to its own name: the structure could not be found by it.
  const int nodes = Get_TSMObjectsNumber(ObjDependenceNode);
  for (int k = 1; k <= nodes; ++k) {
    char nodeName[256] = {};
    Get_TSMObjectName(ObjDependenceNode, Get_TSMObject(k, ObjDependenceNode), nodeName);
    if (!common::SameNameAscii(nodeName, lower)) continue;
    return Variable_exists(nodeName) != 0
               ? "A structure can not take the name of the variable \"" + name + "\"."
               : "A structure can not take the name of the node \"" + name + "\".";
  }
  // The current structure's own name is exempt only here; a clash with a node name is refused even
  // when it is its own.
  for (const std::string& other : StructureNames())
    if (common::SameNameAscii(Utf8ToCp437(other), lower) && !common::SameNameAscii(own, lower))
      return "A structure named \"" + name + "\" already exists.";
  return "";
}

// ---- the slider ---------------------------------------------------------------------

int SliderPosition(double correlation) {
  // Non-finite values rest at the middle. Values are clamped to [-1, 1] and scaled by 20, so 0.33
  // gives 6.6 and rounds to 7; SliderValue(7) then gives back 0.35, not 0.33.
  if (!std::isfinite(correlation)) return 0;
  return static_cast<int>(std::lround(std::clamp(correlation, -1.0, 1.0) * 20));
}

double SliderValue(int position) { return position * 0.05; }

}  // namespace tesmira::wb
