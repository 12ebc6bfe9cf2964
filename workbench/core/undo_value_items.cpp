// Undo items that exchange one correlation value or a structure's copula
// types.
#include "dependence_tree.h"
#include "tesmira/model.h"
#include "tesmira/structures.h"
#include "tesmira/vines.h"
#include "undo_items.h"
#include "workbench.h"

namespace tesmira::wb {

namespace {

// A matrix's or vine's cells are read and written in the current structure:
// the cell's own structure is current while an item exchanges its value,
// whichever structure the panel shows.
class TStructureOf {
 public:
  explicit TStructureOf(void* node) {
    void* root = node;
    if (!Process_dep_node(node, &root, nullptr, DepNodeRoot) || root == nullptr) root = node;
    previous_ = SetCurrentDependenceStructureRoot(root, nullptr);
  }
  ~TStructureOf() { SetCurrentDependenceStructureRoot(previous_, nullptr); }
  TStructureOf(const TStructureOf&) = delete;
  TStructureOf& operator=(const TStructureOf&) = delete;

 private:
  void* previous_;
};

}  // namespace

bool TUndoDepNodeValue::Apply(TWorkbench& wb, bool, bool) {
  void* node = Fetch_dep_node(0, name_.c_str());
  if (node == nullptr) return false;
  double current = Get_node_correlation_with_parent(node);
  Set_node_correlation_with_parent(node, static_cast<float>(value_));
  value_ = current;
  if (showPanel_) wb.Ui().ChangePanel(TPanel::Dependence);
  return true;
}

bool TUndoCMxValue::Apply(TWorkbench& wb, bool, bool) {
  void* a = Fetch_dep_node(0, a_.c_str());
  void* b = Fetch_dep_node(0, b_.c_str());
  if (a == nullptr || b == nullptr) return false;
  {
    TStructureOf structure(a);
    double current = CMatrix_GetCell(a, b);
    CMatrix_SetCell(a, b, value_);
    value_ = current;
  }
  wb.Ui().ChangePanel(TPanel::Dependence);
  wb.Ui().RepaintDependenceGrid();
  return true;
}

bool TUndoVineValue::Apply(TWorkbench& wb, bool, bool) {
  void* node = Fetch_dep_node(0, name_.c_str());
  if (node == nullptr) return false;
  {
    TStructureOf structure(node);
    double current = Vine_GetCorrValue(node, level_);
    Vine_SetCorrValue(node, level_, value_);
    value_ = current;
  }
  wb.Ui().ChangePanel(TPanel::Dependence);
  wb.Ui().RepaintDependenceGrid();
  return true;
}

TUndoJoinedNode::TUndoJoinedNode(void* node)
    : name_(NodeObjectName(node)),
      type_(GetDependenceType(node)),
      correlation_(Get_node_correlation_with_parent(node)),
      vineValue_(Vine_GetCorrValue(node, 1)) {}

bool TUndoJoinedNode::Apply(TWorkbench&, bool, bool) {
  void* node = Fetch_dep_node(0, name_.c_str());
  if (node == nullptr) return false;
  const int type = GetDependenceType(node);
  const double correlation = Get_node_correlation_with_parent(node);
  double vineValue = CorrUnavailable;
  // The node's vine value is read in its own vine's terms: a vine type
  // first, and the vine value before the correlation, which in the first
  // tree it sets too.
  const bool vine = type_ >= DepCanonicalVine && type_ <= DepUserVine;
  if (vine) SetDependenceType(node, type_);
  if (static_cast<float>(vineValue_) != static_cast<float>(CorrUnavailable)) {
    TStructureOf structure(node);
    vineValue = Vine_GetCorrValue(node, 1);
    // (A write marks the level as used: only a value that differs.)
    if (static_cast<float>(vineValue) != static_cast<float>(vineValue_))
      Vine_SetCorrValue(node, 1, vineValue_);
  }
  Set_node_correlation_with_parent(node, static_cast<float>(correlation_));
  if (!vine) SetDependenceType(node, type_);
  type_ = type;
  correlation_ = correlation;
  vineValue_ = vineValue;
  return true;
}

bool TUndoVineLevels::Write() const {
  void* node = Fetch_dep_node(0, name_.c_str());
  if (node == nullptr) return false;
  TStructureOf structure(node);
  for (std::size_t level = 1; level <= values_.size(); ++level)
    Vine_SetCorrValue(node, static_cast<int>(level), values_[level - 1]);
  return true;
}

bool TUndoVineLevels::Apply(TWorkbench& wb, bool, bool) {
  if (!Write()) return false;
  wb.Ui().RepaintDependenceGrid();
  return true;
}

bool TUndoCopula::Apply(TWorkbench& wb, bool, bool) {
  for (auto& [name, copula] : copulas_) {
    void* node = Fetch_dep_node(0, name.c_str());
    if (node == nullptr) return false;
    const int current = GetBivariateType(node);
    SetBivariateType(node, copula);
    copula = current;
  }
  if (showPanel_) wb.Ui().ChangePanel(TPanel::Dependence);
  return true;
}

}  // namespace tesmira::wb
